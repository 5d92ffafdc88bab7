// Small functions that several modules share: a cache of names by id, printf
// into a string, searches and edits of fixed arrays, the debug-key test with
// its scripted mode, and accessors of other subsystems' records.
#pragma once
#include <cstdint>
#include <string>

#include "core/array_convert.h"   // FixedArray
#include "core/typedarray.h"

struct BattleSlot;
struct KeyArray;
struct MouseInfo;

// ---- Id-name cache ------------------------------------------------------------------

// Entry 0 is the header: id is the round-robin cursor, name the key (for
// example a file path) whose contents the cache reflects. Entries 1..N hold
// pairs; an unused entry has id id_name_cache_unused and an empty name.
struct IdNameEntry {
  int32_t id = 0;
  std::string name;
};
constexpr int32_t id_name_cache_unused = -1100000900;
using IdNameCache = FixedArray<IdNameEntry>;

// A cache of N pairs (entries 0..N), all unused.
IdNameCache new_id_name_cache(int n);
// The name cached for id, or "". A key other than the header's empties the
// cache first.
std::string search_id_name_cache(IdNameCache& cache, int32_t id, const std::string& key);
// Into the first unused entry; when full, over the entry after the cursor.
void add_to_id_name_cache(IdNameCache& cache, int32_t id, const std::string& name);

// ---- Text -------------------------------------------------------------------------------

std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// CR LF and lone CR become LF, shortening the zero-terminated text in place.
void normalize_line_ends_in_place(char* text);

// ---- Fixed arrays -----------------------------------------------------------------------

// The list record of numbered choices.
struct IntCaptionPair {
  int32_t value = 0;
  std::string caption;
};

// The lowest index holding the value, else default_index.
int strarray_find(const FixedArray<std::string>& array, const std::string& text,
                  int default_index = -1);
int int_array_find(const FixedArray<int32_t>& array, int32_t value, int default_index = -1);
int pair_find_caption(const FixedArray<IntCaptionPair>& pairs, const std::string& caption,
                      int default_index = -1);
int pair_find_value(const FixedArray<IntCaptionPair>& pairs, int32_t value,
                    int default_index = -1);
// The destination gets the source's bounds and copies of its strings.
void strarray_copy(const FixedArray<std::string>& source, FixedArray<std::string>& destination);
// Moves every later string down one place, so that the removed one ends at
// the upper bound for the caller to cut off; the bounds stay.
void strarray_delete_at(FixedArray<std::string>& array, int index);
// The string at index, or "Invalid " + what + " " + index outside the bounds.
std::string safe_strarray_get(const FixedArray<std::string>& array, int index,
                              const std::string& what);
std::string safe_zstrarray_get(const FixedArray<const char*>& array, int index,
                               const std::string& what);
// value into every element from the lower bound to end (-1: the upper bound).
void flood_int_array(FixedArray<int32_t>& array, int end, int32_t value);
// var becomes an empty typed array of strings with room for 2.
void new_string_vector(TypedArray* var);

// A counted list of records of seven 32-bit fields (zones and triggers of the
// map data). grow_record_list adds one zero-filled record and returns it.
struct RecordList {
  int32_t count = 0;
  int32_t* records = nullptr;   // count * 7 fields, malloc'd
};
constexpr int record_list_fields = 7;
int32_t* grow_record_list(RecordList& list);
void free_record_list(RecordList& list);

// ---- Debug keys -------------------------------------------------------------------------

// Set when the debug keys are driven by key names instead of the keyboard:
// with match not empty, the key whose name equals it counts as pressed;
// with match empty, the names of the keys asked about are collected.
struct DebugKeyList {
  TypedArray names = nullptr;   // of strings; null: the keyboard is used
  std::string match;
};
constexpr int debug_modifier_none = 0;   // neither Ctrl (29) nor scancode 97 held
constexpr int debug_modifier_any = 1000; // Ctrl or scancode 97 held
// Otherwise the modifier is a scancode that must be held. Key 0 is never
// pressed.
bool debug_key_pressed(DebugKeyList* list, int modifier, int key, const std::string& name);
bool debug_key_pressed_plain(DebugKeyList* list, int ignored, int key, const std::string& name);

// ---- Other subsystems' records ---------------------------------------------------------

// Whether value lies between lower and upper, both included (the cursor of an
// open menu and its limits).
bool value_in_bounds(int32_t value, int32_t lower, int32_t upper);
// Clears the mask's bits in the click, held and release words of the mouse
// state, so that a click counts as consumed.
void clear_flag_bits3(MouseInfo& mouse, int32_t mask);
// True when any of the five consecutive fields starting at fields is not 0.
bool has_any_condition(const int32_t* fields);
// Minus the number of the four hero slots of a battle (pointers to slots 0..3)
// whose party member exists and whose current HP is positive.
int count_battle_heroes_present(const BattleSlot* const heroes[4]);
// The number of active party slots 0..3 holding a hero with HP above 0.
int count_party_alive();
// The video pages are 32-bit.
bool with_32bit_vpages();
// One frame of the Steam client's callbacks (owned by the save-game library).
void steam_pump_callbacks();

// The input key arrays: set-up for keys 0..highest, zero-filled, and the per
// tick held-time update (a key not held, or newly pressed, restarts at 0).
void key_array_init(KeyArray& keys, int highest);
void key_array_update_held(KeyArray& keys, int elapsed_ms);
