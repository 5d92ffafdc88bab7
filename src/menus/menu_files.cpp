// Reading menus and their items from the game's two menu files.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <system_error>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "gamedata/record_sizes.h"
#include "menus/menu_def.h"
#include "storage/records.h"

// Builds menus from fixed-size records of 16-bit words. load_menu_def clears the menu, reads its
// one record and then lets load_menu_items scan the whole items file for the items that name this
// menu as their owner. Those are put in order by their stored slot, and rebuild_menu_item_array
// derives the display order from the result. gen[80] and gen[81] hold the highest menu and item
// record numbers, and the item reader corrects gen[81] when the file's size disagrees.
MenuFiles menu_files;

namespace {

constexpr int kNameBytes = 20;
constexpr int kCaptionBytes = 38;
constexpr int kMenuWords = 28;
constexpr int kItemWords = 34;

// Narrowing to 16 bits restores the sign of a word held in a wider buffer: 65535 reads as -1.
int16_t word(std::span<const int32_t> words, int i) { return static_cast<int16_t>(words[i]); }

// A stored length beyond its field is cut to the field, so no read passes
// the record.
std::string record_chars(std::span<const int32_t> words, int first_byte, int length,
                         int field_bytes) {
  length = std::clamp(length, 0, field_bytes);
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int byte = first_byte + i;
    // Each word holds two characters, low byte first: byte 4 is the low half of word 2 and byte 5
    // its high half.
    text += static_cast<char>((words[byte / 2] >> (8 * (byte % 2))) & 0xFF);
  }
  return text;
}

// The stored record size in words; the buffers hold at least the fields
// this reader knows, so a short stored record reads its missing words as 0.
int record_words(int kind) { return std::max(getbinsize(kind) / 2, 1); }

}  // namespace

// Set flags become -1, so bits value 5 turns on translucent and allow_gameplay. The table must
// follow the order of MenuFlagBit and match the one in menu_flags_to_bits, or flags would change
// places between reading and writing.
void menu_bits_to_flags(MenuDef& menu, int32_t bits) {
  int32_t* flags[menuFlagCount] = {
      &menu.translucent,     &menu.no_scrollbar,  &menu.allow_gameplay,
      &menu.suspend_player,  &menu.no_box,        &menu.no_close,
      &menu.no_controls,     &menu.prevent_main_menu, &menu.advance_textbox,
      &menu.highlight_selection, &menu.remember_selection, &menu.keep_on_screen};
  for (int i = 0; i < menuFlagCount; ++i) *flags[i] = (bits >> i) & 1 ? -1 : 0;
}

// Any nonzero flag counts as set, so a menu built in code may use 1 as well as -1.
int32_t menu_flags_to_bits(const MenuDef& menu) {
  const int32_t flags[menuFlagCount] = {
      menu.translucent,     menu.no_scrollbar,  menu.allow_gameplay,
      menu.suspend_player,  menu.no_box,        menu.no_close,
      menu.no_controls,     menu.prevent_main_menu, menu.advance_textbox,
      menu.highlight_selection, menu.remember_selection, menu.keep_on_screen};
  int32_t bits = 0;
  for (int i = 0; i < menuFlagCount; ++i)
    if (flags[i]) bits |= 1 << i;
  return bits;
}

void clear_menudef(MenuDef& menu) { menu = MenuDef{}; }

void load_menu_def(const MenuFiles& files, MenuDef& menu, int32_t record, bool skip_items) {
  clear_menudef(menu);
  // An out-of-range record leaves a cleared menu whose record is still -1.
  if (record < 0 || record > gen[80]) return;
  const int n = record_words(5);
  std::vector<int32_t> buf(std::max(n, kMenuWords), 0);
  loadrecord(buf, files.menus_file, n, record);
  menu.record = record;
  menu.name = record_chars(buf, 2, word(buf, 0), kNameBytes);
  menu.box_style = word(buf, 11);
  menu.text_color = word(buf, 12);
  menu.max_rows = word(buf, 13);
  // The mask keeps the twelve flag bits and drops the copies of the sign bit that word() adds to a
  // negative value.
  menu_bits_to_flags(menu, word(buf, 14) & 0xFFF);
  menu.offset = XYPair{word(buf, 15), word(buf, 16)};
  // Anchors and text alignment are stored around 0, so -1, 0 and 1 become the 0, 1 and 2 that the
  // drawing code expects.
  menu.anchor_horiz = word(buf, 17) + 1;
  menu.anchor_vert = word(buf, 18) + 1;
  menu.text_align = word(buf, 19) + 1;
  menu.align_horiz = 1;
  menu.align_vert = 1;
  menu.min_chars = word(buf, 20);
  menu.max_chars = word(buf, 21);
  menu.border = word(buf, 22);
  menu.on_close_script = word(buf, 23);
  // Kept as record + 1; close_top_menu subtracts the one when it opens that menu.
  menu.cancel_menu = word(buf, 24);
  menu.item_spacing = word(buf, 26);
  menu.disabled_color = word(buf, 27);
  menu.draw_count = 0;
  if (!skip_items) load_menu_items(files, menu, record);
}

// Adds to item_list without emptying it, so the menu has to be cleared beforehand, as
// load_menu_def does.
void load_menu_items(const MenuFiles& files, MenuDef& menu, int32_t record) {
  const int n = record_words(6);
  std::error_code error;
  const auto length = std::filesystem::file_size(files.items_file, error);
  const int64_t bytes = error ? 0 : static_cast<int64_t>(length);
  const int64_t size = int64_t{n} * 2;
  // With 68-byte records, a 150-byte file counts as (150 + 34) / 68 = 2 records. A file whose size
  // cannot be read counts as none, which makes gen[81] -1 and skips the loop below.
  const int64_t count = (bytes + size / 2) / size;   // rounded to nearest
  if (count != int64_t{gen[81]} + 1) {
    debug("menuitem.bin record count sanity check failed " + std::to_string(gen[81]) + "->" +
          std::to_string(count - 1));
    gen[81] = static_cast<int32_t>(count - 1);
  }

  std::map<int, std::unique_ptr<MenuDefItem>> slots;
  std::vector<int32_t> buf(std::max(n, kItemWords), 0);
  for (int32_t i = 0; i <= gen[81]; ++i) {
    // Cleared for each record so that words a read does not fill cannot keep the previous item's
    // values.
    std::fill(buf.begin(), buf.end(), 0);
    loadrecord(buf, files.items_file, n, i, true, true);
    // The owner is stored as the menu's record + 1, so an owner word of 0 matches no menu record.
    if (word(buf, 0) != record + 1) continue;
    const int sort = word(buf, 21);
    // A slot index beyond the records is damage: placing it would grow the
    // slot table to that size.
    if (sort < 0 || sort > gen[81]) {
      debug("menu " + std::to_string(record) + " item record " + std::to_string(i) +
              " has bad sort order " + std::to_string(sort) + "; skipped");
      continue;
    }
    auto item = std::make_unique<MenuDefItem>();
    item->caption = record_chars(buf, 4, word(buf, 1), kCaptionBytes);
    item->type = word(buf, 22);
    item->subtype = word(buf, 23);
    item->enable_tag1 = word(buf, 24);
    item->enable_tag2 = word(buf, 25);
    item->set_tag = word(buf, 26);
    item->toggle_tag = word(buf, 27);
    const int bits = word(buf, 28);
    item->hide_disabled = bits & 1 ? -1 : 0;
    item->close_on_select = bits & 2 ? -1 : 0;
    item->skip_close_script = bits & 4 ? -1 : 0;
    for (int k = 0; k < 3; ++k) {
      const int16_t v = word(buf, 29 + k);
      if (v == 0) continue;
      // The array grows only as far as the last nonzero argument: 0, 7, 0 is kept as {0, 7}. Three
      // zeros create no array, and empty() stays true.
      if (static_cast<int>(item->extra.size()) <= k) item->extra.resize(k + 1, 0);
      item->extra[k] = v;
    }
    item->col = word(buf, 32);
    item->disabled_col = word(buf, 33);
    slots[sort] = std::move(item);   // a later record with the same slot wins
  }
  if (!slots.empty()) {
    const int highest = slots.rbegin()->first;
    bool gap_logged = false;
    // Walking the slots upwards closes the gaps: items in slots 0 and 2 end up at list positions 0
    // and 1.
    for (int slot = 0; slot <= highest; ++slot) {
      auto found = slots.find(slot);
      if (found == slots.end()) {
        // One line per menu: a damaged file can leave hundreds of gaps.
        if (highest > 0 && !gap_logged)
          debug("menu " + std::to_string(record) + " item " + std::to_string(slot) +
                " could not be found in " + files.items_file);
        gap_logged = true;
        continue;
      }
      menu.item_list.push_back(std::move(found->second));
    }
  }
  rebuild_menu_item_array(menu);
}
