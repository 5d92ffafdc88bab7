// Script slice handles: issuing, table growth, slot reuse and generations,
// validation of table entries, and handles given back from save games.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "savegame/saved_handles.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

enum class HandleIs { Live, Deleted, NotAHandle };

// What a script learns from a handle, by the table's rule: the slot is the
// low 21 bits; current when the entry holds a slice and the stored handle is
// the same; a deleted slice's handle when the stored one equals it or
// differs only in the generation bits.
HandleIs resolve(int32_t handle) {
  const int32_t slot = handle & 0x1FFFFF;
  if (slot > plotslices_upper_bound()) return HandleIs::NotAHandle;
  const PlotSliceEntry& entry = plotslices[static_cast<size_t>(slot)];
  if (entry.handle == 0) return HandleIs::NotAHandle;   // never given out
  if (entry.handle == handle && entry.slice) return HandleIs::Live;
  if (((entry.handle ^ handle) & ~0x1FE00000) == 0) return HandleIs::Deleted;
  return HandleIs::NotAHandle;
}

int32_t generation(int32_t handle) { return (handle >> 21) & 0xFF; }

class SliceHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_plotslices_for_tests(); }
  void TearDown() override { reset_plotslices_for_tests(); }

  // Bare records: the table never looks inside a slice beyond TableSlot.
  Slice* slice() { return &slices_.emplace_back(); }
  // The freeing step exactly as deletion does it.
  void release(Slice* s) {
    ASSERT_TRUE(slice_table_entry_valid(s));
    free_plotslice_handle(s);
  }

  std::deque<Slice> slices_;
};

TEST_F(SliceHandlesTest, FirstHandleIsSlotOneGenerationOne) {
  Slice* s = slice();
  const int handle = find_plotslice_handle(s);
  EXPECT_EQ(handle, 0x60000000 + 0x200000 + 1);
  EXPECT_EQ(s->TableSlot, 1);
  EXPECT_EQ(plotslices[1].slice, s);
  EXPECT_EQ(plotslices_search_start, 2);
  EXPECT_EQ(resolve(handle), HandleIs::Live);
  // Asking again gives the same handle and makes no new one.
  EXPECT_EQ(find_plotslice_handle(s), handle);
  EXPECT_EQ(plotslices_search_start, 2);
  EXPECT_EQ(plotslice_handle_of_slot(1), handle);
}

TEST_F(SliceHandlesTest, NullAndRepeatedCreationAreRefused) {
  LogCapture log;
  EXPECT_EQ(find_plotslice_handle(nullptr), 0);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(create_plotslice_handle(nullptr), 0);
  EXPECT_TRUE(log.contains("CREATE_PLOTSLICE_HANDLE: null ptr"));

  Slice* s = slice();
  const int handle = create_plotslice_handle(s);
  EXPECT_EQ(create_plotslice_handle(s), 0);
  EXPECT_TRUE(log.contains(" slice references plotslices(1) which has "));
  // The refused call changed nothing.
  EXPECT_EQ(s->TableSlot, 1);
  EXPECT_EQ(plotslices[1].handle, handle);
  EXPECT_EQ(plotslices_search_start, 2);
}

TEST_F(SliceHandlesTest, TableGrowsByHalfPlus32) {
  // {handles made in all, upper bound afterwards}
  const std::vector<std::pair<int, int>> steps = {{64, 64}, {65, 128}, {128, 128},
                                                  {129, 224}, {225, 368}};
  int made = 0;
  for (const auto& [total, upper] : steps) {
    while (made < total) {
      ASSERT_NE(create_plotslice_handle(slice()), 0);
      ++made;
    }
    EXPECT_EQ(plotslices_upper_bound(), upper) << "after " << total << " handles";
    EXPECT_EQ(slices_.back().TableSlot, total);
  }
  // Growing kept every entry.
  for (int slot = 1; slot <= made; ++slot)
    EXPECT_EQ(plotslices[static_cast<size_t>(slot)].slice, &slices_[static_cast<size_t>(slot - 1)]);
}

TEST_F(SliceHandlesTest, FreedSlotWaitsUntilMoreThan4000AreFreed) {
  std::vector<Slice*> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(slice());
    create_plotslice_handle(held.back());
  }
  const int old_handle = plotslices[5].handle;
  release(held[4]);
  EXPECT_EQ(plotslices[5].slice, nullptr);
  EXPECT_EQ(plotslices[5].handle, old_handle);   // kept to recognise the stale handle
  EXPECT_EQ(plotslices_reuse_count, 1);
  EXPECT_EQ(resolve(old_handle), HandleIs::Deleted);

  // The search goes on above the freed slot.
  Slice* next = slice();
  create_plotslice_handle(next);
  EXPECT_EQ(next->TableSlot, 9);

  // Free 4000 more slots below the search start: the counter passes 4000
  // and the following creation searches from slot 1 again, finding slot 5.
  std::vector<Slice*> batch;
  for (int i = 0; i < 4000; ++i) {
    batch.push_back(slice());
    create_plotslice_handle(batch.back());
  }
  Slice* keep = slice();
  create_plotslice_handle(keep);   // so that every freed slot lies below the search start
  for (Slice* s : batch) release(s);
  EXPECT_EQ(plotslices_reuse_count, 4001);

  Slice* reuser = slice();
  const int new_handle = create_plotslice_handle(reuser);
  EXPECT_EQ(reuser->TableSlot, 5);
  EXPECT_EQ(plotslices_reuse_count, 0);
  EXPECT_EQ(plotslices_search_start, 6);
  EXPECT_EQ(generation(new_handle), generation(old_handle) + 1);
  EXPECT_EQ(resolve(new_handle), HandleIs::Live);
  EXPECT_EQ(resolve(old_handle), HandleIs::Deleted);
}

TEST_F(SliceHandlesTest, GenerationWrapsAfter256Reuses) {
  Slice* s = slice();
  std::vector<int> handles;
  for (int i = 0; i < 257; ++i) {
    // Put the search back at slot 1 each time, as the restart after 4000
    // freed slots does, so that every handle reuses slot 1.
    plotslices_search_start = 1;
    handles.push_back(create_plotslice_handle(s));
    ASSERT_EQ(s->TableSlot, 1);
    release(s);
  }
  EXPECT_EQ(handles[254], 0x7FE00001);   // generation 255
  EXPECT_EQ(handles[255], 0x60000001);   // generation 0
  EXPECT_EQ(handles[256], 0x60200001);   // generation 1
  for (int handle : handles) EXPECT_GT(handle, 0);
}

TEST_F(SliceHandlesTest, ResolvingTellsDeletedFromForeignNumbers) {
  Slice* a = slice();
  const int handle = create_plotslice_handle(a);   // slot 1, generation 1
  const struct {
    int32_t number;
    HandleIs while_live;
    HandleIs after_delete;
  } cases[] = {
      {handle, HandleIs::Live, HandleIs::Deleted},
      // Another generation of the same slot.
      {handle + 0x200000, HandleIs::Deleted, HandleIs::Deleted},
      {handle & 0x1FFFFF, HandleIs::NotAHandle, HandleIs::NotAHandle},   // the bare slot
      {0x60200000 | 2, HandleIs::NotAHandle, HandleIs::NotAHandle},      // never given out
      {0x60200000 | 70, HandleIs::NotAHandle, HandleIs::NotAHandle},     // beyond the table
      {0, HandleIs::NotAHandle, HandleIs::NotAHandle},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.number), c.while_live) << std::hex << c.number;
  release(a);
  for (const auto& c : cases)
    EXPECT_EQ(resolve(c.number), c.after_delete) << std::hex << c.number;
}

TEST_F(SliceHandlesTest, EntryValidation) {
  LogCapture log;
  Slice* s = slice();
  EXPECT_FALSE(slice_table_entry_valid(s));   // no slot: silently false
  EXPECT_FALSE(slice_table_entry_valid(nullptr));
  EXPECT_EQ(log.text(), "");

  create_plotslice_handle(s);
  EXPECT_TRUE(slice_table_entry_valid(s));

  Slice* stranger = slice();
  stranger->TableSlot = 1;   // claims a slot that holds another slice
  EXPECT_FALSE(slice_table_entry_valid(stranger));
  EXPECT_TRUE(log.contains("TableSlot mismatch! Slice "));
  EXPECT_TRUE(log.contains(" slot is 1 which has "));

  stranger->TableSlot = 500;
  EXPECT_FALSE(slice_table_entry_valid(stranger));
  EXPECT_TRUE(log.contains("TableSlot for "));
  EXPECT_TRUE(log.contains(" is invalid: 500"));
  EXPECT_EQ(plotslice_handle_of_slot(500), 0);
  EXPECT_EQ(plotslice_handle_of_slot(-1), 0);
}

TEST_F(SliceHandlesTest, TableStopsAtTheLargestSlot) {
  // A table just short of the limit grows only up to slot 2097151.
  plotslices.resize(2000001);
  plotslices_search_start = 2000001;
  Slice* s = slice();
  EXPECT_EQ(create_plotslice_handle(s), 0x60200000 | 2000001);
  EXPECT_EQ(plotslices_upper_bound(), 0x1FFFFF);

  // With every slot up to the limit taken, creation fails with 0.
  plotslices_search_start = 0x1FFFFF + 1;
  Slice* over = slice();
  EXPECT_EQ(create_plotslice_handle(over), 0);
  EXPECT_EQ(over->TableSlot, 0);
  EXPECT_EQ(plotslices_upper_bound(), 0x1FFFFF);
}

TEST_F(SliceHandlesTest, DeletingASliceFreesItsEntry) {
  Slice* root = NewSlice(nullptr);
  Slice* child = NewSlice(root);
  const int root_handle = find_plotslice_handle(root);
  const int child_handle = find_plotslice_handle(child);
  DeleteSlice(&root);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(plotslices[1].slice, nullptr);
  EXPECT_EQ(plotslices[2].slice, nullptr);
  EXPECT_EQ(resolve(root_handle), HandleIs::Deleted);
  EXPECT_EQ(resolve(child_handle), HandleIs::Deleted);
  EXPECT_EQ(plotslices_reuse_count, 2);
}

// ---- Handles given back from save games ------------------------------------

TEST_F(SliceHandlesTest, RestoredHandleGrowsTheTableToHoldItsSlot) {
  plotslices.resize(256);   // last index 255
  Slice* s = slice();
  const int32_t saved = 0x60000000 | (7 << 21) | 3000;
  RESTORE_SAVED_PLOTSLICE_HANDLE(s, saved);
  EXPECT_EQ(plotslices_upper_bound(), 4532);
  EXPECT_EQ(s->TableSlot, 3000);
  EXPECT_EQ(plotslices[3000].slice, s);
  // The generation is kept: scripts holding the handle reach the slice.
  EXPECT_EQ(find_plotslice_handle(s), saved);
  EXPECT_EQ(resolve(saved), HandleIs::Live);
  EXPECT_TRUE(slice_table_entry_valid(s));
}

TEST_F(SliceHandlesTest, RestoredHandlesByRange) {
  const struct {
    int32_t handle;
    bool accepted;
  } cases[] = {
      {7, true},                                 // an old save's handle: bits 27-31 clear
      {0x07E00009, true},                        // highest old range
      {0x60200008, true},                        // this player's form
      {0x7FE0000A, true},                        // generation 255
      {static_cast<int32_t>(5u << 27) | 11, false},
      {static_cast<int32_t>(11u << 27) | 12, false},
      {static_cast<int32_t>(0x80000000u) | 13, false},   // negative
      {0x60200000, false},                       // slot 0 means "no handle"
  };
  for (const auto& c : cases) {
    reset_plotslices_for_tests();
    LogCapture log;
    Slice* s = slice();
    RESTORE_SAVED_PLOTSLICE_HANDLE(s, c.handle);
    const int32_t slot = c.handle & 0x1FFFFF;
    if (c.accepted) {
      EXPECT_EQ(s->TableSlot, slot) << c.handle;
      EXPECT_EQ(plotslice_handle_of_slot(slot), c.handle);
      EXPECT_EQ(log.text(), "") << c.handle;
    } else {
      EXPECT_EQ(s->TableSlot, 0) << c.handle;
      EXPECT_EQ(plotslices[static_cast<size_t>(slot)].slice, nullptr) << c.handle;
      EXPECT_TRUE(log.contains("Invalid saved slice handle " + std::to_string(c.handle) +
                               " in RSAV"))
          << c.handle;
    }
  }
}

TEST_F(SliceHandlesTest, RestoreRefusals) {
  LogCapture log;
  RESTORE_SAVED_PLOTSLICE_HANDLE(nullptr, 0x60200001);
  EXPECT_TRUE(log.contains("RESTORE_SAVED_PLOTSLICE_HANDLE: null ptr"));

  Slice* live = slice();
  const int live_handle = create_plotslice_handle(live);   // slot 1
  Slice* loaded = slice();
  RESTORE_SAVED_PLOTSLICE_HANDLE(loaded, 0x60400001);
  EXPECT_TRUE(log.contains("RESTORE_SAVED_PLOTSLICE_HANDLE: non-empty plotslices(1)"));
  EXPECT_EQ(loaded->TableSlot, 0);
  EXPECT_EQ(plotslices[1].slice, live);
  EXPECT_EQ(plotslices[1].handle, live_handle);

  RESTORE_SAVED_PLOTSLICE_HANDLE(live, 0x60200002);
  EXPECT_TRUE(log.contains(
      "RESTORE_SAVED_PLOTSLICE_HANDLE: shouldn't be called on a slice with existing TableSlot"));
  EXPECT_EQ(live->TableSlot, 1);
  EXPECT_EQ(plotslices[2].slice, nullptr);
}

TEST_F(SliceHandlesTest, NewHandlesStepOverRestoredSlots) {
  Slice* restored = slice();
  RESTORE_SAVED_PLOTSLICE_HANDLE(restored, 0x60000000 | (9 << 21) | 1);
  Slice* fresh = slice();
  create_plotslice_handle(fresh);
  EXPECT_EQ(fresh->TableSlot, 2);
  // Once the restored slice dies, its slot's next handle continues its
  // generation.
  release(restored);
  plotslices_search_start = 1;
  Slice* later = slice();
  EXPECT_EQ(create_plotslice_handle(later), 0x60000000 | (10 << 21) | 1);
}

}  // namespace
