// The slot menu's loop, keys, mouse and drawing.
#include "savegame/slot_menu.h"

#include <algorithm>

#include "backends/heldkeys.h"
#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "core/textcodes.h"
#include "game/commandline.h"
#include "game/map_screen.h"
#include "gamedata/maps/map_lumps.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "savegame/needs_debug.h"
#include "savegame/save_slots.h"
#include "savegame/slot_text_codes.h"

namespace {

// Shows save slots four at a time on a modal screen and returns the player's choice as a slot
// number or a negative code. The setup step reads the previews and captions, then slot_menu places
// the cursor, copies the screen as a background and loads the party sprites. The loop handles keys
// before the mouse, acts on the chosen target, and redraws until there is a result. One SlotMenu
// carries the cursor, scroll and drag state through all of this, and its pages and sprites are
// released after the loop.
constexpr int kSfxAccept = 173, kSfxCancel = 174, kSfxCursor = 175;
constexpr int kOptionNewPressOnly = 58;
constexpr int kUiMenuItem = 1, kUiSelected = 3, kUiSelectedFlash = 4, kUiText = 13, kUiHover = 37;
// These share one number space with the slots, so a cursor or hover value is either a slot from 0
// up or one of these. kNoHover must never reach the cursor, which is why it is tested before hover
// is copied there.
constexpr int kButton = -1, kExit = -2, kNoHover = -10;

int gen_word(int i) { return i >= 0 && size_t(i) < gen.size() ? gen[size_t(i)] : 0; }
void sound(int word) { menu_sound(gen_word(word)); }

// Cancel and use: a new press or repeat, or only a new press with option 58.
bool pressed(int code) {
  const int bits = keyval(code);
  return preference_bit(kOptionNewPressOnly) ? (bits & 4) != 0 : bits > 1;
}
// A value of 1 alone does not count, so a key that is merely held does nothing until it repeats.
bool fires(int code) { return keyval(code) > 1; }

// The cursor is state.pt: a slot, kButton or kExit. Both page numbers use -1 for "none".
struct SlotMenu {
  SlotMenuSetup setup;
  MenuState state;
  int hover = kNoHover;
  bool flash = false;
  int page = -1;
  int background = -1;
  int drag_top = 0;   // top row when the current drag started
  // The drag distance while the left button was last held: the mouse
  // record forgets it in the tick of the release, and a release that ends
  // a scroll must not pick the slot under the pointer.
  int held_drag = 0;
};

// Takes the row's place on screen, not the slot: place 0 is at 25, place 1 at 69.
int row_top(int row) { return 25 + 44 * row; }

// The first slot drawn: the list's top, which may be the button row (-1).
int first_shown(const SlotMenu& m) { return std::max(m.state.top, 0); }

// Uses the same geometry as the drawing code, so the two must change together. With slot 2 on top,
// slot 3 is tested from y 23 + 44 = 67. The rect above it ends at 65, so a pointer in the gap hits
// nothing.
int target_at(const SlotMenu& m, XYPair p) {
  const int first = first_shown(m);
  for (int r = first; r <= std::min(first + 3, m.setup.last); ++r) {
    const RectType rect{5, 23 + 44 * (r - first), 310, 42};
    if (rect_contains_point(rect, p)) return r;
  }
  if (rect_contains_point(RectType{9, 3, 82, 16}, p)) return kButton;
  // "EXIT" can be hit only under the condition that also draws it.
  if (m.setup.at_title && m.setup.exit_allowed && rect_contains_point(RectType{229, 3, 82, 16}, p))
    return kExit;
  return kNoHover;
}

void keep_cursor_visible(SlotMenu& m) {
  MenuState& s = m.state;
  // The inner max keeps the upper bound from falling below -1 when fewer than three slots are
  // listed, as std::clamp needs ordered bounds.
  s.top = std::clamp(s.top, -1, std::max(-1, m.setup.last - 3));
  // Moves the cursor along with the scroll, but leaves it alone on a button. With top -1 the
  // button takes one of the four lines, so the cursor is held to slots 0 to 2 although slot 3 is
  // drawn too.
  if (s.pt >= 0) s.pt = std::clamp(s.pt, std::max(s.top, 0), std::min(s.top + 3, m.setup.last));
}

void slot_menu_mouse(SlotMenu& m) {
  MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  m.hover = target_at(m, menu_mouse_pos());
  const bool left = mouse->buttons & 1, right = mouse->buttons & 2;
  // Remembered at the press, since the drag below is measured from there rather than added up tick
  // by tick.
  if (mouse->clicks & 1) m.drag_top = m.state.top;
  // A held left button carries the cursor along until the pointer has moved more than 10. Beyond
  // that the movement scrolls the list instead.
  if (left && !right && m.hover != kNoHover && mouse->drag_dist <= 10) m.state.pt = m.hover;
  if ((mouse->clicks & 2) && m.hover != kNoHover) m.state.pt = m.hover;
  if (m.state.pt >= 0 && left && mouse->drag_dist > 10) {
    // One row for each 44 pixels, against the pointer's direction: pressed at y 150 and dragged to
    // 50, -100 / 44 is -2, so the list shows two slots further down.
    m.state.top = m.drag_top - (mouse->y - mouse->clickstart_y) / 44;
    keep_cursor_visible(m);
  }
  if (m.state.pt >= 0 && mouse->wheel_delta != 0) {
    // A delta of 120 scrolls by four rows, a full screen of slots.
    m.state.top -= mouse->wheel_delta * 4 / 120;
    keep_cursor_visible(m);
  }
}

int text_colour(const SlotMenu& m, int target) {
  // The cursor's colour wins over the hover colour when both are on the same target.
  if (m.state.pt == target) return uilook[size_t(m.flash ? kUiSelectedFlash : kUiSelected)];
  if (m.hover == target) return uilook[kUiHover];
  return uilook[kUiMenuItem];
}

void slot_menu_draw(SlotMenu& m) {
  const int page = m.page;
  const MenuState& s = m.state;
  centered_box(50, 11, 80, 14, 15, page);
  if (m.setup.at_title && m.setup.exit_allowed) centered_box(270, 11, 80, 14, 15, page);
  const int first = first_shown(m);
  for (int r = first; r <= std::min(first + 3, m.setup.last); ++r)
    centered_box(160, 44 * (r - first + 1), 310, 42, 15, page);
  const int cursor_style = m.setup.loading ? 2 : 1;
  // Drawn after the plain boxes and two pixels larger each way, so it covers the box of the chosen
  // target.
  if (s.pt == kExit) centered_box(270, 11, 82, 16, cursor_style, page);
  else if (s.pt == kButton) centered_box(50, 11, 82, 16, cursor_style, page);
  else if (s.pt >= first && s.pt <= first + 3)
    centered_box(160, 44 * (s.pt - first + 1), 312, 44, cursor_style, page);

  Frame* dest = vpage_frame(page);
  for (int r = first; r <= std::min(first + 3, m.setup.last); ++r) {
    const int top = row_top(r - first);
    const SlotMenuRow& row = m.setup.rows[size_t(r)];
    const int colour = text_colour(m, r);
    if (row.preview.used) {
      // Only the sprites in the cursor's row animate, switching between frames 0 and 1.
      const int frame = r == s.pt ? (wt_anim_ticks() % 2) : 0;
      if (dest) {
        // The clip keeps tall or wide sprites inside their own row. It has to be put back, or the
        // text and later rows would be cut to this row.
        const ClipState saved = get_clip_state(dest);
        setclip(5, top - 3, 315, top + 38, dest);
        // Runs backwards so that the first party member, at x 140, is drawn last and lies on top
        // where sprites overlap.
        for (int i = 3; i >= 0; --i) {
          const GraphicPair& pair = row.sprites[size_t(i)];
          if (!pair.sprite) continue;
          Frame* f = pair.sprite;
          // The second frame directly follows the first in memory, so stepping on is valid only
          // when the set has more than one.
          if (frame > 0 && f->arraylen > 1) f = f + 1;
          frame_draw(f, pair.pal, 140 + 42 * i, top - 1, true, dest);
        }
        get_clip_state(dest) = saved;
      }
      edgeprint(row.preview.leader_name, 14, top, colour, page);
      edgeprint(row.map_title, 14, top + 9, colour, page);
      edgeprint(row.preview.play_time, 14, top + 18, colour, page);
      edgeprint(row.level_text, 14, top + 27, colour, page);
    }
    // An unused slot still shows its number, counted from 1 for the player and aligned to end at x
    // 312.
    const std::string number = std::to_string(r + 1);
    edgeprint(number, 312 - textwidth(number, 1), top, colour, page);
  }
  edgeprint(m.setup.left_caption, 50 - textwidth(m.setup.left_caption, 1) / 2, 6, text_colour(m, kButton), page);
  if (m.setup.at_title && m.setup.exit_allowed)
    edgeprint(m.setup.exit_caption, 270 - textwidth(m.setup.exit_caption, 1) / 2, 6, text_colour(m, kExit), page);
  // The scrollbar works on a copy, so drawing cannot alter the menu's own scroll state.
  MenuState bar = m.state;
  draw_fullscreen_scrollbar(bar, 0, page);
}

void draw_frame(SlotMenu& m) {
  // The background is a copy of the whole screen: it goes back onto the
  // screen, of which the menu's page is only the centred view.
  if (m.background >= 0) copy_between_pages(m.background, vpage);
  slot_menu_draw(m);
}

// The "Replace Old Data?" box; true for yes.
bool slot_menu_confirm_replace(SlotMenu& m) {
  const std::string prompt = readglobalstring(102, "Replace Old Data?", 20);
  const std::string options[2] = {readglobalstring(44, "Yes", 10), readglobalstring(45, "No", 10)};
  const int w = int(std::max(options[0].size(), options[1].size()));
  // Starts on "No", so pressing use twice in a row does not overwrite a slot.
  int cursor = 1;
  sound(kSfxAccept);
  // Screen offset of the slot being replaced: cursor on slot 5 with slot 3 on top gives 88. The
  // caller has already made sure that the cursor is on a slot.
  const int r = 44 * (m.state.pt - first_shown(m));
  bool answer = false;
  while (true) {
    setwait(speedcontrol);
    setkeys();
    // Quitting leaves the answer at "no", so nothing is replaced.
    if (getquitflag()) break;
    play_time_tick();
    if (pressed(ccCancel)) {
      sound(kSfxCancel);
      break;
    }
    if (pressed(ccUse)) {
      answer = cursor == 0;
      break;
    }
    if (fires(ccUp) || fires(ccDown)) {
      // With two options, up and down both simply switch to the other one.
      cursor = 1 - cursor;
      sound(kSfxCursor);
    }
    int option_hover = -1;
    if (mouse_menus_on()) {
      MouseInfo* mouse = readmousestate();
      const XYPair at = menu_mouse_pos();
      for (int o = 0; mouse && o < 2; ++o)
        if (rect_contains_point(RectType{208, r + 5 + 9 * o, 40, 9}, at)) option_hover = o;
      if (mouse && option_hover >= 0 && (mouse->buttons & 1)) cursor = option_hover;
      // Releasing the left button over an option answers at once, without the use key.
      if (mouse && option_hover >= 0 && (mouse->release & 1)) {
        answer = option_hover == 0;
        break;
      }
    }
    m.flash = !m.flash;
    // Redraws the whole menu beneath the box on each tick, as the box is drawn onto the same page.
    draw_frame(m);
    // Sized at 8 pixels a character: the default texts give 8 * (17 + 3) + 40 = 200. The prompt
    // ends at x 200 whatever its length, just left of the options at 216.
    centered_box(160, r + 14, 8 * (int(prompt.size()) + w) + 40, 24, 3, m.page);
    edgeprint(prompt, 200 - 8 * int(prompt.size()), r + 9, uilook[kUiText], m.page);
    for (int o = 0; o < 2; ++o) {
      const int colour = o == cursor ? uilook[size_t(m.flash ? kUiSelectedFlash : kUiSelected)]
                         : o == option_hover ? uilook[kUiHover] : uilook[kUiMenuItem];
      edgeprint(options[o], 216, r + 5 + 9 * o, colour, m.page);
    }
    setvispage(vpage);
    dowait();
  }
  return answer;
}

// The result of confirming the cursor's target, or 1000 to stay open.
constexpr int kStay = 1000;
int use_target(SlotMenu& m) {
  const int pt = m.state.pt;
  // At the title the button means a new game, which has its own code. Elsewhere it is "CANCEL" and
  // falls through to the next test.
  if (pt == kButton && m.setup.at_title) {
    sound(kSfxAccept);
    return -1;
  }
  if (pt < 0) {
    sound(kSfxCancel);
    // Where leaving is not allowed, the choice only makes the cancel sound and the menu stays
    // open.
    return m.setup.exit_allowed ? -2 : kStay;
  }
  const bool used = m.setup.rows[size_t(pt)].preview.used;
  if (m.setup.loading) {
    // An empty slot cannot be loaded, so choosing one keeps the menu open.
    if (!used) {
      sound(kSfxCancel);
      return kStay;
    }
    sound(kSfxAccept);
    return pt;
  }
  // The question is asked only for a slot that holds a game. An empty one is accepted straight
  // away.
  if (used && !slot_menu_confirm_replace(m)) {
    sound(kSfxCancel);
    return kStay;
  }
  sound(kSfxAccept);
  return pt;
}

int run_slot_menu(SlotMenu& m) {
  const bool mouse_menus = mouse_menus_on();
  // Stays -2 when the loop ends through cancel or the quit flag.
  int result = -2;
  while (true) {
    setwait(speedcontrol);
    setkeys();
    if (getquitflag()) break;
    if (!m.setup.loading) play_time_tick();
    else autosnap_checkpoint();   // the play-time tick takes the screenshots; the load menu counts none
    m.flash = !m.flash;
    if (pressed(ccCancel)) {
      sound(kSfxCancel);
      if (m.setup.exit_allowed) break;
    }
    // "EXIT" moves with the keys as the top-left button does.
    const bool on_exit = m.state.pt == kExit;
    // handle_menu_cursor is given the range -1 to last, which kExit lies outside, so it is moved
    // as if it were the button. If the keys did not move it, it goes back to "EXIT" below.
    if (on_exit) m.state.pt = kButton;
    const int before = m.state.pt;
    handle_menu_cursor(m.state.pt, m.state.top, -1, m.setup.last, 3);
    if (m.state.pt != before) sound(kSfxCursor);
    else if (on_exit) m.state.pt = kExit;
    if (mouse_menus) slot_menu_mouse(m);
    // Left and right matter only on the title's top row, where they switch between the two
    // buttons.
    if (m.setup.at_title && m.state.pt < 0) {
      if (fires(ccLeft) && m.state.pt != kButton) {
        m.state.pt = kButton;
        sound(kSfxCursor);
      }
      if (fires(ccRight) && m.setup.exit_allowed && m.state.pt != kExit) {
        m.state.pt = kExit;
        sound(kSfxCursor);
      }
    }
    bool use = pressed(ccUse);
    if (mouse_menus) {
      MouseInfo* mouse = readmousestate();
      // A click acts on release. The cursor was already moved to the pointer while the button was
      // held, so use_target reads the cursor and not hover.
      if (mouse && (mouse->release & 1) && !(mouse->buttons & 2) &&
          std::max(mouse->drag_dist, m.held_drag) < 10 && m.hover != kNoHover)
        use = true;
      // Updated after the test above, which needs the last tick's distance. Updating it first
      // would set it to 0 on the very tick of the release.
      if (mouse) m.held_drag = (mouse->buttons & 1) ? mouse->drag_dist : 0;
    }
    if (use) {
      const int r = use_target(m);
      if (r != kStay) {
        result = r;
        break;
      }
    }
    draw_frame(m);
    setvispage(vpage);
    check_fade_in();
    dowait();
  }
  return result;
}

}  // namespace

bool SlotMenuSetup::any_used() const {
  return std::any_of(rows.begin(), rows.end(), [](const SlotMenuRow& r) { return r.preview.used; });
}

SlotMenuSetup slot_menu_setup(bool loading, bool at_title) {
  SlotMenuSetup setup;
  setup.loading = loading;
  setup.at_title = at_title;
  setup.last = slot_menu_last_shown(loading);
  // lastsaveslot is one more than the slot: 3 puts the cursor on slot 2, and 0, for none, puts it
  // on the top-left button. The clamp covers a slot beyond the listed ones.
  setup.cursor = loading ? 0 : std::clamp(int(lastsaveslot) - 1, -1, setup.last);
  setup.left_caption = at_title ? readglobalstring(52, "NEW GAME", 10) : readglobalstring(59, "CANCEL", 10);
  if (at_title) setup.exit_caption = readglobalstring(53, "EXIT", 10);
  // Leaving can be forbidden only at the title.
  setup.exit_allowed = !at_title || exit_allowed();
  // Sized so that a row's index is its slot number, which the drawing and use_target rely on.
  setup.rows.resize(size_t(setup.last + 1));
  for (int slot = 0; slot <= setup.last; ++slot) {
    SlotMenuRow& row = setup.rows[size_t(slot)];
    // Read once: the preview reads the file again, the text codes share this.
    SlotDocumentScope shared(slot);
    get_save_slot_preview(slot, row.preview);
    if (!row.preview.used) continue;
    row.map_title = embed_text_codes(getmaptitle(row.preview.map), slot);
    row.level_text = readglobalstring(43, "Level", 10) + " " + std::to_string(row.preview.leader_level);
  }
  return setup;
}

int slot_menu(bool loading, bool at_title, bool refuse_sound) {
  show_virtual_gamepad();
  SlotMenu m;
  m.setup = slot_menu_setup(loading, at_title);
  // Returns before any page or sprite is made, so there is nothing to release on this path.
  if (loading && !m.setup.any_used()) {
    if (refuse_sound) sound(kSfxCancel);
    return -1;
  }
  m.state.pt = m.setup.cursor;
  m.state.first = -1;
  m.state.last = m.setup.last;
  // The same 3 is passed to handle_menu_cursor: the rows visible beyond the top one, four in all.
  m.state.size = 3;
  // Opens with the cursor on the bottom row where the list allows it: slot 7 of 0 to 9 gives top
  // 4.
  m.state.top = std::clamp(m.state.pt - 3, -1, std::max(-1, m.setup.last - 3));
  if (m.state.pt < m.state.top) m.state.top = m.state.pt;
  m.page = compat_page_new();
  // The rows and buttons are hit-tested where they are drawn, on that view.
  const MouseView view(MouseView::centred());
  // Copied before the menu is first drawn, so each redraw starts from a screen without it.
  m.background = duplicate_page(vpage);
  for (SlotMenuRow& row : m.setup.rows) {
    if (!row.preview.used) continue;
    // Places without a party member keep a null sprite, which the drawing code skips.
    for (int i = 0; i < 4; ++i)
      if (row.preview.party[size_t(i)].id_plus_one > 0)
        load_sprite_and_pal(row.sprites[size_t(i)], 0, row.preview.party[size_t(i)].battle_pic,
                            row.preview.party[size_t(i)].battle_pal);
  }
  if (!fade_in_pending) sound(kSfxAccept);
  const int result = run_slot_menu(m);
  free_page(m.page);
  if (m.background >= 0) free_page(m.background);
  // Drops the press that closed the menu, so that it does not also act on whatever reads the keys
  // next.
  clear_key_presses();
  for (SlotMenuRow& row : m.setup.rows)
    for (GraphicPair& pair : row.sprites) unload_sprite_and_pal(pair);
  return result;
}

// Never returns -1: that code comes only from the title's button or from a load menu with no used
// slot. "CANCEL" gives -2 here.
int pick_save_slot() { return slot_menu(false, false, false); }
int pick_load_slot(bool at_title, bool refuse_sound) { return slot_menu(true, at_title, refuse_sound); }
