// The state of one battle: the battle record `bat` (BattleState) and the 25
// combatant slots `bslot` (BattleSlot): 0-3 heroes, 4-11 enemies (formation
// slot + 4), 12-23 attack-animation sprites, 24 the attacking hero's weapon.
// Only 0-11 take turns and count for targeting and the outcome. Both live
// for one call of battle_fight. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/needs_gamedata.h"   // EnemyDef
#include "core/needs_menus.h"      // MenuState
#include "core/xypair.h"
#include "gamedata/attack_records.h"
#include "gamedata/hero_defs.h"
#include "menus/menu_def.h"

struct Slice;

constexpr int kBattleSlots = 25;
constexpr int kCombatants = 12;
constexpr int kFoundItems = 17;
// Stat numbers of a combatant.
enum BattleStat {
  statHP = 0, statMP = 1, statAtk = 2, statAim = 3, statDef = 4, statDog = 5, statMagic = 6,
  statWill = 7, statSpeed = 8, statCounter = 9, statFocus = 10, statHits = 11,
  statPoison = 12, statRegen = 13, statStun = 14, statMute = 15
};

struct BattleStats {
  std::array<int32_t, 16> cur{};
  std::array<int32_t, 16> max{};
};

struct BattleSlot {
  std::string name;
  int32_t index = 0;
  Slice* container = nullptr;
  Slice* sprite = nullptr;
  int32_t base_x = 0, base_y = 0;
  bool turned = false;
  bool vis = false;
  bool airborne = false;
  bool mirror = false;
  BattleStats stat;
  std::array<float, 64> elementals{};
  int32_t lmp_level = 0;
  int32_t item_slot = 0;
  MenuDef battle_menu;
  MenuState battle_menu_state;
  bool manual = false;
  bool turncoat = false;
  bool defector = false;
  int32_t dissolve = 0;
  int32_t appear_tick = 0;
  bool fleeing = false;
  int32_t flinch = 0;
  bool attack_done = false;
  int32_t walk = 0;
  int32_t anim_cycle = 0, anim_cycle_pos = 0;
  int32_t death_type = 0, death_time = 0;
  int32_t appear_type = 0, appear_time = 0;
  int32_t death_sound = 0;
  int32_t damage_taken = 0, cure_taken = 0, damage_dealt = 0;
  int32_t cursor_x = 0, cursor_y = 0;
  std::string harm_text;
  int32_t harm_color = 0;
  int32_t harm_x = 0, harm_y = 0;
  int32_t harm_ticks = 0;
  std::array<int32_t, 4> hand_points{};
  int32_t turn_order = 0;
  bool no_turn = false;
  int32_t poison_acc = 0, regen_acc = 0;
  int32_t ready_meter = 0;
  bool ready = false;
  int32_t attack = 0;   // chosen attack + 1
  int32_t last_harmed_by = 0, last_cured_by = 0;
  std::array<bool, kCombatants> harmed_by{}, cured_by{};
  int32_t last_attacked_by = 0;
  std::array<bool, kCombatants> targeted{}, stored_targets{};
  bool stored_include_dead = false;
  // Enemy definition bits 54..65 in order (index = bit - 54).
  std::array<bool, 12> enemy_flags{};
  std::array<int32_t, 64> elemental_counters{};
  std::array<int32_t, 13> counters{};
  EnemyDef enemy;
  double hp_meter = 0, mp_meter = 0;
  bool bequesting = false;
  bool attacking = false;

  bool flag(int bit) const { return bit >= 54 && bit <= 65 && enemy_flags[size_t(bit - 54)]; }
  bool is_boss() const { return flag(56); }
  bool blocks_running() const { return flag(57); }
  bool die_without_boss() const { return flag(58); }
  bool flee_when_killed() const { return flag(59); }
  bool exempt_victory_a() const { return flag(61); }
  bool exempt_victory_b() const { return flag(62); }
  bool reward_if_alive() const { return flag(65); }
};

using BattleSlots = std::array<BattleSlot, kBattleSlots>;

struct BattleTurn {
  int32_t mode = 0;   // 0 active time, 1 turn-based
  bool choosing = false;
  int32_t number = 0;
  bool reverse = false;
};

struct HeroTargeting {
  int32_t mode = 0;
  int32_t pointer = 0;
  bool hit_dead = false;
  std::array<int32_t, kCombatants> mask{};
  std::array<int32_t, kCombatants> selected{};
  int32_t opt_spread = 0;   // 0 none, 1 possible but off, 2 spread over every valid target
  bool interactive = false;
  bool roulette = false;
  bool force_first = false;
  AttackData attack;
  int32_t hover = 0;
  bool drag_latch = false;
  bool menu_drag = false;
};

struct AttackInProgress {
  int32_t id = -1;
  int32_t finished = -1;
  bool counter_flag = false;
  std::array<bool, 64> elements{};
  bool costs_paid = false;
  bool summoned = false;
  int32_t phase = 0;   // 0 to be resolved, -1 animating
  int32_t hits = 0;    // hit sections of the list being played
  std::array<int32_t, kCombatants> targets{};
  int32_t blocking = 0;
  int32_t wait = 0;
};

struct FoundEntry {
  int32_t id = 0;
  int32_t num = 0;
};
struct RewardsState {
  int64_t gold = 0;   // summed wide; paid out within the money's range
  int32_t exp = 0;
  std::array<FoundEntry, kFoundItems> found{};
};

struct VictoryState {
  int32_t state = 0;
  bool showing = false;
  int32_t learn_who = 0, learn_list = 0, learn_slot = -1;
  std::string text;
  int32_t item_num = 0;
  std::string gold_caption, exp_caption, item_name_caption, plural_item_caption, exp_name,
      level_up_caption, levels_up_caption, learned_caption;
  int32_t ticks = 0;
};

// One entry of the open spell list: attack -1 for an empty slot.
struct BattleSpellEntry {
  std::string name, description, cost;
  int32_t attack = -1;
  bool enabled = false;
};
constexpr int kSpellListSlots = 24;
constexpr int kSpellCancelRow = 24;

struct BattleState {
  Slice* root = nullptr;
  Slice* scene = nullptr;
  Slice* layer = nullptr;
  BattleTurn turn;
  int32_t tick = 0;
  int32_t acting = 0;
  int32_t hero_turn = -1;
  int32_t enemy_turn = -1;
  int32_t next_hero = 0, next_enemy = 0;
  int32_t menu_mode = 0;
  int32_t outcome = 0;   // 0 fighting, 1 enemies gone, 2 heroes down
  HeroTargeting targ;
  AttackInProgress atk;
  int32_t spawn_slot = -1;
  int32_t spell_list_num = 0;
  int32_t spell_cursor = 0, spell_hover = 0;
  std::string caption;
  int32_t caption_ticks = 0, caption_delay = 0;
  std::array<std::array<int32_t, 11>, 4> frame_cycles{};
  Slice* backdrop = nullptr;
  int32_t backdrop_num = 0, backdrop_tick = 0;
  std::string level_mp_caption, cannot_run_caption, cancel_caption;
  int32_t run_hold = 0;
  int32_t running = 0;
  int32_t mouse_hold = 0;
  int32_t alert_ticks = 0;
  std::string alert;
  int32_t flash = 0;
  int32_t second_tick = 0;
  VictoryState vic;
  RewardsState rew;
  std::array<BattleSpellEntry, kSpellListSlots> spell_list;
  // The item list counted in inventory slots: pt is the item cursor, hover
  // the slot under the mouse, top the first slot shown.
  MenuState item_slot_state;
  int32_t item_drag_top = -1;
  std::string item_text;
  MenuState item_menu_state;
  RectType item_rect{20, 5, 292, 0};
  // Usable flag of each inventory slot, sixteen to a word.
  std::array<int32_t, 38> item_list{};
  PlankMenuState item_plank;
  int32_t menu_swap = 0;
  int32_t debug_view = 0;
  bool enemy_control = false;
  // The party's hero definitions while battle_fight runs.
  const std::array<HeroDef, 4>* herodefs = nullptr;

  int32_t& item_cursor() { return item_slot_state.pt; }
  int32_t& item_hover() { return item_slot_state.hover; }
  int32_t& item_top() { return item_slot_state.top; }

  BattleState();
};

// The battle being fought, while battle_fight runs (null otherwise).
extern BattleState* current_battle;

// Slot ranges and sides.
bool is_hero_slot(int slot);
bool is_enemy_slot(int slot);
bool is_foe(int attacker, int target, const BattleSlots& bslot);
int count_foes(int slot, const BattleSlots& bslot);

// Accessors over a slot's container and sprite slices; 0 or nothing when
// the slice is missing.
int32_t slot_x(const BattleSlot& s);
int32_t slot_y(const BattleSlot& s);
void set_slot_x(BattleSlot& s, int32_t x);
void set_slot_y(BattleSlot& s, int32_t y);
int32_t slot_width(const BattleSlot& s);
int32_t slot_height(const BattleSlot& s);
XYPair slot_pos(const BattleSlot& s);
XYPair slot_size(const BattleSlot& s);
int32_t slot_z(const BattleSlot& s);
void set_slot_z(BattleSlot& s, int32_t z);
void set_slot_x_velocity(BattleSlot& s, int32_t v, int32_t ticks);
void set_slot_y_velocity(BattleSlot& s, int32_t v, int32_t ticks);
void set_slot_z_velocity(BattleSlot& s, int32_t v, int32_t ticks);
int32_t slot_frame(const BattleSlot& s);
void set_slot_frame(BattleSlot& s, int32_t frame);
int32_t default_fraction_by_type(int32_t type, int32_t width);
int32_t slot_death_time(const BattleSlot& s);
int32_t slot_appear_time(const BattleSlot& s);

// Whether a register (12..15) is active: current below maximum.
inline bool register_active(const BattleSlot& s, int reg) { return s.stat.cur[size_t(reg)] < s.stat.max[size_t(reg)]; }
// The centre of the slot's container, rounded (0, 0 without one).
XYPair slot_centre(const BattleSlot& s);

// General data word n, 0 past the array.
inline int32_t gen_word(int n) { return n >= 0 && n < int(gen.size()) ? gen[size_t(n)] : 0; }

// The game's base resolution (general data 194, 195); 320 x 200 for data
// that does not set it.
inline XYPair battle_base_resolution() {
  const int32_t w = gen_word(194), h = gen_word(195);
  return {w > 0 ? w : 320, h > 0 ? h : 200};
}
