/*
 * Runs a modal list of animation names and returns the chosen one as text. pick_name_from_table
 * builds the picker, runs its event loop and then reads picked_name. The link between screen rows
 * and table entries is row_name_index, which update fills and both the drawing and the answer
 * read.
 */
#include "sliceedit/animation_name_picker.h"

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_editor.h"

namespace {
constexpr int kUiText = 13;
}

const std::vector<AnimationNameEntry>& standard_animation_names() {
  static const std::vector<AnimationNameEntry> table{
      {"idle", 65535, "Default when no other animation running, e.g. standing still"},
      {"walk", 7, "Normal/default movement"},
      {"retreat", 6, "Walking back to start after attacking"},
      {"flee", 6, "Fleeing from battle"},
      {"victory", 2, "Victory dance after a battle"},
      {"walkinplace", 1, "NPCs with Walk-in-Place movetype"},
      {"talk", 1, "For heroes and NPCs, when an NPC shows a textbox"},
      {"attack", 6, "Default attack animation"},
      {"cast", 6, "`Cast' attack animation"},
      {"useitem", 2, "Doing an attack linked to an item"},
      {"hurt", 6, "When hit by an attack"},
      {"dead", 2, "Heroes with 0 HP"},
      {"selected", 65535, "Selected in a menu"},
      {"", 0, ""},
  };
  return table;
}

// Only the address of the table is kept, so the table must outlive the picker; a temporary would
// leave names dangling.
AnimationNamePicker::AnimationNamePicker(const std::vector<AnimationNameEntry>& table, int32_t mask,
                                         bool none)
    : names(&table), kind_mask(mask), allow_none(none ? -1 : 0) {
  floating = -1;
  menuopts.edged = -1;
}

// Each add_item needs its own push to row_name_index in the same order, or the rows would name the
// wrong entries. A rebuild also forgets an earlier pick.
void AnimationNamePicker::update() {
  row_name_index.clear();
  add_item(0, 0, "Cancel");
  row_name_index.push_back(-1);
  if (allow_none) {
    add_item(0, 0, "None");
    row_name_index.push_back(-2);
  }
  for (size_t i = 0; i < names->size(); ++i) {
    const AnimationNameEntry& e = (*names)[i];
    // The entry with an empty name ends the table; whatever follows it is not listed.
    if (e.name.empty()) break;
    // An entry is listed when it shares a bit with the mask: for mask 4, "walk" with 7 stays and
    // "victory" with 2 is left out.
    if (!(e.kinds & kind_mask)) continue;
    add_item(0, 0, e.name);
    row_name_index.push_back(static_cast<int32_t>(i));
  }
  // Row 0 is "Cancel", so the cursor starts on the row after it.
  state.pt = 1;
  picked_row = -1;
}

void AnimationNamePicker::each_tick() {
  if (slice_editor_enter_or_click(state)) {
    picked_row = state.pt;
    want_close = -1;
  }
}

void AnimationNamePicker::draw_underlays() {
  Frame* page = vpage_frame(vpage);
  if (!page) return;
  fuzzyrect(0, 0, page->w, page->h, nearest_master_color(32, 32, 100), vpage, 50);
  edgeprint(prompt, (page->w - textwidth(prompt, 1)) / 2, 10, uilook[kUiText], vpage);
  // The "Cancel" and "None" rows carry negative markers, which must not be used as an index into
  // names.
  if (state.pt >= 0 && state.pt < static_cast<int32_t>(row_name_index.size()) &&
      row_name_index[state.pt] >= 0) {
    const std::string& text = (*names)[row_name_index[state.pt]].description;
    // The height is measured at the same width the text is drawn with, so that the last line ends
    // 2 pixels above the page's bottom.
    const int h = textsize(text, page->w - 8).h;
    wrapped_text_draw(text, 4, page->h - 2 - h, uilook[kUiText], vpage, page->w - 8, false, 0);
  }
}

std::string AnimationNamePicker::picked_name() const {
  // picked_row is still -1 when the menu closed without a choice, which gives the same empty
  // answer as "Cancel".
  if (picked_row < 0 || picked_row >= static_cast<int32_t>(row_name_index.size())) return "";
  const int32_t index = row_name_index[picked_row];
  if (index == -1) return "";
  if (index == -2) return "(none)";
  return (*names)[index].name;
}

std::string pick_name_from_table(const std::string& prompt, const std::vector<AnimationNameEntry>& names,
                                 const std::string& helpkey, int32_t kind_mask, bool allow_none) {
  AnimationNamePicker picker(names, kind_mask, allow_none);
  picker.prompt = prompt;
  picker.helpkey = helpkey;
  picker.event_loop();
  return picker.picked_name();
}

std::string pick_animation_name(const std::string& prompt, int32_t kind_mask, bool allow_none) {
  return pick_name_from_table(prompt, standard_animation_names(), "pick_animation_name", kind_mask,
                              allow_none);
}
