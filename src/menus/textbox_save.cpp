/*
 * Packs a text box into one byte buffer with fixed offsets, then regroups the bytes into 16-bit
 * words and stores them as a single record. Text is copied byte by byte and numbers go in low byte
 * first. The offsets are the file format, so a field can't move here unless the code that reads it
 * moves too.
 */
#include "menus/textbox_save.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen
#include "gamedata/record_sizes.h"
#include "storage/records.h"

namespace {

// Text shorter than width leaves the buffer's zeros after it, and a full-width text has no
// terminator.
void put_text(std::vector<uint8_t>& bytes, size_t at, const std::string& text, size_t width) {
  for (size_t i = 0; i < width && i < text.size(); ++i) bytes[at + i] = uint8_t(text[i]);
}

// Keeps the low 16 bits only: -5 is written as FB FF and comes back as -5 in the final int16_t
// cast.
void put_word(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  bytes[at] = uint8_t(value & 0xFF);
  bytes[at + 1] = uint8_t((value >> 8) & 0xFF);
}

}  // namespace

void SaveTextBox(const TextBox& box, int32_t number) {
  if (number < 0 || number > gen[39]) {
    debug("SaveTextBox: invalid record: " + std::to_string(number));
    return;
  }
  // The floor of 211 words covers the last field written below, word 192 + 18 = 210, even if the
  // lump's records are shorter.
  const size_t words = size_t(std::max(dimbinsize(8) + 1, 211));
  std::vector<uint8_t> bytes(words * 2, 0);
  for (size_t j = 0; j < box.text.size(); ++j) put_text(bytes, 38 * j, box.text[j], 38);
  const int32_t conditions[21] = {
      box.instead_condition, box.instead_box,     box.set_tags_condition, box.set_tag_1,
      box.set_tag_2,         box.battle_condition, box.battle_formation,  box.shop_condition,
      box.shop_or_inn,       box.hero_condition,  box.hero_add_remove,    box.next_condition,
      box.next_box,          box.money_condition, box.money_change,       box.door_condition,
      box.door,              box.item_condition,  box.item_change,        box.hero_swap,
      box.hero_lock};
  // These words start at an odd byte, so each straddles two record words; this is why the record
  // is built as bytes first. The last one ends at byte 346.
  for (size_t k = 0; k < 21; ++k) put_word(bytes, 305 + 2 * k, conditions[k]);
  const int32_t flags[7] = {box.has_choices,  box.no_box,           box.opaque,
                            box.restore_music, box.portrait_box, box.stop_sound_on_close,
                            box.backdrop_transparent};
  uint8_t flag_byte = 0;
  // The order of the array is the bit order: has_choices and opaque alone give 1 + 4 = 5.
  for (int b = 0; b < 7; ++b)
    if (flags[b]) flag_byte |= uint8_t(1 << b);
  bytes[348] = flag_byte;
  for (size_t c = 0; c < 2; ++c) {
    // The first caption fills bytes 349 to 363 and its tag follows at byte 364, which is word 182;
    // the second pair lies 18 bytes further on.
    put_text(bytes, 349 + 18 * c, box.choice_caption[c], 15);
    put_word(bytes, 2 * (182 + 9 * c), box.choice_tag[c]);
  }
  const int32_t rest[19] = {box.menu_condition, box.vertical_pos,  box.shrink,
                            box.text_color,     box.box_style,     box.backdrop,
                            box.music,          box.menu_record,   box.portrait_type,
                            box.portrait_id,    box.portrait_palette, box.portrait_x,
                            box.portrait_y,     box.sound_effect,  box.line_sound,
                            box.game_condition, box.delete_slot,   box.save_slot,
                            box.load_slot};
  for (size_t k = 0; k < 19; ++k) put_word(bytes, 2 * (192 + k), rest[k]);
  std::vector<int32_t> record(words);
  for (size_t w = 0; w < words; ++w) record[w] = int16_t(uint16_t(bytes[2 * w] | (bytes[2 * w + 1] << 8)));
  storerecord(record, game_lump_prefix + ".say", getbinsize(8) / 2, number);
}
