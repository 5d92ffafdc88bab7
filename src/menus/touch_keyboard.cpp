// The touch keyboard: a built-in slice screen of keys that mouse button 0
// taps.
#include <string>
#include <vector>

#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "backends/keyqueries.h"
#include "gfx/vpages.h"
#include "menus/slice_insert_codes.h"
#include "menus/virtual_keyboards.h"
#include "menus/modal_keys.h"
#include "script/needs_backends.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/text_slice.h"

namespace {

// Colour codes of UI colours (UI colour i is -(i + 1)).
constexpr int32_t kUiKey = -2;        // 1 "Menu item"
constexpr int32_t kUiPressed = -3;    // 2
constexpr int32_t kUiSpecial = -6;    // 5
constexpr int32_t kUiPressedEnter = -8;  // 7
constexpr int32_t kUiEnter = -9;      // 8
// This is a mask for the buttons field, so button 0 is bit value 1.
constexpr int kLeftButton = 1;
constexpr int kF8 = 66;

// A new kind of key has to be listed here to be collected and tapped, and needs its own case in
// activate to do anything.
bool is_button_code(int32_t code) {
  return code == SL_VIRTUAL_KEYBOARD_BUTTON || code == SL_VIRTUAL_KEYBOARD_ENTER ||
         code == SL_VIRTUAL_KEYBOARD_DEL || code == SL_VIRTUAL_KEYBOARD_SHIFT ||
         code == SL_VIRTUAL_KEYBOARD_SYMBOLS;
}

// State of one keyboard session. The other slice pointers all point into the tree under root, so
// they are valid only while that tree stands unchanged.
struct TouchKeyboard {
  Slice* root = nullptr;
  std::string text;
  // A negative value means no limit.
  int32_t max_length = -1;
  std::string prompt;
  bool done = false;
  Slice* entry = nullptr;
  Slice* select = nullptr;
  bool shift = false;
  bool symbols = false;
  // Holds only the keys on the page now shown, so it must be rebuilt whenever the page or the tree
  // changes.
  std::vector<Slice*> buttons;
  // The key held down, which acts when the button is released.
  Slice* pressed = nullptr;
  // Set when a press leaves its key; it blocks further presses until the button is let go.
  bool slid_off = false;
};

// Tests against the slices' screen positions, so the tree must have been laid out since its last
// change. Returns null between keys.
Slice* button_under(const TouchKeyboard& kb, XYPair at) {
  for (Slice* b : kb.buttons)
    if (SliceCollidePoint(b, at.x, at.y)) return b;
  return nullptr;
}

void rebuild_buttons(TouchKeyboard& kb) {
  kb.buttons.clear();
  get_virtual_keyboard_buttons(kb.root, kb.buttons);
}

// Shift and Symbols each toggle their page; turning one on turns the other off.
void toggle_page(TouchKeyboard& kb, bool& flag, bool& other, int page) {
  // Without a select slice there are no pages to switch, and both flags stay as they are.
  if (!kb.select) return;
  flag = !flag;
  if (flag) {
    // If Symbols is on and Shift is tapped, shift becomes true, symbols false and page 1 shows.
    // Tapping Shift again returns to page 0.
    other = false;
    ChangeSelectSlice(kb.select, page);
  } else {
    ChangeSelectSlice(kb.select, 0);
  }
  // The page just shown needs screen positions before button_under can test its keys.
  RefreshSliceTreeScreenPos(kb.root);
  rebuild_buttons(kb);
}

void activate(TouchKeyboard& kb, Slice* button) {
  menu_sound(gen[175]);
  switch (button->Lookup) {
    case SL_VIRTUAL_KEYBOARD_ENTER: kb.done = true; break;
    case SL_VIRTUAL_KEYBOARD_DEL:
      if (!kb.text.empty()) kb.text.pop_back();
      break;
    case SL_VIRTUAL_KEYBOARD_BUTTON: {
      // The limit is compared before the label is added, and a limit of 0 refuses every key.
      if (kb.max_length >= 0 && int32_t(kb.text.size()) >= kb.max_length) break;
      // What a key types is the text of its label, so editing the label in the slice tree changes
      // the key.
      Slice* label = LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, button);
      if (label && label->SliceType == slText)
        if (TextSliceData* dat = GetTextSliceData(label)) kb.text += dat->s;
      break;
    }
    case SL_VIRTUAL_KEYBOARD_SHIFT: toggle_page(kb, kb.shift, kb.symbols, 1); break;
    case SL_VIRTUAL_KEYBOARD_SYMBOLS: toggle_page(kb, kb.symbols, kb.shift, 2); break;
    default: break;
  }
}

// Sets every rectangular key afresh on each tick, so a released key loses its pressed colour
// without any separate step.
void recolour(const TouchKeyboard& kb) {
  for (Slice* b : kb.buttons) {
    if (b->SliceType != slRectangle) continue;
    int32_t colour = kUiKey;
    const bool enter = b->Lookup == SL_VIRTUAL_KEYBOARD_ENTER;
    if (b == kb.pressed) colour = enter ? kUiPressedEnter : kUiPressed;
    else if (enter) colour = kUiEnter;
    else if (b->Lookup != SL_VIRTUAL_KEYBOARD_BUTTON) colour = kUiSpecial;
    ChangeRectangleSlice(b, -2, colour);
  }
}

}  // namespace

// Appends to list without clearing it, because it calls itself for nested slices. It tests the
// children, not slice itself, and doesn't search inside a key.
void get_virtual_keyboard_buttons(Slice* slice, std::vector<Slice*>& list) {
  if (!slice) {
    debug("get_virtual_keyboard_buttons null ptr");
    return;
  }
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
    if (is_button_code(child->Lookup)) {
      list.push_back(child);
    } else if (child->Lookup == SL_VIRTUAL_KEYBOARD_SELECT && child->SliceType == slSelect) {
      // Only the page shown: hidden pages are never active.
      const SelectSliceData* dat = GetSelectSliceData(child);
      // An override of 0 or more takes the place of the stored index. If the result matches no
      // page, no keys are added from this select slice.
      const int32_t shown = dat->override >= 0 ? dat->override : dat->index;
      int32_t i = 0;
      for (Slice* page = child->FirstChild; page; page = page->NextSibling, ++i)
        if (i == shown) get_virtual_keyboard_buttons(page, list);
    } else if (child->FirstChild) {
      get_virtual_keyboard_buttons(child, list);
    }
  }
}

// Returns the edited text, or the original if the slices can't be loaded. When the loop ends
// early, because of a quit or an unanswerable dialog, the text typed so far is returned.
std::string touch_virtual_keyboard(const std::string& text, int32_t max_length,
                                   const std::string& prompt) {
  TouchKeyboard kb;
  kb.root = LoadSliceCollection(collectionVirtualKeyboard);
  if (!kb.root) {
    debugc(errShowError, "TOUCH_VIRTUAL_KEYBOARD: Couldn't load slices!");
    return text;
  }
  kb.text = text;
  kb.max_length = max_length;
  kb.prompt = prompt;
  expand_slice_text_insert_codes(kb.root, expand_prompt_insert_codes, &kb.prompt);
  rebuild_buttons(kb);
  kb.entry = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, kb.root, slText);
  if (!kb.entry)
    warn_and_wait("touch_virtual_keyboard: no text slice has SL_VIRTUAL_KEYBOARD_ENTRYTEXT lookup code");
  kb.select = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, kb.root, slSelect);
  RefreshSliceTreeScreenPos(kb.root);
  menu_sound(gen[173]);

  // Nobody can tap when nothing can answer a modal wait: the text stays.
  const bool unattended = modal_waits_unattended();
  if (unattended) debugline("touch_virtual_keyboard: no input; text unchanged");
  while (!unattended && !getquitflag()) {
    setwait(speedcontrol);
    setkeys(false);
    if (modal_dialog_unanswerable()) break;
    const MouseInfo* mouse = readmousestate();
    const XYPair at = mouse ? XYPair{mouse->x, mouse->y} : XYPair{};
    if (mouse && (mouse->buttons & kLeftButton)) {
      Slice* under = button_under(kb, at);
      // Sliding from one key to another cancels the first and doesn't press the second. A press
      // that begins between keys can still take the first key it reaches, as slid_off isn't set
      // then.
      if (kb.pressed && under != kb.pressed) {
        kb.pressed = nullptr;
        kb.slid_off = true;
      }
      if (!kb.pressed && !kb.slid_off) kb.pressed = under;
    } else {
      kb.slid_off = false;
      if (kb.pressed) {
        Slice* button = kb.pressed;
        // The key is cleared before it acts, since a page switch inside activate rebuilds the
        // button list.
        kb.pressed = nullptr;
        activate(kb, button);
        if (kb.done) break;
      }
    }
    if (keyval(kF8) > 1) {
      edit_slice_tree(kb.root, collectionVirtualKeyboard, "", false, false, nullptr);
      // The editor may have changed the tree, so every pointer kept into it is dropped or looked
      // up again.
      kb.pressed = nullptr;
      kb.entry = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, kb.root, slText);
      kb.select = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, kb.root, slSelect);
      rebuild_buttons(kb);
    }
    if (kb.entry) ChangeTextSlice(kb.entry, kb.text);
    recolour(kb);
    clear_page(vpage);
    DrawSlice(kb.root, vpage);
    setvispage(vpage);
    dowait();
  }

  menu_sound(gen[173]);
  // Deleting the root ends all the slice pointers in kb; the text is a separate string and
  // outlives them.
  DeleteSlice(&kb.root, 0);
  return kb.text;
}
