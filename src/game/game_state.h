// The game in progress: GameState with its 41 party slots (0..3 the active
// party, 4..40 the reserve), the inventory slots, the caterpillar's hero
// walkers, the money, and the read-only party queries.
//
// Map play, scripts, menus, battles and save games read and write these
// records directly. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "gamedata/needs_game.h"

struct Slice;

constexpr int kPartySlots = 41;
constexpr int kLastPartySlot = kPartySlots - 1;
constexpr int kHeroStats = 12;
constexpr int kInventorySlots = 600;

// One party slot. A slot holds a hero while id >= 0; an emptied slot keeps
// its other values (a deleted hero's name, stats and equipment) until a hero
// is added there again.
// The ware a stock value was last set for; orig_type -1 means unset.
struct StockSignature {
  int32_t orig_type = -1;   // 1 hero, 0 item
  int32_t orig_id = 0;
  int32_t orig_stock = 0;
  friend bool operator==(const StockSignature&, const StockSignature&) = default;
};

struct HeroState {
  int32_t id = -1;                // hero definition number; -1 = empty
  std::string name;
  int32_t locked = 0;             // -1: cannot leave the party
  std::array<int32_t, kHeroStats> base{};
  std::array<int32_t, kHeroStats> cur{};   // cur[0] HP, cur[1] MP
  std::array<int32_t, kHeroStats> max{};
  // 4 lists x 24 entries of attack + 1, 0 = empty.
  std::array<std::array<int32_t, 24>, 4> spells{};
  std::array<int32_t, 8> levelmp{};
  std::array<int32_t, 5> equip{-1, -1, -1, -1, -1};   // item numbers; slot 0 the weapon
  int32_t lev = 0;
  int32_t lev_gain = 0;
  std::array<int32_t, 6> learnmask{};   // 96 bits, 16 per word: bit 24 l + e
  int32_t exp_cur = 0;
  int32_t exp_next = 0;
  int32_t battle_pic = 0, battle_pal = 0;
  double exp_mult = 0;
  int32_t def_wep = 0;            // item number + 1
  Slice* sl = nullptr;            // walkabout container; not saved
  int32_t pic = 0, pal = 0;       // walkabout
  int32_t portrait_pic = 0, portrait_pal = 0;
  int32_t rename_on_status = 0;
  std::array<float, 64> elementals{};
  std::array<XYPair, 2> hand_pos{};
  int32_t hand_pos_overridden = 0;
  int32_t auto_battle = 0;
};

struct GameState {
  int32_t map = 0;                // the map being played
  // Map-change bookkeeping of the map preparation and doors.
  int32_t same_map = 0;
  int32_t prev_map = -1;
  std::string map_prep_string;
  int32_t last_battle_result = 0;
  int32_t after_battle_word = -1;
  // The shop stock: [shop][entry], integers and texts.
  std::vector<std::vector<int32_t>> shop_stock;
  // The ware each stock value was last set for: [shop][entry].
  std::vector<std::vector<StockSignature>> shop_stock_sig;
  std::vector<std::vector<std::string>> shop_stock_text;
  int32_t walk_through_walls = 0; // the debug switch
  int32_t mouse_enabled = 0;      // -1 once a script asked for the mouse
  int32_t script_input_flag = 0;
  std::array<HeroState, kPartySlots> hero{};
};

// One inventory slot.
struct InventorySlot {
  int32_t used = 0;               // -1 when it holds an item
  int32_t id = 0;                 // item number
  int32_t num = 0;                // how many
  std::string text = std::string(11, ' ');
  int32_t sortorder = 0;          // scratch while sorting
};

// HeroWalker and herow: gamedata/needs_game.h.

extern GameState gam;
extern int32_t gold;
extern std::vector<InventorySlot> inventory;   // slots 0..599
// (random_battle_countdown: gamedata/needs_game.h.)

// ---- Party queries ---------------------------------------------------------------------

int active_party_size();
int party_hero_count();
int free_party_slots();
// The first empty slot of 0..3, else -1.
int first_free_active_slot();
// -1 when all 41 are filled; else the first empty active slot, else the first
// empty reserve slot.
int first_free_party_slot();
// -1 when all 41 are filled; else the highest empty slot of 40 down to 4.
int first_free_reserve_slot();
// The active slot of caterpillar rank r (the r-th filled slot of 0..3), -1
// when there is none.
int rank_to_party_slot(int rank);
// The levels of the filled active slots, averaged and rounded to nearest
// (ties to even); 0 for an empty active party.
int average_party_level();
// Gives the filled active slots, in order, to walkers 0, 1, 2...
void update_hero_cat_slots();
// The hero id of caterpillar rank r, -1 when no hero has that rank.
int rank_hero_id(int rank);
