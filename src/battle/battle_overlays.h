// The read-outs drawn over the battle screen after everything else: the text
// of a script timer that runs in battle, then the author's stat overlay
// (debug view 1) or attack-queue display (debug view 2).
#pragma once
#include <string>

#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/formation_records.h"

void draw_battle_timer(int page);
void draw_battle_stat_overlay(BattleState& bat, BattleSlots& bslot, const Formation* form, int page);
void draw_attack_queue(BattleSlots& bslot, int page);
// Slot i's row of the stat overlay.
std::string stat_overlay_row(const BattleState& bat, const BattleSlots& bslot, const Formation* form, int i);
// One row of the queue display: "-" for a free entry.
std::string attack_queue_row(const AttackQueueEntry& e, const BattleSlots& bslot);

// The formation of the battle being fought (set by battle_fight).
extern const Formation* battle_ui_formation;
