// The battle screen's UI layer: hero info boxes with their meters and status
// indicators, the caption line, the turn cursor, the menu area and the two
// aiming layers. The default layer is built once per battle; each tick
// update_battle_ui finds its parts again by lookup code (a game may restyle
// or replace any of them) and fills them from the battle state.
#pragma once
#include <string>

#include "battle/battle_setup.h"   // BattleHeroDefs
#include "battle/battle_state.h"

struct Slice;

// The default UI layer under root.
void create_battle_ui(Slice* root);
// Its builders, each appending its part to the UI layer.
void create_ready_info_area(Slice* ui);
void create_hero_info_area(Slice* ui);
void create_caption_area(Slice* ui);
void create_turn_overlay(Slice* ui);
void create_hover_layer(Slice* ui);
void create_targetting_layer(Slice* ui);

// One info box (or the turn overlay, an aiming box) filled from slot.
void fill_hero_info(Slice* box, BattleState& bat, BattleSlots& bslot, int slot);
void fill_hero_info_if(Slice* box, BattleState& bat, BattleSlots& bslot, int slot);
void fill_targetting_box(Slice* layer, BattleState& bat, BattleSlots& bslot, int slot);
void fill_hover_box(Slice* layer, BattleState& bat, BattleSlots& bslot, int slot);
// Moves the displayed meter toward value / maximum x scale.
void ease_meter(double& meter, double scale, int32_t value, int32_t maximum);
void set_status_indicator(Slice* area, int32_t code, bool active, const std::string& glyph, int32_t order);
// Every Select with the toggle-bounce code under slice shows its next child.
void bounce_toggles(Slice* slice);

// Insert codes of the hero boxes (arg1: the BattleSlot) and of the caption
// (arg1: the BattleState).
void expand_battle_hero_insert_codes(const std::string& code, std::string& replacement, void* arg1, void* arg2,
                                     void* arg3);
void expand_battle_caption_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                        void* arg2, void* arg3);

// timer_seconds() of the last report of missing UI slices; reports come at
// most once every 600 seconds.
extern double battle_ui_last_report;
constexpr double kBattleUIReportSeconds = 600;
