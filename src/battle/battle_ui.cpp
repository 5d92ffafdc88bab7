// Filling the battle UI layer from the battle state, once per tick.
#include "battle/battle_ui.h"

#include <algorithm>
#include <cmath>

#include "battle/attack_queue.h"
#include "battle/later_steps.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/timers.h"
#include "game/game_state.h"
#include "menus/hero_stat_options.h"
#include "menus/slice_insert_codes.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_motion.h"
#include "slices/slice_search.h"
#include "slices/types/class_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/text_slice.h"

// Once a tick, update_battle_ui searches the UI layer for its parts by lookup code and fills them
// from the battle state; a part that is absent is skipped and its name gathered for one report.
// fill_hero_info does the work for a single combatant and is shared by the info boxes, the turn
// overlay and both aiming layers. The displayed meter values live in the BattleSlot and the
// toggles in the slices, so both carry over between ticks. The report time starts hugely negative,
// which lets the first report through at once.
double battle_ui_last_report = -1e300;

namespace {

constexpr int kGenPoisonGlyph = 61, kGenStunGlyph = 62, kGenMuteGlyph = 64, kGenRegenGlyph = 202;
constexpr int kPrefHideReadyMeter = 6, kPrefHideHPMeter = 7, kPrefNoHeroCursor = 14, kPrefShowMPMeter = 49,
              kPrefHideMenuWhileAiming = 60;
// The template is itself a child of its layer, so twelve usable boxes need a count of 13.
constexpr int kTargetBoxes = 13;   // one per combatant slot 0-11, and the template

// The next search starts from the slice just handled, so fn may change that slice but must not
// delete it.
template <class F>
void each_slice(int32_t code, Slice* root, F fn) {
  if (!root) return;
  for (Slice* s = LookupSlice(code, root); s; s = LookupSlice(code, root, -1, s)) fn(s);
}

// Enemy stats are never hidden. The loaded hero definitions are used when there are any; otherwise
// the party's hero id decides, and an empty place, with a negative id, hides nothing.
bool stat_hidden(const BattleState& bat, int slot, int stat) {
  if (!is_hero_slot(slot)) return false;
  if (bat.herodefs) return hero_stat_hidden((*bat.herodefs)[size_t(slot)], stat);
  const int32_t id = gam.hero[size_t(slot)].id;
  return id >= 0 && hero_id_stat_hidden(id, stat);
}

void fill_panel(Slice* meter, int32_t panel_code, double fraction) {
  Slice* panel = LookupSlice(panel_code, meter, slPanel);
  if (panel) ChangePanelSlice(panel, -2, -1, -1, std::clamp(fraction, 0.0, 1.0));
}

// An HP or MP meter: eased toward the value, flashing while overfull.
void fill_stat_meter(Slice* meter, BattleState& bat, double& shown, int32_t value, int32_t maximum, int32_t code,
                     int32_t flash_code, int32_t panel_code) {
  // ease_meter stops exactly on its target, which is what makes the comparison with 100 below
  // dependable. With 150 of 100 HP the target is clamped to 100, so the flashing starts only once
  // the bar has filled.
  ease_meter(shown, 100, value, maximum);
  const bool overfull = shown == 100 && value > maximum && bat.menu_mode == 0 && bat.flash == 1;
  // Both colours are passed as ones to replace, because the last tick may have left either of them
  // in the tree.
  RecolorSliceTree(meter, overfull ? flash_code : code, code, flash_code);
  fill_panel(meter, panel_code, shown / 100);
}

// Clones of the template until parent has count children. A template that a
// game put deeper down would never fill its parent: it is left alone.
void grow_clones(Slice* parent, int32_t template_code, int32_t clone_code, int count) {
  Slice* templ = LookupSlice(template_code, parent);
  if (!templ || templ->Parent != parent) return;
  // The template counts toward count, and a parent that already has enough children gains none, so
  // calling this every tick is harmless.
  while (parent->NumChildren < count) {
    Slice* copy = clonetemplate(templ);
    if (!copy) return;
    // With a code of its own, the copy is not taken for the template in a later search.
    copy->Lookup = clone_code;
  }
}

void place_like(Slice* box, const Slice* container) {
  box->X = container->X;
  box->Y = container->Y;
  box->Width = container->Width;
  box->Height = container->Height;
}

// Callers index bslot with hero_turn after this test, so it checks both ends of the range.
bool menu_open(const BattleState& bat) { return bat.hero_turn >= 0 && bat.hero_turn < kCombatants; }

void show_turn_overlay(Slice* overlay, BattleState& bat, BattleSlots& bslot) {
  const BattleSlot* owner = menu_open(bat) ? &bslot[size_t(bat.hero_turn)] : nullptr;
  if (!owner || !owner->container || bat.targ.mode > 0 || preference_bit(kPrefNoHeroCursor)) {
    overlay->Visible = 0;
    // A hidden overlay also loses its size and is not filled; place_like restores the size when a
    // menu opens again.
    overlay->X = overlay->Y = overlay->Width = overlay->Height = 0;
  } else {
    overlay->Visible = 1;
    place_like(overlay, owner->container);
    fill_hero_info(overlay, bat, bslot, bat.hero_turn);
  }
  bounce_toggles(overlay);
}

void show_menu_area(Slice* area, BattleState& bat, BattleSlots& bslot) {
  // The cast below is meaningful only for a slice of this type with data, so both are tested
  // first. The dynamic_cast then turns away class slices that are not menus.
  if (area->SliceType != slSpecial || !area->SliceData) return;
  auto* menu = dynamic_cast<MenuDefSlice*>(static_cast<ClassSlice*>(area->SliceData));
  if (!menu) return;
  const bool shown = bat.vic.state == 0 && menu_open(bat) &&
                     (!preference_bit(kPrefHideMenuWhileAiming) || bat.targ.mode == 0);
  if (!shown) {
    // The slice only borrows pointers into the hero's slot. Clearing them detaches the last hero's
    // menu when the turn ends, victory begins or aiming hides it.
    menu->menu = nullptr;
    menu->state = nullptr;
    return;
  }
  BattleSlot& owner = bslot[size_t(bat.hero_turn)];
  owner.battle_menu_state.active = bat.menu_mode == 0 ? -1 : 0;
  menu->menu = &owner.battle_menu;
  menu->state = &owner.battle_menu_state;
}

void report_missing(const std::string& errors) {
  // An empty report leaves the clock alone. One clock serves all messages, so a different missing
  // part also waits until the interval has passed.
  if (errors.empty()) return;
  const double now = timer_seconds();
  if (now - battle_ui_last_report < kBattleUIReportSeconds) return;
  battle_ui_last_report = now;
  debug(errors);
}

}  // namespace

void ease_meter(double& meter, double scale, int32_t value, int32_t maximum) {
  // A maximum of zero or less is treated as 1, which avoids dividing by zero, and the clamp keeps
  // the target between 0 and scale.
  const double target = std::clamp(double(value) / std::max(1, maximum), 0.0, 1.0) * scale;
  // Each call moves a fifteenth of the distance plus 1: from 80 toward 50 the step is 30 / 15 + 1
  // = 3, giving 77. The extra 1 makes the meter arrive instead of creeping ever closer, and min
  // and max stop it from overshooting.
  if (meter < target) meter = std::min(target, meter + (target - meter) / 15 + 1);
  else if (meter > target) meter = std::max(target, meter - (meter - target) / 15 - 1);
}

void set_status_indicator(Slice* area, int32_t code, bool active, const std::string& glyph, int32_t order) {
  if (!area) return;
  Slice* mark = LookupSlice(code, area);
  // An empty or blank glyph counts as inactive, so a mark already shown for that code is removed.
  // At most one mark per code is created here, and later calls reuse it.
  if (active && !glyph.empty() && glyph != " ") {
    if (!mark) {
      TextSliceData dat;
      dat.outline = -1;
      mark = NewTextSlice(area, dat);
      mark->Lookup = code;
    }
    ChangeTextSlice(mark, glyph);
    mark->Sort = order;
  } else if (mark) {
    DeleteSlice(&mark, 0);
  }
  if (area->SliceType == slGrid) {
    // Marks appear in the order of their Sort values, not in the order in which the states began.
    area->AutoSort = sliceAutoSortCustom;
    // One column per mark, with at least one column even when no marks are left. Two active states
    // give 2 columns and a width of 16; none gives a width of 0.
    ChangeGridSlice(area, 1, std::max(1, area->NumChildren));
    area->Width = 8 * area->NumChildren;
    area->Height = 8;
  }
}

void bounce_toggles(Slice* slice) {
  each_slice(SL_BATTLE_TOGGLE_BOUNCE, slice, [](Slice* s) {
    // A Select with fewer than two children has nothing to alternate with.
    if (s->SliceType == slSelect && s->NumChildren > 1) SelectSliceNext(s, true);
  });
}

// Any part that box lacks is skipped, so the same code fills a full info box or an aiming box
// holding just a name.
void fill_hero_info(Slice* box, BattleState& bat, BattleSlots& bslot, int slot) {
  if (!box || slot < 0 || slot >= kCombatants) return;
  BattleSlot& s = bslot[size_t(slot)];
  each_slice(SL_BATTLE_READY_METER, box, [&](Slice* meter) {
    meter->Visible = preference_bit(kPrefHideReadyMeter) ? 0 : 1;
    int32_t colour = s.ready ? -11 : -10;
    // The ready meter runs to 1000, so 250 fills a quarter of the bar.
    double fraction = s.ready_meter / 1000.0;
    // While an attack is pending, chosen or being carried out, the bar is shown full but in the
    // colour of a hero who is not ready.
    if (has_pending_attack(bat, slot) || s.attack > 0 || (bat.atk.id >= 0 && bat.acting == slot)) {
      fraction = 1.0;
      colour = -10;
    }
    fill_panel(meter, SL_BATTLE_READY_METER_PANEL, fraction);
    RecolorSliceTree(meter, colour, -10, -11);
  });
  each_slice(SL_BATTLE_HP_METER, box, [&](Slice* meter) {
    meter->Visible = stat_hidden(bat, slot, statHP) || preference_bit(kPrefHideHPMeter) ? 0 : 1;
    fill_stat_meter(meter, bat, s.hp_meter, s.stat.cur[statHP], s.stat.max[statHP], -12, -13,
                    SL_BATTLE_HP_METER_PANEL);
  });
  each_slice(SL_BATTLE_MP_METER, box, [&](Slice* meter) {
    // The MP meter appears only when its preference is on, whereas the ready and HP meters appear
    // unless theirs is.
    meter->Visible = preference_bit(kPrefShowMPMeter) && !stat_hidden(bat, slot, statMP) ? 1 : 0;
    fill_stat_meter(meter, bat, s.mp_meter, s.stat.cur[statMP], s.stat.max[statMP], -53, -54,
                    SL_BATTLE_MP_METER_PANEL);
  });
  expand_slice_text_insert_codes(box, expand_battle_hero_insert_codes, &s);
  each_slice(SL_BATTLE_INDICATOR_AREA, box, [&](Slice* area) {
    auto glyph = [](int word) { return std::string(1, char(uint8_t(gen_word(word)))); };
    set_status_indicator(area, SL_BATTLE_REGEN_INDICATOR, register_active(s, statRegen), glyph(kGenRegenGlyph), 1);
    set_status_indicator(area, SL_BATTLE_MUTE_INDICATOR, register_active(s, statMute), glyph(kGenMuteGlyph), 2);
    set_status_indicator(area, SL_BATTLE_STUN_INDICATOR, register_active(s, statStun), glyph(kGenStunGlyph), 3);
    set_status_indicator(area, SL_BATTLE_POISON_INDICATOR, register_active(s, statPoison), glyph(kGenPoisonGlyph),
                         4);
  });
  // The hero whose menu is open alternates between -4 and -5 as flash goes from 0 to 1; the others
  // use -2. All three are listed for replacement, so the previous tick's colour does not matter.
  const int32_t text_code = bat.hero_turn == slot && bat.menu_mode == 0 ? -4 - bat.flash : -2;
  RecolorSliceTree(box, text_code, -2, -4, -5, SL_BATTLE_TEXT_SELECTED_PLAYER);
}

void fill_hero_info_if(Slice* box, BattleState& bat, BattleSlots& bslot, int slot) {
  if (box) fill_hero_info(box, bat, bslot, slot);
}

namespace {

// One aiming box of a layer: hidden unless shown, at its combatant's place.
Slice* aiming_box(Slice* layer, BattleSlots& bslot, int slot, int32_t cursor_code, bool shown) {
  Slice* box = SliceChildByIndex(layer, slot);
  if (!box) return nullptr;
  // Hiding comes first, so a slot without a container stays hidden; the null return then tells the
  // caller not to fill it.
  box->Visible = 0;
  const BattleSlot& s = bslot[size_t(slot)];
  if (!s.container) return nullptr;
  place_like(box, s.container);
  if (Slice* cursor = LookupSlice(cursor_code, box)) {
    cursor->X = s.cursor_x;
    cursor->Y = s.cursor_y;
  }
  box->Visible = shown ? 1 : 0;
  return box;
}

}  // namespace

void fill_targetting_box(Slice* layer, BattleState& bat, BattleSlots& bslot, int slot) {
  if (!layer || slot < 0 || slot >= kCombatants) return;
  // Both the selected targets and the one under the pointer are marked, so several boxes can show
  // at once.
  const bool shown = bat.targ.mode > 0 && (bat.targ.selected[size_t(slot)] != 0 || bat.targ.pointer == slot);
  fill_hero_info_if(aiming_box(layer, bslot, slot, SL_BATTLE_TARGETTING_CURSOR, shown), bat, bslot, slot);
}

void fill_hover_box(Slice* layer, BattleState& bat, BattleSlots& bslot, int slot) {
  if (!layer || slot < 0 || slot >= kCombatants) return;
  const bool shown = bat.targ.mode > 0 && bat.targ.hover == slot;
  Slice* box = aiming_box(layer, bslot, slot, SL_BATTLE_TARG_HOVER_CURSOR, shown);
  if (!box) return;
  fill_hero_info(box, bat, bslot, slot);
  // Child 1 marks a combatant that the targeting mask allows, child 0 one that it does not.
  if (Slice* select = LookupSlice(SL_BATTLE_TARG_HOVER_SELECT, box, slSelect))
    ChangeSelectSlice(select, bat.targ.mask[size_t(slot)] != 0 ? 1 : 0);
}

void update_battle_ui(BattleState& bat, BattleSlots& bslot) {
  std::string errors;
  Slice* ui = bat.root ? LookupSlice(SL_BATTLE_UI_LAYER, bat.root) : nullptr;
  if (!ui) {
    report_missing("SL_BATTLE_UI_LAYER not found\n");
    return;
  }
  bool found = false;
  each_slice(SL_BATTLE_HERO_INFO_AREA, ui, [&](Slice* area) {
    found = true;
    if (!LookupSlice(SL_BATTLE_HERO_INFO_TEMPLATE, area)) errors += "SL_BATTLE_HERO_INFO_TEMPLATE not found\n";
    // Four party places plus the template make five children.
    grow_clones(area, SL_BATTLE_HERO_INFO_TEMPLATE, SL_BATTLE_HERO_INFO_INSTANCE, 5);
    for (int i = 0; i < 4; ++i) {
      Slice* box = SliceChildByIndex(area, i);
      if (!box) continue;
      const bool hero = gam.hero[size_t(i)].id >= 0;
      // The box of an empty party place is hidden and left unfilled.
      box->Visible = hero ? 1 : 0;
      if (hero) fill_hero_info(box, bat, bslot, i);
    }
  });
  if (!found) errors += "SL_BATTLE_HERO_INFO_AREA not found\n";

  // The caption counts down once a tick however many areas show it.
  found = false;
  bool caption_shown = false;
  bool counted = false;
  each_slice(SL_BATTLE_CAPTION_AREA, ui, [&](Slice* area) {
    found = true;
    expand_slice_text_insert_codes(area, expand_battle_caption_insert_codes, &bat);
    if (!counted) {
      counted = true;
      // The delay uses up part of the caption's ticks. With 3 ticks and a delay of 1, the first
      // tick stays hidden, the next two show the caption and the fourth hides it.
      if (bat.caption_ticks > 0) {
        bat.caption_ticks -= 1;
        if (bat.caption_delay > 0) bat.caption_delay -= 1;
        else caption_shown = true;
      }
    }
    area->Visible = caption_shown ? 1 : 0;
  });
  if (!found) errors += "SL_BATTLE_CAPTION_AREA not found\n";

  found = false;
  each_slice(SL_BATTLE_PLAYER_TURN_OVERLAY, ui, [&](Slice* overlay) {
    found = true;
    show_turn_overlay(overlay, bat, bslot);
  });
  if (!found) errors += "SL_BATTLE_PLAYER_TURN_OVERLAY not found\n";

  found = false;
  each_slice(SL_BATTLE_MENU_AREA, ui, [&](Slice* area) {
    found = true;
    show_menu_area(area, bat, bslot);
  });
  if (!found) errors += "SL_BATTLE_MENU_AREA not found\n";

  found = false;
  each_slice(SL_BATTLE_TARG_HOVER_LAYER, ui, [&](Slice* layer) {
    found = true;
    grow_clones(layer, SL_BATTLE_TARG_HOVER_TEMPLATE, SL_BATTLE_TARG_HOVER_OVERLAY, kTargetBoxes);
    for (int i = 0; i < kCombatants; ++i) fill_hover_box(layer, bat, bslot, i);
  });
  if (!found) errors += "SL_BATTLE_TARG_HOVER_LAYER not found\n";

  found = false;
  each_slice(SL_BATTLE_TARGETTING_LAYER, ui, [&](Slice* layer) {
    found = true;
    grow_clones(layer, SL_BATTLE_TARGETTING_TEMPLATE, SL_BATTLE_TARGETTING_OVERLAY, kTargetBoxes);
    for (int i = 0; i < kCombatants; ++i) fill_targetting_box(layer, bat, bslot, i);
  });
  if (!found) errors += "SL_BATTLE_TARGETTING_LAYER not found\n";

  // The whole layer disappears as soon as the victory state leaves 0, whatever its parts were set
  // to above.
  ui->Visible = bat.vic.state == 0 ? 1 : 0;
  report_missing(errors);
}
