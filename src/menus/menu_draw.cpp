// Drawing a game-defined menu: its captions, its box and where it lies on
// the page, the highlight bar, the scrollbar, the rows and the level bars
// of the volume and margin settings.
#include <algorithm>
#include <cmath>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "menus/display_settings.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/textcodes.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/list_menus.h"
#include "menus/menu_def.h"
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "menus/needs_script.h"

namespace {
// Draws a game-defined menu from its definition and its cursor state. draw_menu refreshes the
// captions first, because position_menu sizes the box from each item's text. position_menu then
// stores menu.rect and state.rect and has the state's row window worked out. The box, highlight
// bar, scrollbar and rows are drawn from those values, so a caption changed by a setting or an
// embedded code shows up, and resizes the box, on the next draw.
constexpr int kUiHighlightA = 7;

struct SpecialCaption {
  int subtype;
  int text;
  const char* fallback;
  int max_length;
};
constexpr SpecialCaption kSpecialCaptions[] = {
    {0, 60, "Items", 10},    {1, 61, "Spells", 10},     {2, 62, "Status", 10},
    {3, 63, "Equip", 10},    {4, 64, "Order", 10},      {5, 65, "Team", 10},
    {7, 68, "Map", 10},      {12, 68, "Map", 10},       {8, 66, "Save", 10},
    {13, 66, "Save", 10},    {9, 322, "Load", 20},      {10, 67, "Quit", 10},
    {11, 69, "Volume", 10},  {14, 308, "Margins", 10},  {16, 314, "Windowed", 20},
    {17, 316, "Fullscreen", 20}, {18, 318, "Music", 20}, {19, 320, "Sound", 20},
};

// A page without a frame falls back to the screen resolution, so placement still has an extent to
// work with.
XYPair page_size(int page) {
  Frame* frame = vpage_frame(page);
  return frame ? XYPair{frame->w, frame->h} : get_resolution();
}

// align picks a point on the page and anchor picks the point of the box that lands on it. With a
// page extent of 320, offset 0, size 100 and both set to 1, the result is 160 + 0 - 50 = 110.
// Values other than 1 and 2 act as 0, the left or top edge.
int32_t place(int32_t align, int32_t page_extent, int32_t offset, int32_t anchor, int32_t size) {
  const int32_t base = align == 1 ? page_extent / 2 : align == 2 ? page_extent : 0;
  const int32_t back = anchor == 1 ? size / 2 : anchor == 2 ? size : 0;
  return base + offset - back;
}

// These are the same four subtypes that adjust_settings changes with the left and right keys, so
// keep the two in step.
bool is_level_item(const MenuDefItem& item) {
  return item.type == 1 && (item.subtype == 11 || item.subtype == 18 || item.subtype == 19 ||
                            item.subtype == 14);
}
}  // namespace

// Subtype 6 depends on a preference bit, so it is settled before the table lookup. A subtype that
// is not in the table gives an empty caption.
std::string default_special_caption(int32_t subtype) {
  if (subtype == 6) {
    return preference_bit(5) ? readglobalstring(65, "Team", 10)
                             : readglobalstring(64, "Order", 10);
  }
  for (const SpecialCaption& c : kSpecialCaptions)
    if (c.subtype == subtype) return readglobalstring(c.text, c.fallback, c.max_length);
  return "";
}

std::string get_menuitem_text(const MenuDefItem& item, const MenuDef& menu) {
  std::string text = item.caption;
  if (text.empty()) {
    switch (item.type) {
      case 1: text = default_special_caption(item.subtype); break;
      case 2:
        text = menu_record_name(item.subtype);
        if (text.empty()) text = "Menu " + std::to_string(item.subtype);
        break;
      case 3: text = "Text Box " + std::to_string(item.subtype); break;
      case 4: text = scriptname(item.subtype); break;
      default: break;
    }
  }
  // Codes are expanded before the cut, so max_chars limits what is shown and not the length of the
  // codes. Captions filled in from a menu or script name are expanded too.
  embedtext(text);
  if (menu.max_chars > 0) {
    const bool right = menu.text_align == 2;
    // Marked-up text is cut by pixel width, at 8 pixels a character, so max_chars 10 allows 80
    // pixels. Plain text is cut by character count.
    if (menu.use_markup) {
      const int width = menu.max_chars * 8;
      text = right ? text_truncate_width(text, width, 0, true, true)
                   : text_truncate(text, width, 0, true, true);
    } else if (static_cast<int>(text.size()) > menu.max_chars) {
      // Right-aligned text keeps its end. With max_chars 5, "Inventory" becomes "ntory" there and
      // "Inven" otherwise.
      text = right ? text.substr(text.size() - menu.max_chars) : text.substr(0, menu.max_chars);
    }
  }
  return text;
}

void refresh_menu_captions(MenuDef& menu) {
  for (MenuDefItem* item : menu.items) item->text = get_menuitem_text(*item, menu);
}

// Needs current captions, since the widest visible one sets the width. Hidden items add neither
// width nor height.
void position_menu(MenuState& state, MenuDef& menu, int page) {
  const int32_t m = menu.border + 8;
  const int32_t pitch = menu.item_spacing + 10;
  const XYPair pg = page_size(page);
  int32_t w = 2 * m, h = 2 * m;
  int index = 0;
  for (MenuDefItem* item : menu.items) {
    if (!menu_item_visible(*item)) continue;
    w = std::max(w, textwidth(item->text, 0, menu.use_markup != 0) + 2 * m);
    // The first row takes 10 pixels and later ones a full pitch, so spacing lies only between
    // rows. Three rows with border 0 and item_spacing 2 give 16 + 10 + 12 + 12 = 50.
    h += index == 0 ? 10 : pitch;
    ++index;
  }
  w = std::max(w, 2 * m + 8 * menu.min_chars);
  h = std::min(h, pg.h);
  menustate_size_for_menudef(state, menu, page);
  // state.size is the number of rows in the window minus one, so it must be worked out before this
  // line. A menu that scrolls shrinks to whole rows: size 2 with item_spacing 2 and border 0 gives
  // 3 * 12 + 16 - 2 = 50, the same height as three unscrolled rows.
  h = std::min(h, (state.size + 1) * pitch + 2 * m - menu.item_spacing);
  int32_t x = place(menu.align_horiz, pg.w, menu.offset.x, menu.anchor_horiz, w);
  int32_t y = place(menu.align_vert, pg.h, menu.offset.y, menu.anchor_vert, h);
  if (menu.keep_on_screen) {
    // Clamped with one pixel of room on every side (clamp code 1: start edge wins).
    constexpr int32_t kClampStart = 10100000 * 9;
    // The box is passed one pixel larger on every side, and the + 1 below turns the result back
    // into the menu's own corner.
    const XYPair at = resolve_rel_pos(XYPair{kClampStart + x - 1, kClampStart + y - 1}, pg,
                                      XYPair{w + 2, h + 2});
    x = at.x + 1;
    y = at.y + 1;
  }
  menu.rect = RectType{x, y, w, h};
  state.rect = RectType{x + m, y + m, w - 2 * m, h - 2 * m};
  state.has_rect = -1;
}

// Relies on menu.rect from position_menu and on the item's refreshed text. The row is counted from
// state.top: with border 0, item_spacing 2 and top 3, index 5 lies 2 * 12 + 8 = 32 pixels below
// the box's top.
RectType menu_item_text_pos(const MenuDef& menu, const MenuState& state, const MenuDefItem& item,
                            int32_t index) {
  const XYPair size = textsize(item.text, 999999, 0, menu.use_markup != 0);
  const int32_t m = menu.border + 8;
  RectType pos{0, 0, size.w, size.h};
  switch (menu.text_align) {
    case 0: pos.x = menu.rect.x + m; break;
    case 1:
      pos.x = menu.rect.x +
              static_cast<int32_t>(std::nearbyint((menu.rect.wide - size.w) / 2.0));
      break;
    case 2: pos.x = menu.rect.x + menu.rect.wide - size.w - m; break;
    default: pos.x = 0;
  }
  pos.y = (index - state.top) * (menu.item_spacing + 10) + m + menu.rect.y;
  return pos;
}

void draw_menu(MenuDef& menu, MenuState& state, int page) {
  // top_menu_keys compares this count with the age of a left click, so a click older than the
  // menu's draws does not activate an item.
  menu.draw_count += 1;
  refresh_menu_captions(menu);
  position_menu(state, menu, page);
  if (!menu.no_box)
    edgeboxstyle(menu.rect, menu.box_style, page, menu.translucent != 0,
                 menu.no_border_sprite != 0);
  state.tog ^= 1;
  const int32_t pitch = menu.item_spacing + 10;
  // A cursor scrolled out of the window, or at -1 while top is 0, gets no bar.
  if (menu.highlight_selection && state.pt - state.top >= 0 && state.pt - state.top <= state.size) {
    // The bar is one pitch high and starts half the spacing above the caption, so neighbouring
    // rows' bars would meet without overlapping.
    rectangle(menu.rect.x + 4,
              menu.rect.y + menu.border + (state.pt - state.top) * pitch + 8 -
                  menu.item_spacing / 2,
              menu.rect.wide - 8, pitch, uilook[kUiHighlightA], page);
  }
  if (!menu.no_scrollbar) draw_menu_scrollbar(state, menu.rect, menu.box_style, page, 2);
  const int32_t count = static_cast<int32_t>(menu.items.size());
  for (int32_t i = 0; i <= state.size; ++i) {
    const int32_t index = state.top + i;
    // The window can reach past the last item when the menu has fewer rows than it allows.
    if (index < 0 || index >= count) continue;
    MenuDefItem& item = *menu.items[index];
    if (!menu_item_visible(item)) continue;
    const int32_t colour =
        menu_item_color(state, index, item.disabled != 0, item.unselectable != 0, item.col,
                        item.disabled_col, menu.text_color, menu.disabled_color);
    const RectType pos = menu_item_text_pos(menu, state, item, index);
    if (is_level_item(item)) {
      // The level fills a centred track of at most 80 pixels from its left end. On a full track a
      // margin of 5 gives 5 * 80 / 10 = 40 pixels and a volume of 0.25 gives 20.
      const int32_t track = std::min(state.rect.wide, 80);
      int32_t bar = 0;
      if (item.subtype == 14) {
        bar = get_safe_zone_margin() * track / 10;
      } else {
        const double volume = item.subtype == 19 ? get_global_sfx_volume() : get_music_volume();
        bar = static_cast<int32_t>(std::nearbyint(volume * track));
      }
      if (bar != 0)
        edgeboxstyle(menu.rect.x + (menu.rect.wide - track) / 2, pos.y, bar, 10, menu.box_style,
                     page, false);
    }
    // Drawn after the level bar so that the caption lies on top of it.
    edgeprint(item.text, pos.x, pos.y, colour, page, menu.use_markup != 0);
  }
}
