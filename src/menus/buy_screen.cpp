// The buy and hire screen: the list of wares, what buying or hiring needs
// and does, and the info lines beside the list.
#include "menus/buy_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "backends/keyqueries.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/needs_sliceedit.h"
#include "core/strutil.h"
#include "core/tags.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "game/hero_levels.h"
#include "gamedata/global_strings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "gamedata/shop_stock.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/text.h"
#include "menus/menu_state.h"
#include "menus/menu_stack.h"
#include "menus/needs_game.h"
#include "menus/party_screen_loop.h"
#include "menus/shop_stock_rules.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_context.h"
#include "slices/slice_search.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

// Runs the shop screen where the player buys items or hires heroes, from setup to teardown.
// buystuff loads the shop's wares into a document, builds a slice tree for the side panel, and
// loops until the player leaves or nothing is left to sell. Each tick moves the cursor or the
// preview hero, which rewrites the info lines, or tests the selected ware and carries out the
// deal, after which the whole list is rebuilt. BuyStuffState is shared by all these steps. The
// list rows hold raw pointers into the document, so it has to outlive them.
constexpr int kBuyPanel = -102027;
constexpr int kF8 = 66;

std::string gstr(int n, const char* def, int max) { return readglobalstring(n, def, max); }

int64_t child_int(Node* node, const char* name, int64_t def = 0) { return GetChildInteger(node, name, def); }

// An item keeps its terms under "buy" and a hero under "hire". The result is null when the ware
// has no such child.
Node* deal_node(Node* ware) {
  if (!ware) return nullptr;
  return GetChildByName(ware, NodeName(ware) == "hero" ? "hire" : "buy");
}

// A "level" child of the ware wins. Without one the hero's own default level counts, and a
// negative default means the party's average level. The info lines and the purchase both call
// this, so the HP shown belongs to the level the hero joins at.
int32_t hire_level(Node* ware) {
  if (Node* level = GetChildByName(ware, "level")) return static_cast<int32_t>(GetInteger(level));
  HeroDef def;
  loadherodata(def, static_cast<int>(GetInteger(ware)));
  return def.default_level < 0 ? average_party_level() : def.default_level;
}

Slice* new_rect(Slice* parent, int style) {
  Slice* sl = NewSliceByType(slRectangle, parent);
  ChangeRectangleSlice(sl, style);
  return sl;
}
Slice* new_text(Slice* parent, const std::string& text, int col) {
  Slice* sl = NewSliceByType(slText, parent);
  ChangeTextSlice(sl, text, col);
  sl->AlignHoriz = sl->AnchorHoriz = alignCenter;
  sl->AlignVert = sl->AnchorVert = alignMiddle;
  return sl;
}

// The 16 extra pixels leave 8 on either side of centred text, so a text 100 wide gets a box 116
// wide. Either slice may be null after the slice editor has run.
void set_text_width_box(Slice* box, Slice* text, const std::string& s) {
  if (!box || !text) return;
  ChangeTextSlice(text, s);
  box->Width = textwidth(s) + 16;
}

// The price line: a box 16 high as wide as the text and its margins, or,
// when that would not fit, as wide as the screen with the text wrapped in it.
void set_price_line(BuyStuffState& state, const std::string& line) {
  Slice* box = state.price_box;
  Slice* text = state.price_text;
  if (!box || !text) return;
  // The same slices serve every ware, so the fill and wrap left by an earlier long line are undone
  // before this one is measured.
  text->Fill = 0;
  ChangeTextSlice(text, line, -999, -2, 0);
  // The root fills the screen and gets its width from the layout, so the layout is brought up to
  // date before that width is read.
  RefreshSliceTreeScreenPos(state.root);
  const int32_t root_w = state.root && state.root->Width > 0 ? state.root->Width : get_resolution().x;
  box->Width = std::min(root_w, textwidth(line) + 16);
  box->Height = 16;
  box->Visible = 1;
  // With a root 320 wide, a line of 300 pixels gives a box of 316 and stays on one line. A line of
  // 310 would need 326, is capped at 320 and wraps.
  if (box->Width >= root_w) {
    text->Fill = 1;
    text->FillMode = sliceFillHoriz;
    // The text needs its wrapping width before it is set again with wrapping on, because the box
    // height is taken from the result. A box of 320 with paddings of 8 leaves 304.
    text->Width = box->Width - box->PaddingLeft - box->PaddingRight;
    ChangeTextSlice(text, text_slice_keep_text, -999, -2, 1);
    box->Height = text->Height + 6;
  }
}

void add_info_line(BuyStuffState& state, const std::string& text, int32_t col = 0, bool disabled = false) {
  const int index = append_menudef_item(state.info_menu, text);
  MenuDefItem* item = state.info_menu.items[index];
  item->col = col;
  item->disabled = disabled ? -1 : 0;
}

// Empties the info lines and fits their menu over info_sl. The caller then appends lines and ends
// with finish_info. If the slice is gone, the menu is still emptied but gets no size or position.
void init_info_menu(BuyStuffState& state) {
  clear_menudef(state.info_menu);
  state.info_menu.no_box = -1;
  state.info_menu.border = -8;
  state.info_menu.item_spacing = -2;
  if (!state.info_sl) {
    debug("buyst.info_sl null ptr");
    return;
  }
  // ScreenX and ScreenY below come from the layout, so it must be current here.
  RefreshSliceTreeScreenPos(state.root);
  const XYPair page = get_resolution();
  // Rows and characters are both counted as 8 pixels. The slice as built is 160 by 99, which gives
  // 20 characters and 12 rows (12.375 rounded).
  state.info_menu.max_rows = static_cast<int32_t>(std::nearbyint(state.info_sl->Height / 8.0));
  state.info_menu.min_chars = state.info_menu.max_chars =
      static_cast<int32_t>(std::nearbyint(state.info_sl->Width / 8.0));
  state.info_menu.anchor_vert = 0;
  // Offsets count from the page centre. Horizontally this aims at the slice's middle: a slice 160
  // wide at ScreenX 156 on a page of 320 gives 80 + 156 - 160 = 76. Vertically it aims at the
  // slice's top, less 2 pixels.
  state.info_menu.offset.x = static_cast<int32_t>(
      std::nearbyint(state.info_sl->Width / 2.0 + state.info_sl->ScreenX - page.x / 2.0));
  state.info_menu.offset.y =
      static_cast<int32_t>(std::nearbyint(state.info_sl->ScreenY - page.y / 2.0 - 2));
}

// Call this after the last line is added, since the menu state is set up from the finished menu.
// The state is then made inactive because these lines are only shown; cursor keys go to the ware
// list.
void finish_info(BuyStuffState& state) {
  setup_menustate_for_menudef(state.info_state, state.info_menu);
  state.info_state.active = 0;
}

enum class BuyMouse { none, leave, choose };

// A click (a release after a drag of at most 9 pixels): a right one over the
// info panel, or any outside the panel and the list, leaves; a left one on
// the row under the cursor buys it. A left drag scrolls the list.
BuyMouse buy_screen_mouse(BuyStuffState& state, MenuState& list_state) {
  if (!mouse_menus_setting()) return BuyMouse::none;
  MouseInfo* mouse = readmousestate();
  if (!mouse) return BuyMouse::none;
  const XYPair at = menu_mouse_pos();
  const bool click = mouse->drag_dist <= 9;
  Slice* panel = state.root ? LookupSlice(kBuyPanel, state.root) : nullptr;
  // While the list has no rectangle yet, no point counts as inside it.
  const bool in_list = list_state.has_rect && rect_contains_point(list_state.rect, at);
  // The panel is tested first and so wins wherever it overlaps the list. A left click on it does
  // nothing here; buystuff_choose_preview_hero reads that click itself.
  if (panel && SliceCollidePoint(panel, at.x, at.y)) {
    if (click && (mouse->release & 2)) return BuyMouse::leave;
  } else if (!in_list) {
    // Bit 1 of release is the left button and bit 2 the right, so 3 accepts either one.
    if (click && (mouse->release & 3)) return BuyMouse::leave;
  } else {
    // A release over a row that is not the selected one buys nothing, so a ware has to be selected
    // before a click can buy it.
    if (click && (mouse->release & 1) && list_state.hover == list_state.pt) return BuyMouse::choose;
    menu_drag_scroll(list_state, 1, 10, 1.0);
  }
  return BuyMouse::none;
}

std::string money_line() { return gstr(145, "You have", 20) + " " + price_string(gold); }

// The slice editor opened on this screen may delete any of its slices. The
// ones the screen holds are kept by handle across it, and one that was
// deleted comes back null, which every use allows; a handle, unlike a
// pointer compared afterwards, cannot mistake a new slice for a dead one.
void edit_buy_screen_slices(BuyStuffState& state) {
  // Every slice pointer kept in the state, apart from the root, has to be in this list. One left
  // out would dangle if its slice were deleted in the editor.
  std::vector<Slice**> held = {&state.gold_text,   &state.info_sl,       &state.hero_row,
                               &state.pointer_text, &state.ware_box,      &state.ware_sprite,
                               &state.portrait_box, &state.portrait_sprite, &state.price_box,
                               &state.price_text,  &state.message_box,   &state.message_text};
  for (int i = 0; i < 4; ++i) {
    held.push_back(&state.hero_boxes[i]);
    held.push_back(&state.hero_sprites[i]);
  }
  // The handles are collected before the editor runs, while all the pointers are still good, and
  // in the same order as held, which the loop at the end relies on.
  std::vector<int32_t> handles;
  for (Slice** slice : held) handles.push_back(find_plotslice_handle(*slice));
  edit_slice_tree(state.root, 0, "", false, false, nullptr);
  // A handle of 0 leaves the pointer null.
  for (size_t i = 0; i < held.size(); ++i)
    *held[i] = handles[i] ? get_handle_slice_quick(handles[i], 0) : nullptr;
}

}  // namespace

// The box stays up for 18 ticks, counted down in buystuff's loop, which then hides it. A new
// message replaces the old one and restarts the count.
void buystuff_show_message(BuyStuffState& state, const std::string& text) {
  if (!state.message_box) return;
  set_text_width_box(state.message_box, state.message_text, text);
  state.message_box->Visible = 1;
  state.message_ticks = 18;
}

// Tests room first, then the deal, the price and each trade. With show off it gives a plain
// answer, used to grey out rows. With show on, a refusal also plays a sound and displays the
// reason.
bool buystuff_can_buy(Node* ware, BuyStuffState& state, bool show) {
  if (!ware) {
    debug("buystuff_can_buy: null thing ptr");
    return false;
  }
  std::string reason;
  Node* deal = nullptr;
  const std::string kind = NodeName(ware);
  if (kind == "hero") {
    // Without room the deal stays null, which makes the test below fail with this reason. With
    // room, the general refusal is set in advance, to be shown if the deal is missing, too dear or
    // short of a trade item.
    if (first_free_active_slot() < 0 || first_free_party_slot() < 0) reason = gstr(100, "No room in party", 20);
    else deal = GetChildByName(ware, "hire");
    if (reason.empty()) reason = gstr(91, "Cannot Hire", 20);
  } else if (kind == "item") {
    if (!room_for_items(static_cast<int32_t>(GetInteger(ware)), 1)) reason = gstr(305, "No room in inventory", 30);
    else deal = GetChildByName(ware, "buy");
    if (reason.empty()) reason = gstr(89, "Cannot Afford", 20);
  } else {
    debug("buystuff_can_buy: unknown stuff kind \"" + kind + "\"");
    menu_sound(gen[184]);
    return false;
  }
  bool ok = deal != nullptr;
  // The price may take the last of the money: 50 gold is enough for a price of 50.
  if (ok && child_int(deal, "price") > gold) ok = false;
  if (ok) {
    // Every trade item has to be held in its full count, and the first one that falls short ends
    // the search.
    for (Node* t = FirstChild(deal, "trade"); t; t = NextSibling(t, "trade"))
      if (count_item(static_cast<int32_t>(GetInteger(t))) < child_int(t, "count")) {
        ok = false;
        break;
      }
  }
  if (!ok && show) {
    menu_sound(gen[184]);
    buystuff_show_message(state, reason);
  }
  return ok;
}

// Does not check whether the deal can be met, so buystuff_can_buy must have passed just before.
// The ware is handed over first, then stock, tag, money and trade items are settled, and the tags
// are worked out last.
void buystuff_do_purchase(BuyStuffState& state, Node* ware, int32_t slot) {
  if (!ware) {
    debug("buystuff_do_purchase null thing ptr");
    return;
  }
  const std::string kind = NodeName(ware);
  const int32_t id = static_cast<int32_t>(GetInteger(ware));
  Node* deal = nullptr;
  if (kind == "hero") {
    menu_sound(gen[182]);
    // The slot is found before addhero fills it; afterwards the same search would give another
    // slot, and the new hero's name could not be read from it.
    const int party_slot = first_free_party_slot();
    addhero(id, party_slot, hire_level(ware), -1, 0);
    const std::string name = party_slot >= 0 ? gam.hero[party_slot].name : getheroname(id, true);
    buystuff_show_message(state, name + " " + gstr(95, "Joined!", 20));
    deal = GetChildByName(ware, "hire");
  } else if (kind == "item") {
    menu_sound(gen[181]);
    getitem(id, 1, 0);
    buystuff_show_message(state, gstr(93, "Purchased", 20) + " " + readitemname(id));
    deal = GetChildByName(ware, "buy");
  } else {
    debug("buystuff_do_purchase: invalid thing \"" + kind + "\"");
    menu_sound(gen[184]);
    return;
  }
  // A ware without its own stock index uses the number of its slot in the shop.
  const int32_t index = static_cast<int32_t>(child_int(ware, "stockidx", slot));
  // The stored value is one more than the number shown: 4 reads as "3 in stock". Only values above
  // 1 are lowered, so buying never brings the value below 1.
  if (int32_t* stock = shop_stock_value(state.shop, index); stock && *stock > 1) *stock -= 1;
  if (deal) {
    const int64_t set = child_int(deal, "set_tag");
    // The values -1, 0 and 1 change no tag.
    if (set >= 2 || set <= -2) set_tag(static_cast<int>(set), tag_by_sign);
    add_money(-child_int(deal, "price"));
    for (Node* t = FirstChild(deal, "trade"); t; t = NextSibling(t, "trade"))
      deplete_item(static_cast<int32_t>(GetInteger(t)), static_cast<int32_t>(child_int(t, "count")));
  }
  // Runs after the trade items are taken, so tags that depend on heroes or items reflect the
  // finished deal.
  eval_hero_tags();
  eval_item_tags();
  tag_updates(-1);
}

// The walking animation as sprite frames. The loop moves on one entry every second tick, so the 16
// entries last 32 ticks.
const int32_t buystuff_frames[16] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 3, 3, 0};

// Looks at the first four party slots and skips empty ones. A hero wearing the item in two places
// counts twice.
int count_equipped_item(int32_t item) {
  int n = 0;
  for (int s = 0; s < 4; ++s)
    if (gam.hero[s].id >= 0)
      for (int32_t e : gam.hero[s].equip) n += e == item;
  return n;
}

// Compares against the first equip slot the item fits: one that fits slots 2 and 3 is matched with
// whatever is worn in slot 2. A negative result means there is nothing to compare with, so callers
// test for 0 or more.
int32_t equipped_in_same_slot(int32_t item, int32_t slot) {
  if (item < 0 || slot < 0 || slot >= kPartySlots || gam.hero[slot].id < 0) return -1;
  ItemDef def;
  loaditemdata(def, item);
  for (int k = 0; k < 5; ++k)
    if (def.eqslots[k]) return gam.hero[slot].equip[k];
  return -1;
}

// Returns true only if the preview hero changed, which tells the loop to play a sound and rewrite
// the info lines. Wares that are not items leave the choice alone.
bool buystuff_choose_preview_hero(BuyStuffState& state, Node* ware) {
  if (!ware || NodeName(ware) != "item" || GetInteger(ware) < 0) return false;
  const int32_t before = state.preview_hero;
  ItemDef def;
  loaditemdata(def, static_cast<int>(GetInteger(ware)));
  std::array<bool, 4> can{};
  bool anyone = false;
  for (int i = 0; i < 4; ++i) {
    // The id test comes first, so an empty party slot is never looked up in the item's equip bits.
    can[i] = gam.hero[i].id >= 0 && item_read_equipbit(def, gam.hero[i].id);
    anyone = anyone || can[i];
  }
  if (!anyone) {
    state.preview_hero = -1;
  } else {
    const int step = (keyval(-5) & 2) ? 1 : (keyval(-4) & 2) ? -1 : 0;
    if (step) {
      int p = state.preview_hero;
      // The positions form a ring of five, -1 and 0 to 3, so five steps visit them all. If only
      // heroes 0 and 2 can equip the item, a step up from 0 passes over 1 and stops at 2.
      for (int k = 0; k < 5; ++k) {
        p += step;
        if (p > 3) p = -1;
        if (p < -1) p = 3;
        if (p == -1 || can[p]) break;
      }
      state.preview_hero = p;
    }
    if (mouse_menus_setting()) {
      MouseInfo* mouse = readmousestate();
      const XYPair at = menu_mouse_pos();
      Slice* panel = state.root ? LookupSlice(kBuyPanel, state.root) : nullptr;
      if (mouse && panel && (mouse->release & 1) && mouse->drag_dist <= 9 &&
          SliceCollidePoint(panel, at.x, at.y)) {
        // A click on the panel first clears the choice, and the box of a hero who can equip the
        // item then sets it. buystuff_update_info turns a cleared choice into the first able hero.
        state.preview_hero = -1;
        for (int i = 0; i < 4; ++i)
          if (can[i] && state.hero_boxes[i] && SliceCollidePoint(state.hero_boxes[i], at.x, at.y))
            state.preview_hero = i;
      }
    }
  }
  return state.preview_hero != before;
}

// Builds the tree once and stores the slices that later steps change. The state's root owns them
// all, and buystuff deletes it at the end. The boxes for a hero's picture and portrait start
// hidden and are shown only for heroes.
void buystuff_make_slices(BuyStuffState& state) {
  state.root = NewSliceByType(slSpecial);
  state.root->Fill = 1;
  Slice* panel = NewSliceByType(slContainer, state.root, kBuyPanel);
  panel->AlignHoriz = panel->AnchorHoriz = alignRight;
  panel->Width = 168;
  panel->Height = 176;
  panel->PaddingTop = 25;
  Slice* gold_box = new_rect(panel, 3);
  gold_box->AlignHoriz = gold_box->AnchorHoriz = alignCenter;
  gold_box->Width = 168;
  gold_box->Height = 19;
  // Lifts the box into the 25 pixels of padding kept free for it. It starts 4 below the panel's
  // top and, being 19 high, ends at 23, just above the inner box.
  gold_box->Y = 4 - 25;
  state.gold_text = new_text(gold_box, "You have ??? Gold", -17);
  Slice* inner = new_rect(panel, 0);
  inner->Fill = 1;
  inner->PaddingTop = inner->PaddingLeft = inner->PaddingRight = inner->PaddingBottom = 4;
  // The inner box fills the panel's padded area; the rows inside it are as
  // wide as the box less its own padding of 4 on either side.
  const int inner_w = panel->Width, inner_h = panel->Height - panel->PaddingTop;
  state.hero_row = NewSliceByType(slContainer, inner);
  state.hero_row->AlignVert = state.hero_row->AnchorVert = alignBottom;
  state.hero_row->Height = 44;
  state.hero_row->Width = inner_w - 8;
  // The row is 160 wide, so a quarter is 40 and the boxes start at 4, 44, 84 and 124.
  const int quarter = static_cast<int>(std::nearbyint(state.hero_row->Width / 4.0));
  for (int i = 0; i < 4; ++i) {
    Slice* b = new_rect(state.hero_row, 0);
    b->Width = 38;
    b->Height = 44;
    b->X = static_cast<int32_t>(std::nearbyint((quarter - 32) / 2.0 + i * quarter));
    ChangeRectangleSlice(b, -2, -999, -999, -1, -1);
    state.hero_boxes[i] = b;
    Slice* sp = NewSliceByType(slSprite, b);
    sp->AlignHoriz = sp->AnchorHoriz = alignCenter;
    sp->AlignVert = sp->AnchorVert = alignMiddle;
    ChangeSpriteSlice(sp, 0);
    state.hero_sprites[i] = sp;
  }
  state.pointer_text = NewSliceByType(slText, state.hero_row);
  ChangeTextSlice(state.pointer_text, "\x18", -5);
  // Anchored by its middle, so buystuff_update_info can set X straight to the centre of a hero's
  // box.
  state.pointer_text->AnchorHoriz = alignCenter;
  state.pointer_text->AnchorVert = alignBottom;
  state.pointer_text->Visible = 0;
  state.info_sl = NewSliceByType(slContainer, inner);
  state.info_sl->Width = inner_w - 8;
  // What the hero row leaves free: 151 - 44 - 8 = 99.
  state.info_sl->Height = inner_h - 44 - 8;
  state.ware_box = new_rect(panel, 3);
  state.ware_box->AlignVert = state.ware_box->AnchorVert = alignBottom;
  state.ware_box->X = 30;
  state.ware_box->Y = -20;
  state.ware_box->Width = 38;
  state.ware_box->Height = 44;
  state.ware_box->Visible = 0;
  state.ware_sprite = NewSliceByType(slSprite, state.ware_box);
  state.ware_sprite->AlignHoriz = state.ware_sprite->AnchorHoriz = alignCenter;
  state.ware_sprite->AlignVert = state.ware_sprite->AnchorVert = alignMiddle;
  ChangeSpriteSlice(state.ware_sprite, 0);
  state.portrait_box = new_rect(panel, 3);
  state.portrait_box->AlignHoriz = state.portrait_box->AnchorHoriz = alignRight;
  state.portrait_box->AlignVert = state.portrait_box->AnchorVert = alignBottom;
  state.portrait_box->X = -20;
  state.portrait_box->Y = -20;
  state.portrait_box->Width = state.portrait_box->Height = 54;
  state.portrait_box->Visible = 0;
  state.portrait_sprite = NewSliceByType(slSprite, state.portrait_box);
  state.portrait_sprite->AlignHoriz = state.portrait_sprite->AnchorHoriz = alignCenter;
  state.portrait_sprite->AlignVert = state.portrait_sprite->AnchorVert = alignMiddle;
  ChangeSpriteSlice(state.portrait_sprite, 8);
  // Hangs from the root and not the panel, because a long price line may grow to the width of the
  // screen.
  state.price_box = new_rect(state.root, 0);
  state.price_box->AlignHoriz = state.price_box->AnchorHoriz = alignCenter;
  state.price_box->AlignVert = state.price_box->AnchorVert = alignBottom;
  state.price_box->Y = -3;
  state.price_box->Height = 16;
  state.price_box->PaddingLeft = state.price_box->PaddingRight = 8;
  state.price_text = new_text(state.price_box, "Price goes here", -14);
  state.price_text->FillMode = sliceFillHoriz;
  // Takes the same place at the bottom of the screen as the price line.
  state.message_box = new_rect(state.root, 2);
  state.message_box->AlignHoriz = state.message_box->AnchorHoriz = alignCenter;
  state.message_box->AlignVert = state.message_box->AnchorVert = alignBottom;
  state.message_box->Y = -3;
  state.message_box->Height = 16;
  state.message_box->Visible = 0;
  state.message_text = new_text(state.message_box, "", -14);
}

// Used when the list has no rows. The price box is borrowed for the notice and moved to the middle
// of the screen.
void buystuff_nothing_for_sale(BuyStuffState& state) {
  if (state.gold_text) ChangeTextSlice(state.gold_text, money_line());
  init_info_menu(state);
  if (state.hero_row) state.hero_row->Visible = 0;
  if (state.ware_box) state.ware_box->Visible = 0;
  if (state.price_box && state.price_text) {
    // An earlier long price may have left the text wrapped and the box tall, so both are reset
    // before the notice is measured.
    state.price_text->Fill = 0;
    ChangeTextSlice(state.price_text, text_slice_keep_text, -999, -2, 0);
    state.price_box->Height = 16;
    set_text_width_box(state.price_box, state.price_text, gstr(309, "The shop is empty", 30));
    state.price_box->Visible = 1;
    state.price_box->AlignVert = state.price_box->AnchorVert = alignMiddle;
    state.price_box->Y = 0;
  }
  finish_info(state);
}

// Rewrites the panel and price line for one ware. It has to run again after each change of
// selection, preview hero or money. state.current_slot must already belong to this ware, as the
// stock lookup falls back on it.
void buystuff_update_info(BuyStuffState& state, Node* ware) {
  if (state.gold_text) ChangeTextSlice(state.gold_text, money_line());
  init_info_menu(state);
  if (!ware) return;
  const bool hero = NodeName(ware) == "hero";
  const int32_t id = static_cast<int32_t>(GetInteger(ware));
  const std::string label = hero ? gstr(87, "Joins for", 20) : gstr(85, "Trade for", 20);
  if (hero) {
    HeroDef def;
    loadherodata(def, id);
    add_info_line(state, getheroname(id, true), 0, true);
    const int32_t level = hire_level(ware);
    // The first stat on the hero's level curve, to which the bonus of the default weapon is added
    // below.
    int32_t hp = atlevel_curve(level, def.stats_at_zero[0], def.stats_at_max[0]);
    // The definition holds the default weapon's item id (the party slot
    // keeps it plus one).
    if (def.default_weapon >= 0 && def.default_weapon <= gen[82]) {
      ItemDef weapon;
      loaditemdata(weapon, def.default_weapon);
      hp += weapon.stat_bonuses.sta[0];
    }
    std::vector<std::string> names;
    getstatnames(names);
    add_info_line(state, std::to_string(hp) + " " + (names.empty() ? std::string() : names[0]), 0, true);
    if (state.hero_row) state.hero_row->Visible = 0;
    if (state.ware_box) {
      state.ware_box->Visible = 1;
      if (state.ware_sprite) ChangeSpriteSlice(state.ware_sprite, 0, def.battle_pic, def.battle_pal);
    }
    if (state.portrait_box) {
      // A negative picture number means the hero has no portrait.
      state.portrait_box->Visible = def.portrait_pic >= 0;
      if (def.portrait_pic >= 0 && state.portrait_sprite)
        ChangeSpriteSlice(state.portrait_sprite, 8, def.portrait_pic, def.portrait_pal);
    }
  } else {
    add_info_line(state, readitemname(id));
    // Characters per line at 8 pixels each, 20 for the slice as built. The lower limit of 1 keeps
    // the wrap width positive if the slice was made very narrow.
    const int width = std::max(1, static_cast<int>(std::nearbyint((state.info_sl ? state.info_sl->Width : 152) / 8.0)));
    std::vector<std::string> lines;
    split(wordwrap(readitemdescription(id), width, "\n"), lines, "\n");
    for (const std::string& line : lines)
      if (!line.empty()) add_info_line(state, line, -55);
    if (state.ware_box) state.ware_box->Visible = 0;
    if (state.portrait_box) state.portrait_box->Visible = 0;
    ItemDef def;
    loaditemdata(def, id);
    const bool equippable = std::any_of(def.eqslots.begin(), def.eqslots.end(), [](bool b) { return b; });
    if (!equippable) {
      if (state.hero_row) state.hero_row->Visible = 0;
    } else {
      if (state.hero_row) state.hero_row->Visible = 1;
      const std::string equip = gstr(99, "Equip:", 10);
      if (def.eqslots[0]) add_info_line(state, equip + " " + gstr(38, "Weapon", 10));
      // The four slots after the weapon take their names from strings 25 to 28.
      for (int k = 1; k < 5; ++k)
        if (def.eqslots[k]) add_info_line(state, equip + " " + readglobalstring(24 + k, "Armor" + std::to_string(k), 10));
      bool anyone = false;
      std::array<bool, 4> can{};
      for (int i = 0; i < 4; ++i) {
        can[i] = gam.hero[i].id >= 0 && item_read_equipbit(def, gam.hero[i].id);
        anyone = anyone || can[i];
        // This mark is read by the loop in buystuff, which animates only the heroes who can equip
        // the item.
        if (state.hero_sprites[i]) set_slice_extra(state.hero_sprites[i], 0, can[i] ? -1 : 0);
        if (state.hero_boxes[i]) ChangeRectangleSlice(state.hero_boxes[i], can[i] ? 3 : 0, -999, -999, -1, -1);
      }
      // The choice is kept from ware to ware while it still fits. Otherwise the first hero who can
      // equip this item takes over, and -1 remains only when nobody can.
      if (state.preview_hero < 0 || state.preview_hero > 3 || !can[state.preview_hero]) {
        state.preview_hero = -1;
        for (int i = 0; i < 4; ++i)
          if (can[i]) {
            state.preview_hero = i;
            break;
          }
      }
      int32_t compared = -1;
      ItemDef worn;
      if (state.preview_hero >= 0) {
        compared = equipped_in_same_slot(id, state.preview_hero);
        if (compared >= 0) loaditemdata(worn, compared);
      }
      std::vector<std::string> names;
      getstatnames(names);
      for (int st = 0; st < 12; ++st) {
        // With nothing worn, the item's own bonus is shown. A bonus of 5 against a worn 8 gives
        // -3, and equal values add no line.
        const int32_t diff = def.stat_bonuses.sta[st] - (compared >= 0 ? worn.stat_bonuses.sta[st] : 0);
        const std::string name = st < static_cast<int>(names.size()) ? names[st] : "";
        if (diff < 0) add_info_line(state, std::to_string(diff) + " " + name, -57);
        else if (diff > 0) add_info_line(state, "+" + std::to_string(diff) + " " + name, -56);
      }
      // Hidden anew for each item, since the pointer appears only when there is a worn item to
      // compare with.
      if (state.pointer_text) state.pointer_text->Visible = 0;
      if (!anyone) {
        add_info_line(state, gstr(337, "No heroes can equip", 30));
      } else if (state.preview_hero < 0) {
        add_info_line(state, gstr(334, "< preview hero >", 30));
      } else if (compared >= 0) {
        std::string vs = gstr(340, "Vs equipped $I", 30);
        replace_substring(vs, "$I", readitemname(compared), -1, false);
        add_info_line(state, vs);
        if (state.pointer_text && state.hero_boxes[state.preview_hero]) {
          state.pointer_text->Visible = 1;
          state.pointer_text->X = state.hero_boxes[state.preview_hero]->X + state.hero_boxes[state.preview_hero]->Width / 2;
        }
      }
    }
  }
  const int32_t index = static_cast<int32_t>(child_int(ware, "stockidx", state.current_slot));
  if (int32_t* stock = shop_stock_value(state.shop, index); stock && *stock > 1)
    add_info_line(state, std::to_string(*stock - 1) + " " + gstr(97, "in stock", 20));
  if (!hero && count_item(id) > 0)
    add_info_line(state, gstr(324, "You own", 20) + " " + std::to_string(count_item(id)));
  if (!hero && count_equipped_item(id) > 0)
    add_info_line(state, gstr(326, "Equipped", 20) + " " + std::to_string(count_equipped_item(id)));
  if (Node* deal = deal_node(ware); deal && state.price_box) {
    const int64_t price = child_int(deal, "price");
    std::string line = price != 0 ? price_string(price) : "";
    for (Node* t = FirstChild(deal, "trade"); t; t = NextSibling(t, "trade")) {
      // The label opens the line only when there is no price. Two Herbs with 5 in hand read "Trade
      // for Herb", the count 2, then "(have 5)"; after a price, a comma joins them instead. A
      // count of 1 is not written out.
      line += line.empty() ? label + " " : ", ";
      const int32_t item = static_cast<int32_t>(GetInteger(t));
      line += readitemname(item);
      const int64_t count = child_int(t, "count");
      if (count > 1) line += std::string("\x01") + std::to_string(count);
      std::string have = gstr(328, " (have $N)", 20);
      replace_substring(have, "$N", std::to_string(count_item(item)), -1, false);
      line += have;
    }
    // A deal that asks for neither money nor items shows no price box.
    if (line.empty()) state.price_box->Visible = 0;
    else set_price_line(state, line);
  }
  finish_info(state);
}

// Rebuilds the rows from the loaded wares, then refreshes the heroes' sprites and the info lines.
// It runs at the start, after each purchase and after the slice editor, since any of these can
// change what is listed or affordable.
void buystuff_refresh_menu(BuyStuffState& state, MenuDef& list, MenuState& list_state) {
  clear_menudef(list);
  // Top left 155 pixels left of and 96 above the page centre: the menu is
  // aligned to the centre and anchored at its own top-left corner.
  list.offset = {-155, -96};
  list.anchor_horiz = list.anchor_vert = 0;
  list.align_horiz = list.align_vert = 1;
  list.text_align = 0;
  list.border = -2;
  list.min_chars = list.max_chars = 16;
  list.max_rows = 16;
  list.highlight_selection = -1;
  list_state.select_by_mouse_release = -1;
  const char* wanted = state.mode == 0 ? "item" : "hero";
  for (Node* slot = FirstChild(state.stuff_root); slot; slot = NextSibling(slot)) {
    if (NodeName(slot) != "stuff_slot") {
      debug(std::string(__FILE__) + ":" + std::to_string(__LINE__) +
            ", in buystuff_refresh_menu: unexpected node stuff_list:/" + NodeName(slot));
      continue;
    }
    Node* ware = GetChildByName(slot, wanted);
    // A ware that may not be shown gets no row at all, while one that cannot be bought now stays
    // listed but disabled.
    if (!ware || !buystuff_can_show(slot, state.shop)) continue;
    std::string caption = GetChildString(ware, "name", "");
    const int32_t id = static_cast<int32_t>(GetInteger(ware));
    if (caption.empty()) caption = state.mode == 0 ? readitemname(id) : getheroname(id, true);
    // The row carries the slot number as its subtype and the ware's node as its data; both are
    // read back when the cursor lands on it.
    const int index = append_menudef_item(list, caption, state.mode == 0 ? 5 : 6,
                                          static_cast<int32_t>(GetInteger(slot)),
                                          reinterpret_cast<intptr_t>(ware));
    list.items[index]->disabled = buystuff_can_buy(ware, state, false) ? 0 : -1;
  }
  for (int i = 0; i < 4; ++i) {
    if (!state.hero_sprites[i]) continue;
    // Hiring changes the party, so the sprites are matched to the party slots again here.
    state.hero_sprites[i]->Visible = gam.hero[i].id >= 0;
    if (gam.hero[i].id >= 0) ChangeSpriteSlice(state.hero_sprites[i], 0, gam.hero[i].battle_pic, gam.hero[i].battle_pal);
  }
  if (state.price_box && state.price_text)
    state.price_box->Width = textwidth(GetTextSliceData(state.price_text)->s) + 16;
  setup_menustate_for_menudef(list_state, list);
  if (!list.items.empty()) {
    // The list may have become shorter than the cursor position, so the index is limited to the
    // rows that exist.
    MenuDefItem* item = list.items[std::clamp<int>(list_state.pt, 0, static_cast<int>(list.items.size()) - 1)];
    state.current_ware = reinterpret_cast<Node*>(item->data);
    state.current_slot = item->subtype;
    buystuff_update_info(state, state.current_ware);
  } else {
    state.current_ware = nullptr;
    buystuff_nothing_for_sale(state);
  }
}

// Blocks until the screen is closed. Mode 0 sells items and any other mode hires heroes. The
// document, the slices and the saved page are created here and released at the end.
void buystuff(int32_t shop, int32_t mode) {
  BuyStuffState state;
  state.shop = shop;
  state.mode = mode;
  Doc* doc = CreateDocument();
  state.stuff_root = createnode(doc, "stuff_list");
  setrootnode(doc, state.stuff_root);
  load_shop_stuff(shop, state.stuff_root);
  // Keeps the picture behind the screen, which is copied back each tick before drawing. A negative
  // page number means there is no copy to restore or free.
  const int32_t holdpage = duplicate_page(vpage);
  // Drawn on the whole screen, also when the shop menu (on the view) opens it.
  const MouseView mouse_view(XYPair{});
  buystuff_make_slices(state);
  MenuDef list;
  MenuState list_state;
  buystuff_refresh_menu(state, list, list_state);
  // A shop with nothing to show plays the closing sound and skips the loop entirely.
  if (list.items.empty()) {
    menu_sound(gen[174]);
  } else {
    if (io_show_virtual_gamepad) io_show_virtual_gamepad();
    menu_sound(gen[173]);
  }
  bool done = list.items.empty();
  bool refresh = false;
  while (!done) {
    party_screen_tick_start();
    state.anim_toggle ^= 1;
    // The toggle lets the frame advance only every second tick.
    if (state.anim_toggle) state.anim_frame = (state.anim_frame + 1) % 16;
    const BuyMouse click = buy_screen_mouse(state, list_state);
    if (click == BuyMouse::leave) {
      menu_sound(gen[174]);
      break;
    }
    usekey_cursor_sound(-2, -3);
    if (handle_menu_cursor(list_state, list, -2, -3) && !list.items.empty()) {
      MenuDefItem* item = list.items[std::clamp<int>(list_state.pt, 0, static_cast<int>(list.items.size()) - 1)];
      state.current_ware = reinterpret_cast<Node*>(item->data);
      state.current_slot = item->subtype;
      buystuff_update_info(state, state.current_ware);
    }
    if (!list.items.empty() && buystuff_choose_preview_hero(state, state.current_ware)) {
      menu_sound(gen[175]);
      buystuff_update_info(state, state.current_ware);
    }
    if (state.message_ticks > 0 && --state.message_ticks == 0 && state.message_box)
      state.message_box->Visible = 0;
    if (game_cancel_key()) {
      menu_sound(gen[174]);
      break;
    }
    if (keyval(kF8) > 1) {
      edit_buy_screen_slices(state);
      refresh = true;
    }
    // buystuff_can_buy stands last because with show on it makes a sound and puts up a message,
    // which should happen only when the player tries to buy.
    if ((game_use_key() || click == BuyMouse::choose) && !list.items.empty() &&
        buystuff_can_buy(state.current_ware, state, true)) {
      buystuff_do_purchase(state, state.current_ware, state.current_slot);
      refresh = true;
    }
    // The rebuild waits until the purchase is over, because it clears the rows that the current
    // selection came from.
    if (refresh) {
      buystuff_refresh_menu(state, list, list_state);
      refresh = false;
    }
    // When the last ware is gone, the screen stays open until the purchase message has run out.
    if (list.items.empty() && state.message_ticks <= 0) break;
    // Heroes without the mark stand still on frame 0.
    for (int i = 0; i < 4; ++i)
      if (state.hero_sprites[i])
        ChangeSpriteSlice(state.hero_sprites[i], -2, -1, -2,
                          get_slice_extra(state.hero_sprites[i], 0) ? buystuff_frames[state.anim_frame] : 0);
    if (state.ware_sprite) ChangeSpriteSlice(state.ware_sprite, -2, -1, -2, buystuff_frames[state.anim_frame]);
    if (holdpage >= 0) copy_between_pages(holdpage, vpage);
    draw_menu(list, list_state, vpage);
    DrawSlice(state.root, vpage);
    // Drawn after the slices, because these lines have no box of their own and lie on top of the
    // panel.
    draw_menu(state.info_menu, state.info_state, vpage);
    party_screen_tick_end(vpage);
  }
  if (holdpage >= 0) free_page(holdpage);
  DeleteSlice(&state.root, 0);
  // Freed only after the loop, as the list rows and state.current_ware point into it.
  FreeDocument(doc);
}
