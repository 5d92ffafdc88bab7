/*
 * Lets the player choose which of the first four party members an attack is used on or a spell is
 * taught to. menu_use_attack_target builds a slice tree of four rows, then loops: it reads keys
 * and mouse, acts on a choice, updates the rows and draws them over a saved copy of the screen.
 * The cursor and the spread setting are globals that outlast the call, so they serve both as the
 * starting position next time and as the record of what was chosen.
 */
#include "menus/use_attack_picker.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "backends/keyqueries.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "gamedata/attack_fields.h"
#include "gamedata/attack_records.h"
#include "gamedata/global_strings.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "menus/needs_battle.h"
#include "menus/party_screen_loop.h"
#include "menus/plank_menus.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/grid_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/text_slice.h"

// The chosen party slot, or -1 when no slot is a valid target.
int32_t use_attack_picker_cursor = 0;
// Nonzero (-1) when all valid targets are selected together, 0 for the cursor's slot alone.
int32_t use_attack_picker_spread = 0;

namespace {

constexpr int32_t kSpriteLookup = -100013;
constexpr int kF8 = 66;
constexpr int kLastPartySlot = 40;

// Gives 0 for a hero without a slice or without a sprite in it, which can't raise the maximum
// taken by the caller.
int walkabout_height(int slot) {
  Slice* sl = gam.hero[size_t(slot)].sl ? LookupSlice(kSpriteLookup, gam.hero[size_t(slot)].sl) : nullptr;
  return sl ? sl->Height : 0;
}

// The range test runs first, so a cursor of -1 never reaches check_usable_attack.
bool valid_target(int slot, int attack, int caster) {
  return slot >= 0 && slot <= kLastPartySlot && check_usable_attack(caster, slot, attack) != 0;
}

// The next valid target among slots 0-3 from the cursor in direction step
// (at most four steps); -1 when there is none.
int step_cursor(int from, int step, int attack, int caster) {
  // With no starting slot, the search begins just outside the rows: -1 going down so that slot 0
  // is tried first, or 4 going up so that slot 3 is.
  int slot = from < 0 ? (step > 0 ? -1 : 4) : from;
  for (int i = 0; i < 4; ++i) {
    // Adding 4 before the second remainder keeps the slot from going negative: from 0 with step
    // -1, it gives 3. The fourth step comes back to the starting slot, so a lone valid target
    // keeps the cursor.
    slot = ((slot + step) % 4 + 4) % 4;
    if (valid_target(slot, attack, caster)) return slot;
  }
  return -1;
}

// Rows are found by their order in the grid, so the grid's children must stay in party slot order.
// Null means the grid or the row isn't there.
Slice* row_of(Slice* root, int i) {
  Slice* grid = LookupSlice(SL_PLANK_HOLDER, root);
  if (!grid) return nullptr;
  Slice* row = grid->FirstChild;
  for (int k = 0; row && k < i; ++k) row = row->NextSibling;
  return row;
}

// An attack decides the text even when a spell is also being taught. Stats 0 and 1 show current
// and maximum, such as "45/60" and the stat's name; stats 2 to 11 show the current value only.
std::string row_text(int slot, const AttackData* attack, bool teaching) {
  const HeroState& h = gam.hero[size_t(slot)];
  if (attack) {
    const int32_t stat = atk::target_stat(*attack);
    std::vector<std::string> names;
    getstatnames(names);
    // The names list may be shorter than the stat number, in which case the name is left empty.
    auto name = [&](int k) { return size_t(k) < names.size() ? names[size_t(k)] : std::string(); };
    if (stat == 0 || stat == 1)
      return std::to_string(h.cur[size_t(stat)]) + "/" + std::to_string(h.max[size_t(stat)]) + " " + name(stat);
    if (stat >= 2 && stat <= 11) return std::to_string(h.cur[size_t(stat)]) + " " + name(stat);
    if (stat > 11) return h.name;
    // A negative target stat is HP to the battle system: show it so.
    return std::to_string(h.cur[0]) + "/" + std::to_string(h.max[0]) + " " + name(0);
  }
  return teaching ? h.name : std::string();
}

void show_learned(int slot, const AttackData& spell, int page) {
  const std::string text = gam.hero[size_t(slot)].name + " " + readglobalstring(124, "learned", 10) + " " + spell.name;
  // Each character takes 8 pixels, plus 16 for the margins: 20 characters give 176. The same 8 is
  // halved to 4 below to centre the text at 160.
  const int width = std::min<int>(int(text.size()) * 8 + 16, 320);
  centered_box(160, 100, width, 24, 1, page);
  edgeprint(text, 160 - int(text.size()) * 4, 95, uilook[13], page);
  if (atk::learn_sound(spell) > 0) menu_sound(atk::learn_sound(spell));
  setvispage(vpage);   // the screen the view is part of
  // A new press: the use key that taught the spell is still down, and a
  // threshold of 0 would take "no key" for a key and never return.
  wait_for_any_key(false, 4, true);
}

}  // namespace

void target_plank_look(Slice* slice, int32_t state) {
  set_plank_state_default(slice, state);
  // This has to follow the default look, which could otherwise replace the colour. Only rectangles
  // are recoloured, so a row's text keeps what the default gave it.
  if (state == plankSel && slice && slice->SliceType == slRectangle) ChangeRectangleSlice(slice, -2, -9);
}

// Builds the tree with no parent, so the caller must delete it. All four rows are made even for
// empty slots, which keeps row numbers equal to party slots.
Slice* menu_use_attack_target_slices(int x_offset) {
  // The picker is drawn on the centred 320x200 view: the parent its root
  // fills is that view, not the screen.
  Slice* root = NewSliceByType(slSpecial, nullptr);
  root->Width = 320;
  root->Height = 200;
  int tallest = 20;
  for (int s = 0; s < 4; ++s)
    if (gam.hero[size_t(s)].id >= 0) tallest = std::max(tallest, walkabout_height(s));

  RectangleSliceData box_dat;
  rectangle_apply_box_style(box_dat, 1);
  box_dat.style = 1;
  Slice* box = NewRectangleSlice(root, box_dat);
  box->Width = 160;
  // The box grows with the tallest hero: the minimum of 20 gives 82, and a sprite 32 high gives
  // 130.
  box->Height = 4 * tallest + 2;
  box->PaddingTop = 5;
  box->PaddingLeft = box->PaddingRight = 4;
  box->PaddingBottom = 0;
  box->AlignHoriz = box->AnchorHoriz = alignCenter;
  box->AlignVert = box->AnchorVert = alignTop;
  box->X = x_offset;
  box->Y = 3;

  GridSliceData grid_dat;
  grid_dat.rows = 4;
  grid_dat.cols = 1;
  Slice* grid = NewGridSlice(box, grid_dat);
  grid->Fill = 1;
  grid->Lookup = SL_PLANK_HOLDER;
  for (int s = 0; s < 4; ++s) {
    Slice* row = NewSliceByType(slContainer, grid);
    row->Fill = 1;
    // The highlight is the row's first child; the hero and the text stand
    // beside it, not in it, so that hiding an unselected row's highlight
    // leaves its hero shown.
    RectangleSliceData rect_dat;
    rect_dat.bgcol = -9;
    rect_dat.border = -2;
    Slice* rect = NewRectangleSlice(row, rect_dat);
    rect->Fill = 1;
    rect->Lookup = SL_PLANK_MENU_SELECTABLE;
    const HeroState& h = gam.hero[size_t(s)];
    // An empty slot keeps its highlight slice but gets no hero or text.
    if (h.id < 0) continue;
    if (h.sl) {
      // A copy is used so that moving and animating it here leaves the hero's own slices on the
      // map alone. The copy belongs to this tree and goes when the tree is deleted.
      Slice* walk = CloneSliceTree(h.sl);
      SetSliceParent(walk, row);
      walk->Visible = true;
      walk->X = 5;
      walk->Y = 0;
      walk->AlignHoriz = walk->AnchorHoriz = alignLeft;
      walk->AlignVert = walk->AnchorVert = alignBottom;
      if (Slice* sprite = LookupSlice(kSpriteLookup, walk)) sprite->Y = 0;
    }
    TextSliceData text_dat;
    text_dat.s = "placeholder";
    text_dat.col = -2;
    text_dat.outline = 1;
    Slice* text = NewTextSlice(row, text_dat);
    // The text has the same lookup code as the highlight, so finding it later requires asking for
    // a text slice as well.
    text->Lookup = SL_PLANK_MENU_SELECTABLE;
    text->AlignHoriz = text->AnchorHoriz = alignLeft;
    text->AlignVert = text->AnchorVert = alignCenter;
    text->X = 35;
    text->Y = 3;
  }

  RectangleSliceData cap_dat;
  rectangle_apply_box_style(cap_dat, 3);
  cap_dat.style = 3;
  cap_dat.translucent = transFuzzy;
  Slice* caption = NewRectangleSlice(box, cap_dat);
  caption->Width = 120;
  caption->Height = 16;
  // The caption's top edge is tied to the box's bottom edge, which puts it just below the box
  // whatever height that has.
  caption->AlignVert = alignBottom;
  caption->AnchorVert = alignTop;
  caption->AlignHoriz = caption->AnchorHoriz = alignCenter;
  caption->Y = 1;
  TextSliceData cap_text;
  cap_text.s = "placeholder";
  cap_text.col = uilook[13];
  cap_text.outline = 1;
  Slice* ctext = NewTextSlice(caption, cap_text);
  ctext->Lookup = SL_SINGLE_CAPTION_TEXT;
  ctext->AlignHoriz = ctext->AnchorHoriz = alignCenter;
  ctext->AlignVert = ctext->AnchorVert = alignCenter;
  return root;
}

// Returns true only if the attack was applied or the spell learned. With apply false, confirming a
// target also returns false, and the choice is left in the cursor and spread globals.
bool menu_use_attack_target(int attack_id, int teach_spell, int caster, const std::string& caption,
                            int x_offset, bool apply) {
  int result = 0;
  const int view = compat_page_new();
  const MouseView mouse_view(MouseView::centred());
  const int holdpage = allocatepage();
  // The screen is kept as it was on entry, so each tick can draw the picker on a clean copy.
  copy_between_pages(vpage, holdpage);
  std::array<int32_t, 4> anim{};
  Slice* root = menu_use_attack_target_slices(x_offset);
  PlankMenuState planks;
  planks.m = root;
  planks.state_callback = target_plank_look;

  AttackData attack, spell;
  bool may_toggle = false, always_all = false;
  if (attack_id >= 0) {
    load_attack_data(attack, attack_id);
    // Target setting 2 lets the player switch between one target and all; setting 1 fixes it at
    // all.
    may_toggle = atk::target_setting(attack) == 2;
    always_all = atk::target_setting(attack) == 1;
  }
  if (teach_spell >= 0) load_attack_data(spell, teach_spell);
  int32_t& cursor = use_attack_picker_cursor;
  int32_t& spread = use_attack_picker_spread;
  // The cursor left from an earlier use may no longer be valid for this attack, so the first valid
  // slot replaces it. It becomes -1 if there is none.
  if (!valid_target(cursor, attack_id, caster)) cursor = step_cursor(-1, 1, attack_id, caster);
  if (!may_toggle) spread = 0;
  if (always_all) spread = -1;
  setkeys();

  bool open = true;
  while (open) {
    party_screen_tick_start();
    bool use = false;
    if (game_cancel_key()) {
      menu_sound(gen[174]);
      break;
    }
    // The cursor keys do nothing while all targets are selected.
    if (!spread) {
      for (int step : {-1, 1}) {
        if (keyval(step < 0 ? -2 : -3) > 1) {
          cursor = step_cursor(cursor, step, attack_id, caster);
          menu_sound(gen[175]);
        }
      }
    }
    if (may_toggle && (keyval(-4) > 1 || keyval(-5) > 1)) {
      spread = spread ? 0 : -1;
      menu_sound(gen[175]);
    }
    if (game_use_key()) use = true;
    if (keyval(kF8) > 1) edit_slice_tree(root, 0, "", false, false, nullptr);
    if (mouse_menus_on()) {
      if (MouseInfo* mouse = readmousestate()) {
        const XYPair at = menu_mouse_pos();
        int under = -1;
        for (int i = 0; i < 4; ++i)
          if (Slice* row = row_of(root, i); row && SliceCollidePoint(row, at.x, at.y)) under = i;
        // The old values are compared after the mouse is handled, so any change makes the move
        // sound once, whichever branch caused it.
        const int32_t was_cursor = cursor, was_spread = spread;
        const bool left = mouse->release & 1, right = mouse->release & 2;
        // A click outside the rows closes the picker, as the cancel key does.
        if (under < 0) {
          if (left || right) {
            menu_sound(gen[174]);
            break;
          }
        } else if (spread) {
          if (left) use = true;
          else if (right && !always_all) spread = 0;
        } else if (may_toggle && (right || (left && mouse->drag_dist >= 21))) {
          spread = -1;
        } else if (left) {
          // The first click on a row moves the cursor there and a second click on it confirms.
          if (under == cursor) use = true;
          else if (valid_target(under, attack_id, caster)) {
            cursor = under;
            spread = 0;
          } else {
            menu_sound(gen[174]);
          }
        }
        if (cursor != was_cursor || spread != was_spread) menu_sound(gen[175]);
      }
    }
    if (use) {
      if (cursor < 0) {
        menu_sound(gen[174]);
        break;
      }
      if (teach_spell >= 0) {
        // trylearn takes the spell number plus one, so spell 0 is passed as 1. The picker closes
        // whether or not the hero learned it.
        if (trylearn(cursor, teach_spell + 1)) {
          menu_sound(gen[179]);
          show_learned(cursor, spell, view);
          result = -1;
        } else {
          menu_sound(gen[180]);
        }
        break;
      }
      if (attack_id < 0 || !apply) break;
      int refused = 0;
      const bool applied = outside_battle_attack(attack_id, cursor, caster, spread != 0, refused);
      // Neither applied nor refused ends the picker with false. A refusal keeps it open for
      // another choice.
      if (!applied && !refused) break;
      // The attack may have changed who can be targeted, so the cursor is checked again before the
      // rows are drawn or the picker is next opened.
      if (!valid_target(cursor, attack_id, caster)) cursor = step_cursor(cursor, 1, attack_id, caster);
      if (!refused) {
        result = -1;
        // Clearing open instead of breaking lets the rest of this tick run, so the rows are drawn
        // once more with the new stats.
        open = false;
      }
    }

    // The copy is of the whole screen: back onto the screen, under the view.
    copy_between_pages(holdpage, vpage);
    for (int i = 0; i < 4; ++i) {
      Slice* row = row_of(root, i);
      if (!row) continue;
      const bool selected = i == cursor || (spread && valid_target(i, attack_id, caster));
      set_plank_state(planks, row, selected ? plankSel : plankNormal);
      const HeroState& h = gam.hero[size_t(i)];
      if (h.id < 0) continue;
      // The hero's copy is the child after the highlight. When the hero had no slices to copy, the
      // text stands there instead, hence the type test.
      Slice* walk = row->FirstChild ? row->FirstChild->NextSibling : nullptr;
      if (walk && walk->SliceType != slText) {
        if (selected) {
          const int32_t n = special_slice_ticks(walk, 2);
          // The counter runs from 0 to n and then starts again, and an unselected hero goes back
          // to 0. The frame comes from the quotient below, so several ticks may share one frame.
          anim[size_t(i)] = anim[size_t(i)] >= n ? 0 : anim[size_t(i)] + 1;
        } else {
          anim[size_t(i)] = 0;
        }
        set_walkabout_frame(walk, 2, wt_anim_ticks_divmod(anim[size_t(i)]).quot);
      }
      if (Slice* text = LookupSlice(SL_PLANK_MENU_SELECTABLE, row, slText))
        if (TextSliceData* dat = GetTextSliceData(text))
          dat->s = row_text(i, attack_id >= 0 ? &attack : nullptr, teach_spell >= 0);
    }
    if (Slice* ctext = LookupSlice(SL_SINGLE_CAPTION_TEXT, root))
      if (TextSliceData* dat = GetTextSliceData(ctext)) dat->s = caption;
    // The tree is drawn last, on top of the restored screen.
    DrawSlice(root, view);
    // The view is a window on the screen page: the screen is what is shown.
    party_screen_tick_end(vpage);
  }
  // Every way out of the loop leads here, so the two pages and the slice tree are released however
  // the picker ends.
  setkeys();
  free_page(view);
  free_page(holdpage);
  DeleteSlice(&root, 0);
  return result != 0;
}
