// What a handle names and how the debugger describes it: the kinds by their
// top bits, open menus through the menu stack, freed slices, formations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "debug/describe_formation.h"
#include "gamedata/maps/npc_instances.h"
#include "menus/menu_stack.h"
#include "script/handles.h"
#include "slices/slice_handles.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

TEST(HandleDecoding, KindsByTheirTopBits) {
  // The npc table is global, so the id set here is put back to 0 at the end for the tests that
  // follow.
  npc[0].id = 2;
  LogCapture log;
  DecodedHandle object;
  struct Case {
    int32_t handle;
    int32_t kind;
  };
  // The values sit on the edges of the ranges: 134217727 is 0x07FFFFFF, the last plain number
  // before 0x08000000, and -268435456 is 0xF0000000, far below the lowest NPC handle. An NPC
  // handle is -1 minus the instance, so -kMaxNPCInstances - 1 would name instance
  // kMaxNPCInstances, one past the last.
  const Case cases[] = {
      {0, hkInvalid},         {-268435457, hkInvalid}, {-268435456, hkInvalid}, {134217727, hkNumber},
      {1, hkNumber},          {-1, hkNPC},             {-kMaxNPCInstances - 1, hkInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_handle(object, c.handle, 0), c.kind) << c.handle;
  EXPECT_EQ(decode_handle(object, -1, 0), hkNPC);
  EXPECT_EQ(object.npc, 0) << "-1 names NPC instance 0";
  // The log has been captured since before the loop, so this covers its invalid handles too.
  EXPECT_FALSE(log.contains("invalid")) << "error level 0 reports nothing";
  EXPECT_EQ(decode_handle(object, -kMaxNPCInstances - 1, 4), hkInvalid);
  EXPECT_TRUE(log.contains("invalid NPC handle " + std::to_string(-kMaxNPCInstances - 1))) << log.text();
  EXPECT_EQ(decode_handle(object, 0, 4), hkInvalid);
  EXPECT_TRUE(log.contains("invalid handle 0")) << log.text();
  npc[0].id = 0;
}

TEST(HandleDescriptions, OpenMenusAndFreedSlices) {
  auto menu = std::make_unique<MenuDef>();
  // 0x08000000 is 134217728, so this handle is 134217733 in decimal and its low part gives the 5
  // in both texts.
  menu->handle = 0x08000005;
  menu->record = 12;
  menus.push_back(std::move(menu));
  EXPECT_EQ(describe_handle(0x08000005, true), "menu inst 5 (ID 12)");
  EXPECT_EQ(describe_handle(0x08000005), "134217733 (menu handle 5 (menu ID 12))");
  EXPECT_EQ(describe_handle(0x08000006), "134217734") << "a closed menu's handle";
  menus.pop_back();

  reset_plotslices_for_tests();
  plotslices.resize(10);
  // The low 21 bits hold the slot, 7, and the 3 sits above them: 0x60600007.
  const int32_t handle = int32_t(0x60000000u | (3u << 21) | 7u);
  plotslices[7].handle = handle;   // freed: the handle stays, the slice is gone
  EXPECT_EQ(describe_handle(handle), std::to_string(handle) + " (Freed slice 7)");
  EXPECT_EQ(describe_handle(handle, true), "Freed sl 7");
  // Slot 7 now holds 0x60800007, so the old handle no longer matches it, yet it is still described
  // by its slot number.
  plotslices[7].handle = int32_t(0x60000000u | (4u << 21) | 7u);   // reused by another slice's handle
  EXPECT_EQ(describe_handle(handle, true), "Freed sl 7");
  EXPECT_EQ(describe_handle(-3), "-3");
  reset_plotslices_for_tests();
}

TEST(FormationDescription, CountsEnemiesInOrderOfFirstAppearance) {
  auto names = [](int32_t id) -> std::string {
    switch (id) {
      case 1: return "Slime";
      case 5: return " ";
      case 9: return "Big Bat";
      default: return "?";
    }
  };
  // Enemy 1 stands in slots 0, 2 and 5, hence "Slime*3". The blank name of 5 gives way to its ID,
  // "Big Bat" loses its space, and the -1 slots are skipped.
  EXPECT_EQ(describe_formation({1, -1, 1, 5, 9, 1, -1, -1}, names), "Slime*3 Enemy5 BigBat");
  EXPECT_EQ(describe_formation({-1, -1, -1, -1, -1, -1, -1, -1}, names), "");
}
