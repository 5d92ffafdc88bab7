/*
 * Draws a list of tags over the running game and lets the keyboard scroll through it and change
 * the selected tag. One call handles one tick: it sizes the list, applies the keys, then draws
 * onto the given page. The cursor lives in a function-local static, so it survives between calls
 * and other code can reach it. Changes go through one helper that guards the fixed tags and runs a
 * tag update.
 */
#include "debug/tag_debugger.h"

#include <algorithm>
#include <cstdlib>

#include "backends/input_state.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "debug/debug_state.h"
#include "game/auto_tags.h"
#include "gamedata/item_tags.h"
#include "gamedata/names.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/menu_state.h"

namespace {

constexpr int kUIMenuItem = 1, kUIText = 13, kUITextOutline = 14;
constexpr int kGenLastNamedTag = 56, kGenLastHero = 35, kGenLastItem = 82;
constexpr int scEquals = 13, scMinus = 12, scNumpadPlus = 78, scNumpadMinus = 74;

int ui_colour(int k) { return k >= 0 && size_t(k) < uilook.size() ? uilook[size_t(k)] : 0; }
int32_t gen_word(int k) { return k >= 0 && size_t(k) < gen.size() ? gen[size_t(k)] : 0; }
// keyval is read as bits here: value 2 marks a new press or repeat, value 1 a key that is down.
bool pressed(int sc) { return keyval(sc) & 2; }
bool held(int sc) { return keyval(sc) & 1; }

int line_height() { return textsize("X", 999999, 1).y; }

// Tags -1, 0 and 1 are refused. The update runs straight after the change, so an automatic tag may
// be overwritten again at once.
void set_and_update(int32_t tag, int value) {
  if (tag >= -1 && tag <= 1) return;
  set_tag(tag, value);
  tag_updates();
}

}  // namespace

MenuState& tag_debugger_state() {
  static MenuState state = [] {
    MenuState s;
    s.size = 6;
    return s;
  }();
  return state;
}

// The size is the number of rows less one. In mode 2, a 200 pixel screen with 10 pixel lines gives
// 200 / 10 - 1 = 19, drawn as 20 rows.
int32_t tag_debugger_size(int32_t mode, int32_t screen_height) {
  const int32_t highest = max_stat_cap();
  if (mode != 2) return 6;
  return std::clamp(screen_height / std::max(1, line_height()) - 1, 0, highest);
}

bool tag_is_autoset(int32_t tag) {
  // Widened before abs, because the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t t = std::abs(int64_t{tag});
  if (t < 2) return false;
  // Bounded by the cache as well as the game data; an empty cache gives -1 and the loop does not
  // run.
  const int last_hero = std::min<int>(gen_word(kGenLastHero), int(HeroTagCache.size()) - 1);
  for (int h = 0; h <= last_hero; ++h) {
    const HeroTags& c = HeroTagCache[size_t(h)];
    if (t == c.have_tag || t == c.alive_tag || t == c.leader_tag || t == c.active_tag) return true;
    for (const TagRangeCheck& check : c.checks)
      if (t == check.tag) return true;
  }
  const int last_item = std::min<int>(gen_word(kGenLastItem), int(ItemTagCache.size()) - 1);
  for (int i = 0; i <= last_item; ++i) {
    const ItemTags& c = ItemTagCache[size_t(i)];
    if (t == c.have_tag || t == c.in_inventory_tag || t == c.is_equipped_tag ||
        t == c.is_actively_equipped_tag)
      return true;
  }
  return false;
}

std::string tag_debugger_row_text(int32_t tag) {
  std::string text = std::to_string(tag) + (tag_is_on(tag) ? " +" : " -");
  if (tag == 0 || tag == 1) return text + "Reserved Tag";
  text += load_tag_name(tag);
  if (tag_is_autoset(tag)) text += " [AUTOSET]";
  // Marks the first tag past the last named one; the list itself runs on to max_stat_cap().
  if (tag == gen_word(kGenLastNamedTag) + 1) text += "[NO MORE NAMED TAGS]";
  return text;
}

void tag_debugger(int32_t page) {
  Frame* dest = vpage_frame(page);
  MenuState& state = tag_debugger_state();
  state.first = 0;
  state.last = max_stat_cap();
  state.size = tag_debugger_size(tag_debugger_mode, dest ? dest->h : 200);

  // With Ctrl or Shift down, minus and plus set the selected tag off or on instead of moving the
  // cursor.
  const bool modifier = held(scCtrl) || held(scShift);
  if (!modifier) {
    if (pressed(scEnd)) {
      state.pt = gen_word(kGenLastNamedTag);
      correct_menu_state(state);
    } else if (!handle_menu_cursor(state, scMinus, scEquals)) {
      // The numpad pair is tried only when the first call reports no movement, so one tick does
      // not move the cursor twice.
      handle_menu_cursor(state, scNumpadMinus, scNumpadPlus);
    }
  } else {
    if (pressed(scMinus) || pressed(scNumpadMinus)) set_and_update(state.pt, 0);
    if (pressed(scEquals) || pressed(scNumpadPlus)) set_and_update(state.pt, 1);
  }
  if (pressed(scTab)) set_and_update(state.pt, tag_is_on(state.pt) ? 0 : 1);
  correct_menu_state(state);

  // Without a page the keys above have still taken effect; only the drawing is skipped.
  if (!dest) return;
  const int h = line_height();
  const std::string help = "To scroll:\n+/-/pgup/down\nTAB to toggle\nF4 expand/quit";
  const XYPair help_size = textsize(help, dest->w, 0, true, page);
  fuzzyrect_page(dest->w - help_size.x, 0, help_size.x, help_size.y, ui_colour(kUITextOutline), page, 50);
  draw_text_on_box(help, dest->w - help_size.x, 0, ui_colour(kUIMenuItem), page, false, dest->w);

  fuzzyrect_page(0, 0, 208, (state.size + 1) * h, ui_colour(kUITextOutline), page, 50);
  const int on = nearest_master_color(230, 230, 230), off = nearest_master_color(140, 140, 140);
  for (int32_t t = state.top; t <= state.top + state.size && t <= state.last; ++t) {
    edgeprint(tag_debugger_row_text(t), 8, (t - state.top) * h, tag_is_on(t) ? on : off, page);
    if (t == state.pt) edgeprint(std::string(1, char(26)), 0, (t - state.top) * h, ui_colour(kUIText), page);
  }
}
