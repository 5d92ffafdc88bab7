// Reading text boxes from the game's ".say" lump.
#include <algorithm>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/record_sizes.h"
#include "gfx/text.h"
#include "menus/textbox.h"
#include "storage/records.h"

namespace {
// Decodes one record into a TextBox. The record arrives as a list of 16-bit words, and small
// helpers pick bytes, strings and signed values out of it by fixed position. LoadTextBox clears
// the box, checks the number, and then reads the lines, a table of clamped fields, the flag bits
// and the remaining words. The buffer holds at least kMinWords zeroed words, so the highest index
// used, 210, exists even when the record is shorter.
constexpr int kMinWords = 211;
constexpr int kLineBytes = 38;
constexpr int kChoiceBytes = 15;

// The low half of a word is the even byte: byte 5 is the high half of word 2.
int byte_at(const std::vector<int32_t>& words, int byte) {
  return (words[byte / 2] >> (8 * (byte % 2))) & 0xFF;
}

// Only zero bytes at the end are trimmed: spaces are part of the line.
std::string chars(const std::vector<int32_t>& words, int first, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(byte_at(words, first + i));
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// The cast restores the sign: a stored 65535 becomes -1.
int16_t word(const std::vector<int32_t>& words, int i) { return static_cast<int16_t>(words[i]); }
}  // namespace

void LoadTextBox(TextBox& box, int32_t number) {
  box = TextBox{};
  const int n = std::max(getbinsize(8) / 2, 1);
  std::vector<int32_t> buf(std::max(n, kMinWords), 0);
  if (number < 0 || number > gen[39]) {
    debug("LoadTextBox: invalid record: " + std::to_string(number));
    // Testing for 0 ends the recursion when gen[39] is negative and even box 0 is out of range;
    // the box then stays empty.
    if (number != 0) LoadTextBox(box, 0);
    return;
  }
  loadrecord(buf, game_lump_prefix + ".say", n, number, true, true);
  for (int i = 0; i < 8; ++i) box.text[i] = chars(buf, i * kLineBytes, kLineBytes);

  const int32_t T = max_stat_cap();
  // These values start at an odd byte, so each straddles two words: value 0 joins the high byte of
  // word 152 with the low byte of word 153.
  auto odd = [&](int j) {
    const int b = 305 + 2 * j;
    return static_cast<int16_t>(byte_at(buf, b) | (byte_at(buf, b + 1) << 8));
  };
  struct Field {
    int32_t TextBox::*field;
    int32_t lo, hi;
  };
  const int32_t last_box = gen[39], last_hero = gen[35] + 1, last_item = gen[82] + 1;
  // Row order is the order in the record, since the row index gives the byte position. A row moved
  // or inserted here would make the fields after it read the wrong bytes.
  const Field fields[21] = {
      {&TextBox::instead_condition, -T, T}, {&TextBox::instead_box, -32767, last_box},
      {&TextBox::set_tags_condition, -T, T}, {&TextBox::set_tag_1, -T, T},
      {&TextBox::set_tag_2, -T, T},          {&TextBox::battle_condition, -T, T},
      {&TextBox::battle_formation, 0, gen[37]}, {&TextBox::shop_condition, -T, T},
      {&TextBox::shop_or_inn, -32000, gen[97] + 1}, {&TextBox::hero_condition, -T, T},
      {&TextBox::hero_add_remove, -last_hero, last_hero}, {&TextBox::next_condition, -T, T},
      {&TextBox::next_box, -32767, last_box}, {&TextBox::money_condition, -T, T},
      {&TextBox::money_change, -32000, 32000}, {&TextBox::door_condition, -T, T},
      {&TextBox::door, 0, 99},               {&TextBox::item_condition, -T, T},
      {&TextBox::item_change, -last_item, last_item}, {&TextBox::hero_swap, -last_hero, last_hero},
      {&TextBox::hero_lock, -last_hero, last_hero}};
  // std::clamp needs its low limit not above its high one, so a limit from gen that falls below lo
  // is raised to lo.
  for (int j = 0; j < 21; ++j)
    box.*fields[j].field = std::clamp<int32_t>(odd(j), fields[j].lo, std::max(fields[j].lo, fields[j].hi));

  const int flags = byte_at(buf, 348);
  int32_t* bits[7] = {&box.has_choices, &box.no_box, &box.opaque, &box.restore_music,
                      &box.portrait_box, &box.stop_sound_on_close, &box.backdrop_transparent};
  // Bit b sets the b-th entry of the list to -1: flags of 5 turn on has_choices and opaque.
  for (int b = 0; b < 7; ++b) *bits[b] = (flags >> b) & 1 ? -1 : 0;
  box.choice_caption[0] = chars(buf, 349, kChoiceBytes);
  box.choice_tag[0] = word(buf, 182);
  box.choice_caption[1] = chars(buf, 367, kChoiceBytes);
  box.choice_tag[1] = word(buf, 191);
  box.menu_condition = std::clamp<int32_t>(word(buf, 192), -T, T);
  // From here on values are kept as read, with no range check, except menu_record and the last
  // four.
  box.vertical_pos = word(buf, 193);
  box.shrink = word(buf, 194);
  box.text_color = word(buf, 195);
  box.box_style = word(buf, 196);
  box.backdrop = word(buf, 197);
  box.music = word(buf, 198);
  box.menu_record = std::clamp<int32_t>(word(buf, 199), 0, std::max(gen[80], 0));
  box.portrait_type = word(buf, 200);
  box.portrait_id = word(buf, 201);
  box.portrait_palette = word(buf, 202);
  box.portrait_x = word(buf, 203);
  box.portrait_y = word(buf, 204);
  box.sound_effect = word(buf, 205);
  box.line_sound = word(buf, 206);
  box.game_condition = std::clamp<int32_t>(word(buf, 207), -T, T);
  box.delete_slot = std::clamp<int32_t>(word(buf, 208), -1, 1000);
  box.save_slot = std::clamp<int32_t>(word(buf, 209), -2, 1000);
  box.load_slot = std::clamp<int32_t>(word(buf, 210), -3, 1000);
}

std::string textbox_lines_joined(const TextBox& box, const std::string& separator) {
  const int last = last_nonempty_line(std::vector<std::string>(box.text.begin(), box.text.end()));
  std::string joined;
  // Blank lines in the middle keep their separator: "A", "", "B" joined with "/" gives "A//B".
  for (int i = 0; i <= last; ++i) joined += (i ? separator : "") + box.text[i];
  return joined;
}
