// The intrusive list and the small shared helpers.
#include "core/dlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "core/small_helpers.h"
#include "storage/reload.h"
#include "storage/reload_scratch.h"

namespace {

// The links sit in the middle of the record, as they do in menu items.
struct Item {
  explicit Item(int32_t v = 0) : value(v) {}
  int32_t value = 0;
  Item* next = nullptr;
  Item* prev = nullptr;
  std::string caption;
};

class DListTest : public ::testing::Test {
 protected:
  // The list learns only where next lies, so prev has to be found from there. The two pointers
  // must stay side by side in this order when fields are added to Item.
  void SetUp() override { dlist_construct(list, int32_t(offsetof(Item, next))); }
  // Values from first to last, checked against the prev links and count.
  std::vector<int> order() const {
    // Follows next from the first item and checks on the way that prev leads back, then that last
    // and numitems agree. A half-updated link therefore fails here even if the forward order looks
    // right.
    std::vector<int> out;
    Item* last = nullptr;
    for (auto* it = static_cast<Item*>(list.first); it; it = it->next) {
      EXPECT_EQ(it->prev, last);
      out.push_back(it->value);
      last = it;
    }
    EXPECT_EQ(list.last, last);
    EXPECT_EQ(list.numitems, int(out.size()));
    return out;
  }
  DList list;
  Item a{1}, b{2}, c{3};
};

TEST_F(DListTest, InsertBeforeAndAtEnd) {
  // A null position means the end of the list, which also covers the first insert into an empty
  // one.
  dlist_insert_before(list, nullptr, &a);
  dlist_insert_before(list, nullptr, &c);
  dlist_insert_before(list, &c, &b);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
  Item front{0};
  dlist_insert_before(list, &a, &front);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(dlist_find(list, &front), 0);
  EXPECT_EQ(dlist_find(list, &c), 3);
  Item loose{9};
  // Positions count from 0, and an item outside the list gives -1.
  EXPECT_EQ(dlist_find(list, &loose), -1);
}

TEST_F(DListTest, RemoveFromEachPosition) {
  for (Item* it : {&a, &b, &c}) dlist_insert_before(list, nullptr, it);
  dlist_remove(list, &b);
  EXPECT_EQ(order(), (std::vector<int>{1, 3}));
  // Removal clears the item's links, so it can be put into a list again without stale neighbours.
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.prev, nullptr);
  dlist_remove(list, &b);   // not linked: nothing
  EXPECT_EQ(order(), (std::vector<int>{1, 3}));
  dlist_remove(list, &a);
  EXPECT_EQ(order(), (std::vector<int>{3}));
  // c is now the sole item, so both its links are null although it is still in the list. Null
  // links alone therefore can't mean "not linked"; the next removal of c, from an empty list, must
  // change nothing.
  dlist_remove(list, &c);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.numitems, 0);
  dlist_remove(list, &c);
  EXPECT_EQ(list.numitems, 0);
}

TEST(SmallHelpers, RangeFraction) {
  // The fraction is (value - low) / (high - low), held to 0..1, and the range may run downwards: 2
  // in 10..0 gives -8 / -10 = 0.8, while 12 in 10..0 gives -0.2 and becomes 0.
  struct Case {
    double value, low, high, want;
  } cases[] = {
      {5, 0, 10, 0.5}, {5, 10, 0, 0.5}, {-1, 0, 10, 0}, {11, 0, 10, 1},
      {0, 0, 10, 0},   {10, 0, 10, 1},  {2, 10, 0, 0.8}, {12, 10, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(range_fraction(c.value, c.low, c.high), c.want)
        << c.value << " in " << c.low << ".." << c.high;
  }
}

TEST(SmallHelpers, IsFiniteSingle) {
  EXPECT_TRUE(is_finite_single(0.0f));
  EXPECT_TRUE(is_finite_single(std::numeric_limits<float>::max()));
  EXPECT_TRUE(is_finite_single(-std::numeric_limits<float>::max()));
  EXPECT_FALSE(is_finite_single(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_finite_single(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_finite_single(std::nanf("")));
}

TEST(SmallHelpers, AppendKeepsLowerBound) {
  // This array starts with one element at index -1, so the first real entry lands at index 0,
  // which is also what the append returns.
  FixedArray<int32_t> ints{-1, {0}};   // the empty-list convention
  EXPECT_EQ(int_array_append(ints, 7), 0);
  EXPECT_EQ(ints.lbound, -1);
  EXPECT_EQ(ints[0], 7);
  FixedArray<std::string> texts{1, {"a"}};
  strarray_append(texts, "b");
  EXPECT_EQ(texts.ubound(), 2);
  EXPECT_EQ(texts[2], "b");
  FixedArray<IntStrPair> pairs{0, {}};
  int_str_pair_append(pairs, 4, "four");
  ASSERT_EQ(pairs.ubound(), 0);
  EXPECT_EQ(pairs[0].i, 4);
  EXPECT_EQ(pairs[0].s, "four");
}

TEST(SmallHelpers, StringsToMenuItems) {
  FixedArray<std::string> captions{0, {"Yes", "No", "Maybe"}};
  FixedArray<int32_t> flags{0, {0, -1, 0}};
  // Starts as null; the call allocates the array and the caller must free it, as at the end of
  // this test.
  TypedArray items = nullptr;
  strings_to_menu_items(captions, &items, &flags);
  ASSERT_EQ(array_length(items), 3);
  auto* it = static_cast<BasicMenuItem*>(items);
  EXPECT_EQ(it[0].text, "Yes");
  EXPECT_EQ(it[1].text, "No");
  // One nonzero flag sets both fields: the item can't be chosen and is shown as disabled.
  EXPECT_EQ(it[1].unselectable, -1);
  EXPECT_EQ(it[1].disabled, -1);
  EXPECT_EQ(it[2].disabled, 0);
  EXPECT_EQ(it[2].col, 0);
  array_free(&items);
}

TEST(SmallHelpers, InterpolateText) {
  // "cat" -> "car": delete "t", type "r", over three steps.
  EXPECT_EQ(interpolate_text("cat", "car", 0.0), "cat");
  // One deletion, one typed letter and the held last step make three: 0.4 * 3 = 1.2 gives step 1,
  // "ca", and 0.7 * 3 = 2.1 gives step 2, "car". The shared start "ca" is never deleted.
  EXPECT_EQ(interpolate_text("cat", "car", 0.4), "ca");
  EXPECT_EQ(interpolate_text("cat", "car", 0.7), "car");
  EXPECT_EQ(interpolate_text("cat", "car", 1.0), "car");
  // "ab" -> "xyz": ab, a, "", x, xy, xyz, and xyz held for the last step.
  const char* steps[] = {"ab", "a", "", "x", "xy", "xyz", "xyz"};
  // Two deletions, three letters and the held step make six, so k / 6 lands on step k. Positions
  // outside 0..1 give the first or last text.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(interpolate_text("ab", "xyz", k / 6.0), steps[k]) << k;
  EXPECT_EQ(interpolate_text("ab", "xyz", -2.0), "ab");
  EXPECT_EQ(interpolate_text("ab", "xyz", 9.0), "xyz");
  EXPECT_EQ(interpolate_text("same", "same", 0.3), "same");
}

TEST(SmallHelpers, ScratchDocumentIsKept) {
  Reload::Doc* doc = scratch_reload_doc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(scratch_reload_doc(), doc);
}

}  // namespace
