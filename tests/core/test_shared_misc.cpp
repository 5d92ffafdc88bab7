/*
 * Checks shared helpers by their visible results: a name cache, text formatting, arrays with a
 * chosen lower bound, debug key handling and a few accessors. The cache, text and array cases
 * build their own data and pass it straight to the helper. The keyboard and bit depth tests change
 * program-wide state instead, so they put it back at their end. For the keyboard, fake_keys holds
 * the key states and fake_keyval reads them once it is installed as the key source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/shared_misc.h"
#include "core/typedarray.h"
#include "support/core_state_hooks.h"

namespace {

// ---- Id-name cache -----------------------------------------------------------------

TEST(IdNameCache, FullCacheOverwritesRoundRobin) {
  // Entry 0 holds the cursor in its id, so the three names live in entries 1 to 3.
  IdNameCache cache = new_id_name_cache(3);
  EXPECT_EQ(search_id_name_cache(cache, 1, "lump"), "");
  add_to_id_name_cache(cache, 1, "one");
  add_to_id_name_cache(cache, 2, "two");
  add_to_id_name_cache(cache, 3, "three");
  EXPECT_EQ(search_id_name_cache(cache, 2, "lump"), "two");
  const char* names[] = {"four", "five", "six", "seven"};
  // The cache is full by now: id 4 goes to entry 1, 5 to entry 2, 6 to entry 3, and 7 wraps round
  // to entry 1, leaving the cursor entry out of the cycle.
  int expected_entry[] = {1, 2, 3, 1};
  for (int i = 0; i < 4; i++) {
    add_to_id_name_cache(cache, 4 + i, names[i]);
    EXPECT_EQ(cache[expected_entry[i]].name, names[i]);
    EXPECT_EQ(cache[0].id, expected_entry[i]);
  }
  EXPECT_EQ(search_id_name_cache(cache, 7, "lump"), "seven");
  EXPECT_EQ(search_id_name_cache(cache, 1, "lump"), "");
}

TEST(IdNameCache, NewKeyEmptiesTheCache) {
  IdNameCache cache = new_id_name_cache(2);
  search_id_name_cache(cache, 0, "a");
  add_to_id_name_cache(cache, 5, "five");
  add_to_id_name_cache(cache, 6, "six");
  add_to_id_name_cache(cache, 7, "seven");   // cursor moves to 1
  // Id 6 is still stored under key "a", yet the search under "b" misses. The change of key also
  // sets the cursor back to 0 and marks both entries unused, so a name kept for one key cannot
  // answer for another.
  EXPECT_EQ(search_id_name_cache(cache, 6, "b"), "");
  EXPECT_EQ(cache[0].id, 0);
  EXPECT_EQ(cache[1].id, id_name_cache_unused);
  EXPECT_EQ(cache[2].id, id_name_cache_unused);
}

// ---- Text ---------------------------------------------------------------------------

TEST(SharedText, StrprintfMeasuresFirst) {
  std::string long_arg(1000, 'y');
  EXPECT_EQ(strprintf("%d-%s", 42, "ab"), "42-ab");
  EXPECT_EQ(strprintf("<%s>", long_arg.c_str()), "<" + long_arg + ">");
  EXPECT_EQ(strprintf("%s", ""), "");
}

TEST(SharedText, NormalizeLineEnds) {
  // A CR LF pair becomes one LF and a CR without LF also becomes one, so "a\r\r\nb" ends up with
  // two line ends.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a\r\r\nb", "a\n\nb"}, {"\r\n\r\n", "\n\n"}, {"x\r", "x\n"}, {"plain\n", "plain\n"}};
  for (const Case& c : cases) {
    // The text is edited in place and a literal must not be written to, so each case gets a copy;
    // the + 1 takes the terminating zero along.
    std::vector<char> buf(c.in, c.in + std::strlen(c.in) + 1);
    normalize_line_ends_in_place(buf.data());
    EXPECT_STREQ(buf.data(), c.out);
  }
  normalize_line_ends_in_place(nullptr);
}

// ---- Fixed arrays ------------------------------------------------------------------

FixedArray<std::string> strings(int lbound, std::vector<std::string> items) {
  return FixedArray<std::string>{lbound, std::move(items)};
}

TEST(FixedArrays, FindsAndSafeGet) {
  auto stats = strings(0, {"HP", "MP", "Str"});
  EXPECT_EQ(safe_strarray_get(stats, 1, "stat"), "MP");
  EXPECT_EQ(safe_strarray_get(stats, 5, "stat"), "Invalid stat 5");
  EXPECT_EQ(safe_strarray_get(stats, -1, "stat"), "Invalid stat -1");
  // The two items sit at positions 2 and 3, so 3 gives "b" while 1 is already below the lower
  // bound.
  auto shifted = strings(2, {"a", "b"});
  EXPECT_EQ(safe_strarray_get(shifted, 3, "x"), "b");
  EXPECT_EQ(safe_strarray_get(shifted, 1, "x"), "Invalid x 1");
  auto empty = strings(-1, {""});   // the empty-list convention
  EXPECT_EQ(safe_strarray_get(empty, 0, "item"), "Invalid item 0");

  // A null pointer inside the bounds reads as empty text; only a position outside them gives the
  // "Invalid" message.
  FixedArray<const char*> z{0, {"one", nullptr}};
  EXPECT_EQ(safe_zstrarray_get(z, 0, "z"), "one");
  EXPECT_EQ(safe_zstrarray_get(z, 1, "z"), "");
  EXPECT_EQ(safe_zstrarray_get(z, 2, "z"), "Invalid z 2");

  // The finders return a position counted from lbound, not an offset into items, and the first of
  // several equal items wins: "a" is at 1.
  auto dup = strings(1, {"a", "b", "a"});
  EXPECT_EQ(strarray_find(dup, "a", -7), 1);
  EXPECT_EQ(strarray_find(dup, "q", -7), -7);
  // The items sit at -2, -1 and 0, so -1 is a real hit here and must not be read as "not found".
  FixedArray<int32_t> ints{-2, {4, 5, 5}};
  EXPECT_EQ(int_array_find(ints, 5), -1);
  EXPECT_EQ(int_array_find(ints, 9, 99), 99);
  FixedArray<IntCaptionPair> pairs{0, {{10, "ten"}, {20, "twenty"}, {10, "again"}}};
  EXPECT_EQ(pair_find_value(pairs, 10), 0);
  EXPECT_EQ(pair_find_caption(pairs, "again"), 2);
  EXPECT_EQ(pair_find_caption(pairs, "none", -3), -3);
}

TEST(FixedArrays, EditsKeepBounds) {
  auto list = strings(1, {"a", "b", "c", "d"});
  // Position 2 is "b". The later items move down and "b" goes to the end, so the array keeps its
  // four items and its bounds.
  strarray_delete_at(list, 2);
  EXPECT_EQ(list.items, (std::vector<std::string>{"a", "c", "d", "b"}));
  EXPECT_EQ(list.lbound, 1);
  strarray_delete_at(list, 9);   // outside: nothing moves
  EXPECT_EQ(list.items, (std::vector<std::string>{"a", "c", "d", "b"}));

  FixedArray<std::string> copy;
  strarray_copy(list, copy);
  EXPECT_EQ(copy.lbound, 1);
  EXPECT_EQ(copy.items, list.items);

  // The second argument is the last position to fill, counted from lbound: 0 covers positions -1
  // and 0.
  FixedArray<int32_t> ints{-1, {0, 0, 0, 0}};
  flood_int_array(ints, 0, 7);
  EXPECT_EQ(ints.items, (std::vector<int32_t>{7, 7, 0, 0}));
  // -1 means the whole array, even though it is also the first position here.
  flood_int_array(ints, -1, 3);
  EXPECT_EQ(ints.items, (std::vector<int32_t>{3, 3, 3, 3}));
  flood_int_array(ints, 50, 1);   // never past the upper bound
  EXPECT_EQ(ints.items, (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST(FixedArrays, StringVectorAndRecordList) {
  TypedArray names = nullptr;
  new_string_vector(&names);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(array_length(names), 0);
  EXPECT_EQ(array_type(names), &type_table_string);
  EXPECT_GE(array_header(names)->allocated, 2);
  array_free(&names);

  RecordList list;
  int32_t* first = grow_record_list(list);
  ASSERT_NE(first, nullptr);
  // Field 6 of record 0 is also records[6]. It is read back through list.records, which stays
  // right even if growing has moved the block.
  first[6] = 11;
  int32_t* second = grow_record_list(list);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.records[6], 11);
  for (int i = 0; i < record_list_fields; i++) EXPECT_EQ(second[i], 0);
  free_record_list(list);
  EXPECT_EQ(list.count, 0);
}

// ---- Debug keys -----------------------------------------------------------------

std::map<int, int> fake_keys;
// A key missing from the map counts as up. find is used because operator[] would add an entry.
int fake_keyval(int code) {
  auto it = fake_keys.find(code);
  return it == fake_keys.end() ? 0 : it->second;
}

// With names set and match empty, each call returns false and appends its name, skipping empty
// ones, so three calls leave two names.
TEST(DebugKeys, RecordingCollectsNamesInOrder) {
  DebugKeyList list;
  new_string_vector(&list.names);
  EXPECT_FALSE(debug_key_pressed(&list, 0, 59, "Help"));
  EXPECT_FALSE(debug_key_pressed(&list, 1000, 60, ""));
  EXPECT_FALSE(debug_key_pressed_plain(&list, 0, 61, "Tags"));
  ASSERT_EQ(array_length(list.names), 2);
  EXPECT_EQ(*static_cast<std::string*>(array_index(list.names, 0)), "Help");
  EXPECT_EQ(*static_cast<std::string*>(array_index(list.names, 1)), "Tags");

  // Once match is set, the name alone decides: "Tags" succeeds with key 0, and nothing more is
  // recorded.
  list.match = "Tags";
  EXPECT_TRUE(debug_key_pressed(&list, 0, 0, "Tags"));
  EXPECT_FALSE(debug_key_pressed(&list, 0, 61, "Help"));
  EXPECT_EQ(array_length(list.names), 2);
  array_free(&list.names);
}

// Bit 4 of the key value marks a new press: 6 and 7 have it, 3 does not. Modifier 0 needs
// scancodes 29 and 97 both up, while 1000 needs one of them down.
TEST(DebugKeys, KeyboardModifiers) {
  set_debug_key_source(fake_keyval);
  struct Case {
    std::map<int, int> keys;
    int modifier;
    int key;
    bool expected;
  } cases[] = {
      {{{59, 6}}, 0, 59, true},
      {{{59, 3}}, 0, 59, false},              // a repeat is not a new press
      {{{59, 7}, {29, 1}}, 0, 59, false},     // Ctrl held
      {{{59, 7}, {97, 1}}, 0, 59, false},
      {{{59, 7}}, 1000, 59, false},
      {{{59, 7}, {97, 1}}, 1000, 59, true},
      {{{59, 7}, {29, 1}}, 1000, 59, true},
      {{{59, 7}, {42, 1}}, 42, 59, true},     // another modifier is a scancode
      {{{59, 7}}, 42, 59, false},
      {{{0, 7}}, 0, 0, false},                // key 0 never counts
  };
  for (const Case& c : cases) {
    fake_keys = c.keys;
    EXPECT_EQ(debug_key_pressed(nullptr, c.modifier, c.key, "x"), c.expected)
        << "modifier " << c.modifier << " key " << c.key;
    DebugKeyList keyboard;   // a list without names uses the keyboard too
    EXPECT_EQ(debug_key_pressed(&keyboard, c.modifier, c.key, "x"), c.expected);
  }
  // The source outlives the test, so it is removed before the map it reads is emptied.
  set_debug_key_source(nullptr);
  fake_keys.clear();
}

// ---- Accessors -------------------------------------------------------------------

struct TestKeys : KeyArray {
  bool is_arrow_key(int index) const override { return index == 2 || index == 3; }
  int keyval(int, int, int, InputState*, int32_t*) override { return 0; }
  int anykey(int, InputState*, int32_t*) override { return 0; }
};

TEST(SharedAccessors, KeyArrayHeldTimes) {
  TestKeys keys;
  // The argument is the highest index, not the size: 4 gives entries 0 to 4.
  key_array_init(keys, 4);
  ASSERT_EQ(keys.keys.size(), 5u);
  EXPECT_EQ(keys.key_down_ms, std::vector<int32_t>(5, 0));
  keys.keys = {1, 0, 5, 1, 0};   // held; up; new press; held arrow
  // With 16 ms passed, a held key goes from 100 to 116, a released one falls to 0, and a new press
  // starts again at 16 instead of growing from 400. The arrow time is 46, from index 3, not 16
  // from index 2.
  keys.key_down_ms = {100, 50, 400, 30, 0};
  key_array_update_held(keys, 16);
  EXPECT_EQ(keys.key_down_ms, (std::vector<int32_t>{116, 0, 16, 46, 0}));
  EXPECT_EQ(keys.arrow_key_down_ms, 46);
}

TEST(SharedAccessors, SmallTests) {
  EXPECT_TRUE(value_in_bounds(3, 3, 5));
  EXPECT_TRUE(value_in_bounds(5, 3, 5));
  EXPECT_FALSE(value_in_bounds(6, 3, 5));
  EXPECT_FALSE(value_in_bounds(2, 3, 5));

  MouseInfo mouse;
  mouse.clicks = mouse.buttons = mouse.release = mouse.lastbuttons = 7;
  // The second argument is a mask, not a bit number: 7 without 1 is 6. lastbuttons is left alone.
  clear_flag_bits3(mouse, 1);
  EXPECT_EQ(mouse.clicks, 6);
  EXPECT_EQ(mouse.buttons, 6);
  EXPECT_EQ(mouse.release, 6);
  EXPECT_EQ(mouse.lastbuttons, 7);

  // The 9 in field 5 does not count as a condition, whereas a negative value in field 4 does.
  int32_t fields[6] = {0, 0, 0, 0, 0, 9};
  EXPECT_FALSE(has_any_condition(fields));
  fields[4] = -1;
  EXPECT_TRUE(has_any_condition(fields));

  int32_t saved = vpage_bitdepth;
  vpage_bitdepth = 32;
  EXPECT_TRUE(with_32bit_vpages());
  vpage_bitdepth = 8;
  EXPECT_FALSE(with_32bit_vpages());
  vpage_bitdepth = saved;

  // No game in progress: nobody is alive or present.
  EXPECT_EQ(count_party_alive(), 0);
  const BattleSlot* none[4] = {};
  EXPECT_EQ(count_battle_heroes_present(none), 0);
  steam_pump_callbacks();   // no Steam client: nothing happens
}

}  // namespace
