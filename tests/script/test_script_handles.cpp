// Handles of slices, NPCs, zones and menus, the extra arrays, the shared
// argument checks and option bits, checked inside a running command.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/array_convert.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/typedarray.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "script/command_checks.h"
#include "script/extra_arrays.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "script/support_command_context.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// The expected text ends with the message, so a test that uses contains() may pass just the start
// of a longer report, as the deleted slice check does.
std::string scripterr_line(int level, const std::string& caption, const std::string& message) {
  return "Scripterr(errlvl=" + std::to_string(level) + " " + caption + "):  " + message;
}

// A fresh slice with a handle, and the handle.
struct HandledSlice {
  // The order of these two fields matters: members are initialised as declared, so the slice
  // exists when its handle is made. There is no destructor, so each test deletes the slice itself.
  Slice* slice = NewSlice();
  int32_t handle = create_plotslice_handle(slice);
};

}  // namespace

TEST(ScriptChecks, RangesNameTheCommandAndEmptyPartySlots) {
  // With 9 here, attack IDs 1 to 10 are accepted.
  gen[34] = 9;
  LogCapture log;
  run_in_command([] {
    EXPECT_FALSE(valid_attack_id(0));
    EXPECT_TRUE(valid_attack_id(10));
    // Slot 41 fails the range check, which ends the call, so no "is empty" report follows. Slot 3
    // is in range and gets as far as the emptiness check, which reports at level 4 instead of 5.
    EXPECT_FALSE(valid_filled_hero_slot(41, 40, 4));
    EXPECT_FALSE(valid_filled_hero_slot(3, 40, 4));
    // Both arguments are wrong on purpose, to show that checking stops at the formation.
    EXPECT_FALSE(valid_formation_slot(-1, 99));
  });
  EXPECT_TRUE(log.contains(scripterr_line(5, "invalid call", "cmd772: invalid attack ID 0 (range 1 to 10)")));
  EXPECT_TRUE(log.contains("cmd772: invalid hero party slot 41 (range 0 to 40)"));
  EXPECT_FALSE(log.contains("Party hero slot 41 is empty"));
  EXPECT_TRUE(log.contains(scripterr_line(4, "out-of-range arg", "cmd772: Party hero slot 3 is empty")));
  // Only the formation is reported when it is wrong.
  EXPECT_TRUE(log.contains("cmd772: invalid formation ID -1"));
  EXPECT_FALSE(log.contains("formation slot"));
  gen[34] = 0;
}

TEST(ScriptHandles, SliceHandlesPlainNumbersDeletedAndReusedSlots) {
  // Starting from a clean handle table puts the first slice in slot 1, which the "Freed slice 1"
  // descriptions below rely on.
  reset_plotslices_for_tests();
  LogCapture log;
  run_in_command([] {
    EXPECT_EQ(get_handle_slice_quick(0, 4), nullptr);
    EXPECT_EQ(get_handle_slice_quick(5, 4), nullptr);
    HandledSlice a;
    EXPECT_EQ(get_handle_slice_quick(a.handle, 4), a.slice);
    DeleteSlice(&a.slice);
    EXPECT_EQ(get_handle_slice_quick(a.handle, 2), nullptr);   // silent at 1 and 2
    EXPECT_EQ(get_handle_slice_quick(a.handle, 3), nullptr);
    EXPECT_EQ(get_handle_slice_quick(0, 4), nullptr);   // the same report twice is folded
    // The slot is handed out again: only the generation tells them apart.
    plotslices_search_start = 1;
    HandledSlice b;
    // The low 21 bits are the slot. They match here, so the two handles can differ only in the
    // bits above.
    EXPECT_EQ(b.handle & 0x1FFFFF, a.handle & 0x1FFFFF);
    EXPECT_NE(b.handle, a.handle);
    EXPECT_EQ(get_handle_slice_quick(a.handle, 4), nullptr);
    EXPECT_EQ(describe_handle(a.handle), std::to_string(a.handle) + " (Freed slice 1)");
    EXPECT_EQ(describe_handle(a.handle, true), "Freed sl 1");
    DeleteSlice(&b.slice);
  });
  EXPECT_TRUE(log.contains("cmd772: 0 is not a slice handle"));
  EXPECT_TRUE(log.contains("cmd772: 5 is not a slice handle"));
  // One report is from the level 3 lookup and one from the level 4 lookup after the slot was
  // reused. The level 2 lookup added none.
  EXPECT_EQ(log.count("has been deleted"), 2);
  EXPECT_TRUE(log.contains(scripterr_line(3, "suspicious arg", "cmd772: the slice with handle")));
  reset_plotslices_for_tests();
}

TEST(ScriptHandles, NpcReferencesAndDefinitions) {
  npcs[0].assign(3, NPCDef{});
  // An instance stores its definition ID plus 1, which leaves 0 to mean an empty slot.
  npc[0].id = 2;   // definition 1
  npc[4].id = 3;   // definition 2
  LogCapture log;
  run_in_command([] {
    // Negative references name an instance directly: -1 is index 0 and -300 is index 299, the
    // last. Numbers from 0 up are definition IDs and are searched for, so 2 finds npc[4], whose
    // stored id is 3.
    EXPECT_EQ(npcref_index(-1), 0);
    EXPECT_EQ(npcref_index(-300), 299);   // accepted though empty
    EXPECT_EQ(npcref_index(-301), -1);
    EXPECT_EQ(npcref_index(2), 4);
    EXPECT_EQ(npcref_index(3), -1);       // past the last definition
    // Unlike npcref_index, this lookup refuses an empty slot, so -300 fails here although its
    // index is in range.
    EXPECT_EQ(npc_index_from_arg(-300, 5), -1);
    EXPECT_EQ(npc_index_from_arg(-301, 5), -1);
    // The lowest int32_t has no positive counterpart, so it checks that turning a reference into
    // an index copes with the extreme.
    EXPECT_EQ(npc_index_from_arg(INT32_MIN, 5), -1);
    EXPECT_EQ(npc_index_from_arg(2, 5), 4);
    EXPECT_EQ(npc_index_from_arg(0, 5, 1), -1);
    // The start value -9 is no valid result, so the checks on id can pass only if the call stored
    // something.
    int32_t id = -9, pool = -9;
    // A reference already picks one instance, so naming a pool with it is refused. Pool -1 stands
    // for no pool given, and the next call succeeds.
    EXPECT_FALSE(npc_def_from_arg(-1, 0, id, pool));
    EXPECT_TRUE(npc_def_from_arg(-1, -1, id, pool));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(npc_def_from_arg(2, 0, id, pool));
    EXPECT_FALSE(npc_def_from_arg(2, 7, id, pool));
    EXPECT_FALSE(npc_def_from_arg(3, 0, id, pool));
  });
  EXPECT_TRUE(log.contains("cmd772: invalid NPC reference -300 (maybe the NPC was deleted?)"));
  // The line end right after the number proves that the "maybe the NPC was deleted?" hint is
  // missing: -301 is out of range, not an empty slot. Either style of line end will do.
  EXPECT_TRUE(log.contains("cmd772: invalid NPC reference -301\r\n") ||
              log.contains("cmd772: invalid NPC reference -301\n"));
  EXPECT_TRUE(log.contains("cmd772: no Global NPCs with ID 0 exist"));
  EXPECT_TRUE(log.contains(
      "cmd772: npc pool argument is only allowed when using an NPC ID, but an NPC reference was used"));
  EXPECT_TRUE(log.contains("cmd772: invalid NPC pool 7"));
  EXPECT_TRUE(log.contains("cmd772: invalid NPC ID 3"));
  // The NPC tables are global, so they are emptied again for the tests that follow.
  npc[0].id = npc[4].id = 0;
  npcs[0].clear();

  NPCDef def;
  SetNPCD(def, 18, 77);
  EXPECT_EQ(def.words[18], 77);
  SetNPCD(def, 19, 5);   // the bug screen, nothing stored
  EXPECT_EQ(GetNPCD(def, 18), 77);
}

TEST(ScriptHandles, ZonesMenusAndDescriptions) {
  LogCapture log;
  run_in_command([] {
    // A zone handle is 0xF0000000 with the zone ID in the low bits. ID 10001 is one past the
    // limit, and 0 is the failure result.
    EXPECT_EQ(zone_id_from_arg(int32_t(0xF0000000u | 10001u), 4), 0);
    EXPECT_EQ(zone_id_from_arg(int32_t(0xF0000000u | 17u), 4), 17);
    EXPECT_EQ(zone_id_from_arg(17, 4), 17);
    EXPECT_EQ(zone_id_from_arg(0x08000005, 4), 0);
    int32_t slot = 0, menu = 0, item = 0;
    EXPECT_FALSE(menu_slot_from_handle(42, slot, 5));
    // This number is of the menu kind but belongs to no open menu, so it is reported as closed. 42
    // is not of the menu kind at all and gets the "Expected menu handle" report.
    EXPECT_FALSE(menu_slot_from_handle(0x08000005, slot, 5));
    EXPECT_FALSE(menu_item_from_handle(0x10000005, menu, item, 5));
    EXPECT_EQ(extra_array_of_handle(0x08000005), nullptr);
    EXPECT_EQ(extra_array_of_handle(42), nullptr);
  });
  EXPECT_TRUE(log.contains("cmd772: invalid zone ID 10001 (range 1 to 10000)"));
  EXPECT_TRUE(log.contains("cmd772: Expected zone ID or handle, got 134217733"));
  EXPECT_TRUE(log.contains("cmd772: Expected menu handle, got 42"));
  EXPECT_TRUE(log.contains("cmd772: Invalid menu handle 134217733 (menu already closed)"));
  EXPECT_TRUE(log.contains("cmd772: invalid menu item handle 268435461 (menu item already deleted)"));
  // A closed menu's handle is reported as such; a plain number has no array.
  EXPECT_TRUE(log.contains("cmd772: unrecognised" "s don't have variable length extra data arrays"));
  EXPECT_EQ(describe_handle(0), "0");
  EXPECT_EQ(describe_handle(12345), "12345");
  EXPECT_EQ(describe_handle(-3), "-3");
  EXPECT_EQ(describe_handle(int32_t(0xF0000000u | 17u)), std::to_string(int32_t(0xF0000000u | 17u)) +
                                                              " (zone 17 handle)");
  DecodedHandle object;
  EXPECT_EQ(decode_handle(object, 0, 0), hkInvalid);
  // This is 0xEFFFFFFF, one below the lowest zone handle. The next value, 0x07FFFFFF, is the last
  // plain number before menu handles begin at 0x08000000.
  EXPECT_EQ(decode_handle(object, -268435457, 0), hkInvalid);
  EXPECT_EQ(decode_handle(object, 134217727, 0), hkNumber);
  EXPECT_EQ(decode_handle(object, -1, 0), hkInvalid);   // no NPC in slot 0
}

TEST(ScriptHandles, MenuAndItemHandleCountersStayInTheirKind) {
  MenuDef menu;
  MenuDefItem a, b;
  menu.items = {&a, &b};
  // One more would give 0x10000000, which is already the item kind, so the menu counter wraps to
  // 0x08000001. The item counter has one value left: the first item takes 0x17FFFFFF and the
  // second wraps to 0x10000001.
  last_menu_handle = 0x0FFFFFFF;
  last_item_handle = 0x17FFFFFE;
  assign_handles_to_menu(menu);
  EXPECT_EQ(menu.handle, 0x08000001);
  EXPECT_EQ(a.handle, 0x17FFFFFF);
  EXPECT_EQ(b.handle, 0x10000001);
  EXPECT_EQ(handle_top_bits(menu.handle), hkMenu);
  EXPECT_EQ(handle_top_bits(b.handle), hkMenuItem);
}

TEST(ScriptExtraArrays, LimitsInsertionAndDeletion) {
  LogCapture log;
  run_in_command([] {
    TypedArray array = nullptr;
    // The result is the length before growing. A missing array counts as three elements, so 3 +
    // 4999996 gives 4999999, one short of the limit.
    EXPECT_EQ(expand_extra(&array, 4999996), 3);
    EXPECT_EQ(array_length(array), 4999999);
    EXPECT_EQ(expand_extra(&array, 2), -1);
    EXPECT_EQ(array_length(array), 4999999);
    EXPECT_EQ(bulk_resize_extra(&array, 5000000, false), 0);
    EXPECT_EQ(array_length(array), 5000000);
    EXPECT_EQ(bulk_resize_extra(&array, 5000001, false), -1);
    // The sum, 2152483647, does not fit in an int32_t. The report checked below shows it
    // unwrapped, so the limit test is not fooled by overflow.
    EXPECT_EQ(expand_extra(&array, INT32_MAX), -1);
    array_free(&array);

    extra_insert(&array, -1, 9);   // before the last of three
    EXPECT_EQ(get_extra_ptr(array, 2), 9);
    EXPECT_EQ(array_length(array), 4);
    array_free(&array);
    // Index 3 is past the end of the new three-element array, so nothing is inserted, but the
    // array itself has been created.
    extra_insert(&array, 3, 9);
    EXPECT_EQ(array_length(array), 3);
    set_int_array_elem(&array, 2, 55);
    // The start -1 means the last element, index 2, and the end 3 is exclusive, so one element
    // goes and its value, 55, is returned. When nothing is deleted the result is 0.
    EXPECT_EQ(extra_delete_range(&array, -1, 3), 55);
    EXPECT_EQ(array_length(array), 2);
    EXPECT_EQ(extra_delete_range(&array, 1, 0), 0);
    EXPECT_EQ(extra_delete_range(&array, 1, 1), 0);
    EXPECT_EQ(array_length(array), 2);
    array_free(&array);
    array_new(&array, 3, 2, &type_table_integer);
    EXPECT_EQ(extra_delete_range(&array, 2, 1), 0);
    array_free(&array);
  });
  EXPECT_TRUE(log.contains("cmd772: Can't expand extra array from 4999999->5000001, exceeds max length, 5000000"));
  EXPECT_TRUE(log.contains("cmd772: Can't resize extra to 5000001, exceeds max length, 5000000"));
  EXPECT_TRUE(log.contains("Can't expand extra array from 5000000->2152483647, exceeds max length"));
  EXPECT_TRUE(log.contains("cmd772: Out of range index 3 for length 3 'extra' array"));
  EXPECT_TRUE(log.contains("cmd772: Can't delete negative-sized range of array from 2 to 1"));
}

TEST(ScriptExtraArrays, AllArraysTogetherHaveACap) {
  const int64_t saved = max_total_extra_length;
  max_total_extra_length = 20;
  LogCapture log;
  run_in_command([] {
    EXPECT_EQ(expand_extra(&npc[0].extra, 7), 3);    // 10
    // Reaching the cap exactly is allowed: 10 + 10 is 20.
    EXPECT_EQ(expand_extra(&npc[1].extra, 7), 3);    // 20
    EXPECT_EQ(expand_extra(&npc[2].extra, 1), -1);   // 3 more would pass 20
    clear_npc_inst(npc[0]);
    EXPECT_EQ(expand_extra(&npc[2].extra, 1), 3);    // a recount sees the freed array
  });
  EXPECT_TRUE(log.contains(
      "cmd772: Can't expand extra array from 3->4, exceeds max total length of all extra arrays, 20"));
  clear_npc_inst(npc[1]);
  clear_npc_inst(npc[2]);
  // The cap is global and later tests need the old one. EXPECT failures do not leave the test
  // early, so this line is still reached.
  max_total_extra_length = saved;
}

TEST(ScriptOptionBits, BitsLandInTheirWordsAndOthersAreRefused) {
  const std::vector<int32_t> saved = gen;
  // Bits 16 and 48 each land in bit 0 of a word, gen[177] and gen[222].
  set_preference_bit(16, 1);
  EXPECT_EQ(gen[177] & 1, 1);
  set_preference_bit(48, 1);
  EXPECT_EQ(gen[222] & 1, 1);
  set_preference_bit(3, 1);
  // A set bit reads back as -1, not 1, so callers must not compare it with 1.
  EXPECT_EQ(preference_bit(3), -1);
  set_preference_bit(3, 0);
  EXPECT_EQ(preference_bit(3), 0);
  LogCapture log;
  const std::vector<int32_t> before = gen;
  set_preference_bit(64, 1);
  set_preference_bit(-1, 1);
  EXPECT_EQ(gen, before);
  EXPECT_TRUE(log.contains("invalid general option bit 64 (range 0 to 63)"));
  gen = saved;
}

// A menu item's arguments are the array a script reaches through the item's
// handle: growing it there is what the item's script gets next time.
TEST(ScriptExtraArrays, AMenuItemsArgumentsAreReachedThroughItsHandle) {
  MenuDefItem stored, bare;
  stored.extra = {4, 5};
  auto def = std::make_unique<MenuDef>();
  def->items = {&stored, &bare};
  assign_handles_to_menu(*def);
  // The handle lookup goes through the open menus, so the menu must be on the stack first. Handles
  // are assigned before the move because def is null afterwards.
  menus.push_back(std::move(def));
  run_in_command([&] {
    TypedArray* array = extra_array_of_handle(stored.handle);
    // It must be the item's own holder, not a copy, or growth through the handle would never reach
    // the item. A failed ASSERT leaves only the lambda, so the menu is still popped.
    ASSERT_EQ(array, stored.extra.holder());
    EXPECT_EQ(expand_extra(array, 1), 2);
    TypedArray* none = extra_array_of_handle(bare.handle);
    // An item without arguments still yields a holder, whose array is null, so that expanding can
    // create the array in place: 3 + 2 gives the five elements checked below.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(*none, nullptr);
    EXPECT_EQ(expand_extra(none, 2), 3);   // a new array starts with three
  });
  // The menu points at items that are locals of this test, so it must be gone before they are.
  menus.pop_back();
  ASSERT_EQ(stored.extra.size(), 3u);
  EXPECT_EQ(stored.extra[0], 4);
  EXPECT_EQ(stored.extra[1], 5);
  EXPECT_EQ(stored.extra[2], 0);
  EXPECT_EQ(bare.extra.size(), 5u);
  EXPECT_FALSE(bare.extra.empty());
  // Copies of an item do not share its array.
  MenuDefItem copy = stored;
  copy.extra[0] = 9;
  EXPECT_EQ(stored.extra[0], 4);
  copy = bare;
  EXPECT_EQ(copy.extra.size(), 5u);
  copy = MenuDefItem{};
  EXPECT_TRUE(copy.extra.empty());
}
