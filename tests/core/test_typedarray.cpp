/*
 * Exercises the typed array calls: growth and shrinking, element lifetimes, insertion and
 * deletion, whole-array copies, sorting, the heap functions and fatal misuse. A TypedArray
 * variable points straight at element 0, so the tests cast it to the element type, while the type
 * table given to array_new supplies construction, copying and comparison. Calls that may move or
 * free the block take the variable's address and update it; a pointer fetched earlier may go
 * stale. Recoverable mistakes are looked up in the debug log; fatal ones run in a child process,
 * checked by exit code and error text.
 */
#include "core/typedarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/typetable.h"
#include "support/core_state_hooks.h"
#include "support/temp_log.h"

namespace {

// Reports land in the debug log; the start-up text keeps them in memory and
// the log file goes to a folder of the test's own.
class TypedArrayTest : public TempLogTest {
 protected:
  TypedArrayTest() : TempLogTest("qnd_array", kTempLogResetErrors) {}
};

// Room in the block counted in elements, not bytes, and including those in use: length 3 with a
// reserve of 5 reads as 8.
int capacity_of(TypedArray array) { return array_header(array)->allocated; }

// Asks for the whole room up front, so these appends do not move the block. With no reserve the
// array comes back exactly full, which other tests use to force a move on the next append. The
// caller must free it.
TypedArray make_ints(std::initializer_list<int32_t> values, int reserve = 0) {
  TypedArray array = nullptr;
  array_new(&array, 0, reserve + static_cast<int>(values.size()), &type_table_integer);
  for (int32_t v : values) array_append(&array, &v);
  return array;
}

// Copies the elements out, so the result stays valid after the array grows or is freed. A null
// array has length 0 and gives an empty vector. Nothing checks that the elements are 4-byte
// integers.
std::vector<int32_t> ints_of(TypedArray array) {
  const auto* p = static_cast<const int32_t*>(array);
  return std::vector<int32_t>(p, p + array_length(array));
}

std::vector<std::string> strings_of(TypedArray array) {
  const auto* p = static_cast<const std::string*>(array);
  return std::vector<std::string>(p, p + array_length(array));
}

// Long enough to live on the heap, so a lost or doubled string shows under
// the sanitizer; short ones live inside the std::string and break when moved
// bitwise.
const std::string long_text(const char* stem) { return std::string(stem) + std::string(40, '.'); }

// An element type that records its life: "c" constructed (value -1),
// "k<v>" copied, "d<v>" destroyed.
std::vector<std::string> events;
void tracked_ctor(void* e) {
  *static_cast<int32_t*>(e) = -1;
  events.push_back("c");
}
void tracked_copy(void* d, const void* s) {
  *static_cast<int32_t*>(d) = *static_cast<const int32_t*>(s);
  events.push_back("k" + std::to_string(*static_cast<const int32_t*>(s)));
}
void tracked_dtor(void* e) { events.push_back("d" + std::to_string(*static_cast<int32_t*>(e))); }
const TypeTable tracked_type = {
    .element_len = 4, .ctor = tracked_ctor, .copyctor = tracked_copy, .dtor = tracked_dtor,
    .name = "tracked"};

// Same size as "integer" but no comparison at all.
const TypeTable opaque_int_type = {.element_len = 4, .name = "opaque int"};

// --- Growth ---------------------------------------------------------------

TEST_F(TypedArrayTest, AppendingOneAtATimeGrowsByHalfPlusThree) {
  TypedArray array = nullptr;
  array_new(&array, 0, 0, &type_table_integer);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array_length(array), 0);
  EXPECT_EQ(capacity_of(array), 0);
  std::vector<int> capacities;
  for (int32_t i = 0; i < 100; ++i) {
    array_append(&array, &i);
    if (capacities.empty() || capacities.back() != capacity_of(array))
      capacities.push_back(capacity_of(array));
  }
  // When the room runs out, the new room is the needed length plus half of it, rounded down, plus
  // 3. The first append gets 1 + 0 + 3 = 4, the fifth 5 + 2 + 3 = 10, the eleventh 11 + 5 + 3 =
  // 19, and the last step is 86 + 43 + 3 = 132.
  EXPECT_EQ(capacities, (std::vector<int>{4, 10, 19, 33, 54, 85, 132}));
  EXPECT_EQ(ints_of(array)[99], 99);
  array_free(&array);
  EXPECT_EQ(array, nullptr);
}

TEST_F(TypedArrayTest, ReserveIsUsedBeforeTheBlockMoves) {
  TypedArray array = nullptr;
  array_new(&array, 3, 5, &type_table_integer);
  EXPECT_EQ(array_length(array), 3);
  EXPECT_EQ(capacity_of(array), 8);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{0, 0, 0}));   // zero-filled
  const void* block = array;
  for (int32_t i = 0; i < 5; ++i) array_append(&array, &i);
  // Five appends fill the reserve exactly, 3 + 5 = 8, so the address must not change and element
  // pointers stay usable.
  EXPECT_EQ(array, block);
  EXPECT_EQ(capacity_of(array), 8);
  int32_t ninth = 9;
  array_append(&array, &ninth);
  // The ninth element no longer fits, and growth counts from the needed length 9, not from the old
  // room 8, which gives 16.
  EXPECT_EQ(capacity_of(array), 9 + 4 + 3);
  array_free(&array);
}

TEST_F(TypedArrayTest, ResizeKeepsTheBlockUntilBelowAQuarterOfItsRoom) {
  struct Case {
    int capacity, new_length, expected_capacity;
  };
  // The block stays when the new length fits and length + 1 is at least a quarter of the room,
  // divided as integers. For 8 -> 1 that is 2 >= 2, so it stays; for 9 -> 0 it is 1 < 2, so the
  // room drops to 0; for 3 -> 0 the quarter is 0, so it stays. A length beyond the room grows as
  // in an append: 100 -> 101 gives 154.
  const Case cases[] = {
      {100, 24, 100},  // 24 + 1 >= 25
      {100, 23, 23},   // shrinks to exactly the length
      {100, 100, 100}, {100, 101, 101 + 50 + 3}, {0, 1, 4}, {8, 1, 8}, {9, 0, 0}, {3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " -> " + std::to_string(c.new_length));
    TypedArray array = nullptr;
    array_new(&array, 0, c.capacity, &type_table_integer);
    ASSERT_EQ(capacity_of(array), c.capacity);
    array_resize(&array, c.new_length);
    EXPECT_EQ(array_length(array), c.new_length);
    EXPECT_EQ(capacity_of(array), c.expected_capacity);
    array_free(&array);
  }
}

TEST_F(TypedArrayTest, TheTemporaryFlagSurvivesLengthChanges) {
  TypedArray array = make_ints({1, 2});
  array_temp(array);
  // Starting from a full room of 2, the block grows at lengths 3, 8 and 16, to rooms of 7, 15 and
  // 27, so the mark has to be carried over each time.
  for (int32_t i = 0; i < 20; ++i) array_append(&array, &i);   // moves the block
  EXPECT_TRUE(array_is_temp(array));
  EXPECT_EQ(array_length(array), 22);
  // The second argument is how many elements to drop, not the new length: 22 - 21 leaves 1. That
  // is below a quarter of the room of 27, so the block shrinks and the mark must survive that too.
  array_shrink(&array, 21);
  EXPECT_TRUE(array_is_temp(array));
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{1}));
  array_free(&array);
}

TEST_F(TypedArrayTest, NewElementsAreConstructedAndOldOnesDestroyedLastFirst) {
  events.clear();
  TypedArray array = nullptr;
  array_new(&array, 2, 0, &tracked_type);
  EXPECT_EQ(events, (std::vector<std::string>{"c", "c"}));
  auto* e = static_cast<int32_t*>(array);
  e[0] = 10;
  e[1] = 11;
  int32_t v = 12;
  array_append(&array, &v);
  v = 13;
  array_append(&array, &v);
  events.clear();
  array_resize(&array, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"d13", "d12", "d11"}));
  events.clear();
  array_expand(&array, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"c", "c"}));
  static_cast<int32_t*>(array)[1] = 21;
  static_cast<int32_t*>(array)[2] = 22;
  events.clear();
  array_new(&array, 0, 0, &tracked_type);   // frees what the variable held
  EXPECT_EQ(events, (std::vector<std::string>{"d22", "d21", "d10"}));
  for (int32_t i = 0; i < 5; ++i) array_append(&array, &i);
  events.clear();
  // The slice is half open: elements 1, 2 and 3 go, last first, and 4 slides down to index 1. Its
  // move leaves no event, so elements are relocated without the copy constructor or destructor.
  array_delete_slice(&array, 1, 4);
  EXPECT_EQ(events, (std::vector<std::string>{"d3", "d2", "d1"}));
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{0, 4}));
  events.clear();
  array_free(&array);
  EXPECT_EQ(events, (std::vector<std::string>{"d4", "d0"}));
}

// --- Append, insert, delete -------------------------------------------------

TEST_F(TypedArrayTest, AppendingAnElementOfTheSameArrayWhileTheBlockMoves) {
  TypedArray ints = make_ints({7, 8, 9, 10});
  // The source pointer used next leads into the block itself. With no spare room the append must
  // move that block, so the value has to be read while the old memory is still valid. A spare slot
  // would hide the case.
  ASSERT_EQ(capacity_of(ints), array_length(ints));
  array_append(&ints, array_index(ints, 0));
  EXPECT_GT(capacity_of(ints), 4);
  EXPECT_EQ(ints_of(ints), (std::vector<int32_t>{7, 8, 9, 10, 7}));
  array_free(&ints);

  // Short text lives inside the string object and long text on the heap, so both are tried. Length
  // 4 with no reserve makes the array full, and element 2 is left as constructed to show that an
  // empty string moves as well.
  for (const std::string& first : {std::string("short"), long_text("long")}) {
    SCOPED_TRACE(first);
    TypedArray strings = nullptr;
    array_new(&strings, 4, 0, &type_table_string);
    auto* s = static_cast<std::string*>(strings);
    s[0] = first;
    s[1] = "b";
    s[3] = long_text("d");
    array_append(&strings, array_index(strings, 0));
    EXPECT_EQ(strings_of(strings),
              (std::vector<std::string>{first, "b", "", long_text("d"), first}));
    array_free(&strings);
  }
}

TEST_F(TypedArrayTest, InsertPlacesTheValueAndMovesTheTailUp) {
  TypedArray array = make_ints({1, 2, 3});
  int32_t v = 9;
  array_insert(&array, 0, &v);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{9, 1, 2, 3}));
  v = 8;
  array_insert(&array, 4, &v);
  array_insert(&array, 2, &v);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{9, 1, 8, 2, 3, 8}));
  // A value from the same array is copied before the tail moves over it.
  array_insert(&array, 1, array_index(array, 4));
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{9, 3, 1, 8, 2, 3, 8}));
  array_free(&array);

  TypedArray strings = nullptr;
  array_new(&strings, 3, 0, &type_table_string);
  auto* s = static_cast<std::string*>(strings);
  s[0] = "a";
  s[1] = long_text("b");
  s[2] = "c";
  // The source index refers to the array before the insertion: {a, b, c} becomes {b, a, b, c} from
  // index 1, then {b, c, a, b, c} from index 3. Both sources lie in the tail that moves up.
  array_insert(&strings, 0, array_index(strings, 1));
  array_insert(&strings, 1, array_index(strings, 3));
  EXPECT_EQ(strings_of(strings),
            (std::vector<std::string>{long_text("b"), "c", "a", long_text("b"), "c"}));
  array_free(&strings);
}

TEST_F(TypedArrayTest, InsertBeyondTheEndIsReportedAndChangesNothing) {
  TypedArray array = make_ints({1, 2, 3});
  int32_t v = 5;
  for (int position : {4, -1}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(array_insert(&array, position, &v), array);
    EXPECT_TRUE(logged("array_insert: tried to insert at position " + std::to_string(position) +
                       " of array of length 3"));
    EXPECT_EQ(ints_of(array), (std::vector<int32_t>{1, 2, 3}));
  }
  array_free(&array);
}

TEST_F(TypedArrayTest, DeleteSliceChecksItsBounds) {
  struct Case {
    int from, to;
    std::vector<int32_t> result;
    bool reported;
  };
  // An empty slice such as 2, 2 is legal and silent. Reversed bounds, an end beyond 3 and a
  // negative bound on either side are logged and leave the elements alone.
  const Case cases[] = {
      {2, 2, {1, 2, 3}, false}, {0, 3, {}, false},       {0, 1, {2, 3}, false},
      {1, 3, {1}, false},       {3, 2, {1, 2, 3}, true}, {2, 4, {1, 2, 3}, true},
      {-1, 1, {1, 2, 3}, true}, {0, -1, {1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ", " + std::to_string(c.to));
    // Clears the log for each case, so that a report from an earlier one cannot be found again;
    // the folder is set anew afterwards.
    reset_debug_log_state();
    log_dir = dir.string() + "/";
    TypedArray array = make_ints({1, 2, 3});
    array_delete_slice(&array, c.from, c.to);
    ASSERT_NE(array, nullptr);   // emptied, not freed
    EXPECT_EQ(ints_of(array), c.result);
    const std::string report = "array_delete_slice: invalid slice [" + std::to_string(c.from) +
                               ", " + std::to_string(c.to) + ") of array of length 3";
    EXPECT_EQ(logged(report), c.reported);
    array_free(&array);
  }
}

TEST_F(TypedArrayTest, FindAndRemoveTakeTheFirstEqualElement) {
  TypedArray array = make_ints({4, 7, 4});
  int32_t four = 4, nine = 9;
  EXPECT_EQ(array_find(array, &four), 0);
  EXPECT_EQ(array_find(array, &nine), -1);
  EXPECT_EQ(array_remove(&array, &four), 0);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{7, 4}));
  EXPECT_EQ(array_remove(&array, &nine), -1);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{7, 4}));
  array_free(&array);
}

TEST_F(TypedArrayTest, IndexOutOfRangeIsABugAndGivesNull) {
  TypedArray array = make_ints({1, 2, 3});
  EXPECT_EQ(array_index(array, 2), static_cast<int32_t*>(array) + 2);
  EXPECT_EQ(array_end(array), static_cast<int32_t*>(array) + 3);
  EXPECT_EQ(array_index(array, -1), nullptr);
  EXPECT_TRUE(logged("array_index: out of bounds array access, index -1 in length 3 array of integer"));
  EXPECT_EQ(array_index(array, 3), nullptr);
  EXPECT_TRUE(logged("array_index: out of bounds array access, index 3 in length 3 array of integer"));
  array_free(&array);
  // These three calls accept a null array, unlike array_index, which ends the program on one.
  EXPECT_EQ(array_length(nullptr), 0);
  EXPECT_EQ(array_type(nullptr), nullptr);
  EXPECT_EQ(array_end(nullptr), nullptr);
}

// --- Whole arrays -----------------------------------------------------------

TEST_F(TypedArrayTest, AssignTakesATemporaryOverAndCopiesAnyOther) {
  TypedArray src = make_ints({1, 2, 3}, 5);
  TypedArray dest = make_ints({9});
  // The mark says that the array may be consumed. array_assign then hands over the block itself,
  // sets the source variable to null and clears the mark, so that a later assignment from dest
  // copies instead of taking the block away.
  array_temp(src);
  const void* block = src;
  array_assign(&dest, &src);
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(dest, block);
  EXPECT_FALSE(array_is_temp(dest));

  TypedArray copy = nullptr;
  array_assign(&copy, &dest);
  ASSERT_NE(copy, dest);
  EXPECT_EQ(capacity_of(copy), 3);
  static_cast<int32_t*>(copy)[0] = 100;
  EXPECT_EQ(ints_of(dest), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ints_of(copy), (std::vector<int32_t>{100, 2, 3}));

  // Assigning an array to its own variable keeps it (and consumes the mark).
  array_temp(copy);
  // Source and destination are one variable here, so freeing the destination first or nulling the
  // source last would lose the array.
  array_assign(&copy, &copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(array_is_temp(copy));
  EXPECT_EQ(ints_of(copy), (std::vector<int32_t>{100, 2, 3}));

  array_assign_d(&copy, &dest);   // always takes the block
  EXPECT_EQ(dest, nullptr);
  EXPECT_EQ(ints_of(copy), (std::vector<int32_t>{1, 2, 3}));
  array_free(&copy);
}

TEST_F(TypedArrayTest, AssignFromNullFreesDestAndLogsABug) {
  // Both functions log the same text, which names array_assign in either case. dest starts out
  // filled to show that it does not keep its old array.
  for (auto assign : {&array_assign, &array_assign_d}) {
    reset_debug_log_state();
    log_dir = dir.string() + "/";
    TypedArray dest = make_ints({1});
    TypedArray src = nullptr;
    assign(&dest, &src);
    EXPECT_EQ(dest, nullptr);
    EXPECT_TRUE(logged("! (BUG) array_assign: NULL src"));
  }
}

TEST_F(TypedArrayTest, AssignCopiesStringsIndependently) {
  TypedArray src = nullptr;
  array_new(&src, 2, 0, &type_table_string);
  static_cast<std::string*>(src)[0] = long_text("x");
  static_cast<std::string*>(src)[1] = "y";
  TypedArray copy = nullptr;
  array_assign(&copy, &src);
  static_cast<std::string*>(src)[0] = "changed";
  EXPECT_EQ(strings_of(copy), (std::vector<std::string>{long_text("x"), "y"}));
  array_free(&src);
  array_free(&copy);
}

TEST_F(TypedArrayTest, ExtendCopiesOrConsumes) {
  TypedArray dest = make_ints({1, 2});
  TypedArray src = make_ints({3, 4});
  array_extend(&dest, &src);
  EXPECT_EQ(ints_of(dest), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(ints_of(src), (std::vector<int32_t>{3, 4}));

  // With the mark set, the source is used up and its variable becomes null, so it needs no
  // array_free at the end.
  array_temp(src);
  array_extend(&dest, &src);
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(ints_of(dest), (std::vector<int32_t>{1, 2, 3, 4, 3, 4}));

  TypedArray none = nullptr;
  const void* before = dest;
  EXPECT_EQ(array_extend(&dest, &none), before);
  EXPECT_EQ(array_length(dest), 6);

  // By itself: the source moves with the block it is copied into.
  TypedArray twice = make_ints({5, 6});
  // The array is full at 2 and needs 4, so its block has to move while it is also the source; the
  // old source address is useless after that.
  array_extend(&twice, &twice);
  EXPECT_EQ(ints_of(twice), (std::vector<int32_t>{5, 6, 5, 6}));

  TypedArray more = make_ints({7});
  array_extend_d(&twice, &more);
  EXPECT_EQ(more, nullptr);
  EXPECT_EQ(ints_of(twice), (std::vector<int32_t>{5, 6, 5, 6, 7}));
  array_free(&dest);
  array_free(&twice);
}

TEST_F(TypedArrayTest, ExtendOfStringsMovesOrCopiesThemIntact) {
  TypedArray dest = nullptr, src = nullptr;
  array_new(&dest, 1, 0, &type_table_string);
  array_new(&src, 2, 0, &type_table_string);
  static_cast<std::string*>(dest)[0] = "d";
  static_cast<std::string*>(src)[0] = "s";
  static_cast<std::string*>(src)[1] = long_text("t");
  array_extend(&dest, &src);
  // Self-copying turns three strings into six; the marked source then adds its two, for eight in
  // all. The first extend had to leave src whole for that last step.
  array_extend(&dest, &dest);
  array_temp(src);
  array_extend(&dest, &src);
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(strings_of(dest), (std::vector<std::string>{"d", "s", long_text("t"), "d", "s",
                                                        long_text("t"), "s", long_text("t")}));
  array_free(&dest);
}

TEST_F(TypedArrayTest, ReverseGivesANewBlockThatIsNotTemporary) {
  TypedArray array = make_ints({1, 2, 3}, 10);
  array_temp(array);
  // The new block fits the 3 elements, so the reserve of 10 is gone. The mark goes too, whereas
  // append and shrink keep it. Pointers into the old block must not be used afterwards.
  array_reverse(&array);
  EXPECT_FALSE(array_is_temp(array));
  EXPECT_EQ(capacity_of(array), 3);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{3, 2, 1}));
  array_free(&array);

  TypedArray strings = nullptr;
  array_new(&strings, 3, 0, &type_table_string);
  static_cast<std::string*>(strings)[0] = "a";
  static_cast<std::string*>(strings)[2] = long_text("c");
  array_reverse(&strings);
  EXPECT_EQ(strings_of(strings), (std::vector<std::string>{long_text("c"), "", "a"}));
  array_free(&strings);
}

TEST_F(TypedArrayTest, EqualityComparesTypeLengthAndElements) {
  TypedArray a = make_ints({1, 2, 3});
  TypedArray b = make_ints({1, 2, 3}, 7);
  TypedArray shorter = make_ints({1, 2});
  TypedArray other = make_ints({1, 2, 4});
  EXPECT_TRUE(array_equal(a, b));
  EXPECT_FALSE(array_equal(a, shorter));
  EXPECT_FALSE(array_equal(a, other));
  // Takes the addresses of the variables, not the arrays, and returns 0 for equal.
  EXPECT_EQ(array_inequal(&a, &b), 0);
  EXPECT_NE(array_inequal(&a, &other), 0);

  // Another type of the same size is unequal; without any comparison the
  // bytes decide.
  TypedArray opaque = nullptr, opaque2 = nullptr;
  array_new(&opaque, 3, 0, &opaque_int_type);
  array_new(&opaque2, 3, 0, &opaque_int_type);
  for (int i = 0; i < 3; ++i) static_cast<int32_t*>(opaque)[i] = static_cast<int32_t*>(a)[i];
  EXPECT_FALSE(array_equal(a, opaque));
  EXPECT_FALSE(array_equal(opaque, opaque2));
  for (int i = 0; i < 3; ++i) static_cast<int32_t*>(opaque2)[i] = static_cast<int32_t*>(a)[i];
  EXPECT_TRUE(array_equal(opaque, opaque2));
  for (TypedArray* var : {&a, &b, &shorter, &other, &opaque, &opaque2}) array_free(var);
}

// Positive when b is the larger, so larger values sort first: for a = 5 and b = 9 the result is 4
// and 9 goes ahead. The difference has to fit an int, as it does for the values sorted here.
int descending(const void* a, const void* b) {
  return *static_cast<const int32_t*>(b) - *static_cast<const int32_t*>(a);
}

TEST_F(TypedArrayTest, SortUsesTheTypesOrderOrTheGivenOne) {
  TypedArray array = make_ints({5, -3, 9, 0, 5});
  array_sort(array, nullptr);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{-3, 0, 5, 5, 9}));
  array_sort(array, descending);
  EXPECT_EQ(ints_of(array), (std::vector<int32_t>{9, 5, 5, 0, -3}));
  array_free(&array);
}

// --- Heap -------------------------------------------------------------------

TEST_F(TypedArrayTest, HeapPopsInAscendingOrder) {
  TypedArray heap = nullptr;
  array_new(&heap, 0, 0, &type_table_integer);
  std::vector<int> rest;
  // array_heappush returns where the value came to rest. 5 lands at 0; 1 rises past it to 0; 3
  // stays at 2 under the smaller 1; the second 1 starts at 3, rises past 5 to 1 and stops below
  // its equal.
  for (int32_t v : {5, 1, 3, 1}) rest.push_back(array_heappush(&heap, &v, nullptr));
  EXPECT_EQ(rest, (std::vector<int>{0, 0, 2, 1}));
  std::vector<int32_t> popped;
  while (array_length(heap) > 0) {
    popped.push_back(*static_cast<int32_t*>(heap));
    array_heappop(&heap, nullptr);
  }
  EXPECT_EQ(popped, (std::vector<int32_t>{1, 1, 3, 5}));
  EXPECT_NE(heap, nullptr);
  array_free(&heap);
}

TEST_F(TypedArrayTest, HeapOfStringsKeepsEveryStringThroughManyMoves) {
  TypedArray heap = nullptr;
  array_new(&heap, 0, 0, &type_table_string);
  std::vector<std::string> expected;
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    std::string s = std::to_string(std::rand() % 1000);
    if (i % 3 == 0) s = long_text(s.c_str());
    expected.push_back(s);
    array_heappush(&heap, &s, nullptr);
    if (i % 10 == 9) {   // push a copy of an element already inside
      // The heap already holds more than i strings, so the remainder is i itself and the index is
      // in range: at i = 9 there are 10 elements and from is 9.
      const int from = i % array_length(heap);
      // Saved before the push, which may shift elements and leave another string at this index.
      expected.push_back(static_cast<std::string*>(heap)[from]);
      array_heappush(&heap, array_index(heap, from), nullptr);
    }
  }
  // Sorts with the comparison the heap uses, so both sides agree that numbers order as text, with
  // "100" before "99".
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return type_table_string.comp(&a, &b) < 0;
  });
  std::vector<std::string> popped;
  while (array_length(heap) > 0) {
    popped.push_back(*static_cast<std::string*>(heap));
    array_heappop(&heap, nullptr);
  }
  EXPECT_EQ(popped, expected);
  array_free(&heap);
}

// --- Fatal misuse -----------------------------------------------------------

TEST_F(TypedArrayTest, MisuseEndsTheProgramWithTheFatalBugText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int32_t v = 1;
  TypedArray none = nullptr;
  struct Case {
    const char* message;
    std::function<void()> misuse;
  };
  // The lambdas capture by reference but run in the child, so the parent goes on to the next case.
  // array_heappop tells a null array, which counts as an empty queue, from a null variable
  // address, which is uninitialised. array_shrink by 2 on length 1 becomes a resize to -1 and
  // carries that call's text. Extending a marked array by itself ends in the destructive version
  // and its check.
  const Case cases[] = {
      {"array_append: array uninitialised", [&] { array_append(&none, &v); }},
      {"array_insert: array uninitialised", [&] { array_insert(&none, 0, &v); }},
      {"array_delete_slice: array uninitialised", [&] { array_delete_slice(&none, 0, 0); }},
      {"array_resize: array uninitialised", [&] { array_resize(&none, 1); }},
      {"array_reverse: array uninitialised", [&] { array_reverse(&none); }},
      {"array_extend: array uninitialised",
       [&] { TypedArray s = make_ints({1}); array_extend(&none, &s); }},
      {"array_extend_d: dest array not initialised",
       [&] { TypedArray s = make_ints({1}); array_extend_d(&none, &s); }},
      {"array_find: array uninitialised", [&] { array_find(none, &v); }},
      {"array_sort: array uninitialised", [&] { array_sort(none, nullptr); }},
      {"array_index: array uninitialised", [&] { array_index(none, 0); }},
      {"array_equal: array uninitialised", [&] { array_equal(none, none); }},
      {"array_equal: array uninitialised", [&] { array_inequal(&none, &none); }},
      {"array_is_temp: array uninitialised", [&] { array_is_temp(none); }},
      {"array_temp: array uninitialised", [&] { array_temp(none); }},
      {"array_heappush: array uninitialised", [&] { array_heappush(nullptr, &v, nullptr); }},
      {"array_heappop: array uninitialised", [&] { array_heappop(nullptr, nullptr); }},
      {"array_heappop: pop from empty queue", [&] { array_heappop(&none, nullptr); }},
      {"array_heappop: pop from empty queue",
       [&] { TypedArray a = make_ints({}); array_heappop(&a, nullptr); }},
      {"array_new: invalid length -1",
       [&] { TypedArray a = nullptr; array_new(&a, -1, 0, &type_table_integer); }},
      {"array_new: invalid reserve -2",
       [&] { TypedArray a = nullptr; array_new(&a, 0, -2, &type_table_integer); }},
      {"array_new: invalid element_len 0",
       [&] { TypedArray a = nullptr; const TypeTable empty{}; array_new(&a, 0, 0, &empty); }},
      {"array_resize: invalid length -1", [&] { TypedArray a = make_ints({1}); array_resize(&a, -1); }},
      {"array_resize: invalid length -1", [&] { TypedArray a = make_ints({1}); array_shrink(&a, 2); }},
      {"array_expand: invalid amount -3. Use array_shrink instead",
       [&] { TypedArray a = make_ints({1}); array_expand(&a, -3); }},
      {"array_extend_d: trying to destructively extend array onto itself!",
       [&] { TypedArray a = make_ints({1}); array_extend_d(&a, &a); }},
      {"array_extend_d: trying to destructively extend array onto itself!",
       [&] { TypedArray a = make_ints({1}); array_temp(a); array_extend(&a, &a); }},
      {"array_extend_d: these arrays have different types! integer and opaque int",
       [&] {
         TypedArray a = make_ints({1}), b = nullptr;
         array_new(&b, 1, 0, &opaque_int_type);
         array_extend_d(&a, &b);
       }},
      {"array_find: no comparison function for opaque int",
       [&] { TypedArray a = nullptr; array_new(&a, 1, 0, &opaque_int_type); array_find(a, &v); }},
      {"array_sort: no comparison function for opaque int",
       [&] { TypedArray a = nullptr; array_new(&a, 1, 0, &opaque_int_type); array_sort(a, nullptr); }},
      {"array_heappush: no comparison function defined for opaque int",
       [&] { TypedArray a = nullptr; array_new(&a, 0, 0, &opaque_int_type); array_heappush(&a, &v, nullptr); }},
      {"array_heappop: no comparison function defined for opaque int",
       [&] { TypedArray a = nullptr; array_new(&a, 1, 0, &opaque_int_type); array_heappop(&a, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The message is matched as a pattern anywhere in the child's error output, and the exit code
    // must be 1; death by a signal would not pass.
    EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(TypedArrayTest, FatalReportsCarryTheSourceFileAndLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TypedArray none = nullptr;
  // The line number is left open, so edits to the source do not break the test, while the file
  // name must follow without a folder.
  EXPECT_EXIT(array_temp(none), ::testing::ExitedWithCode(1),
              "On line [0-9]+ in typedarray\\.cpp: array_temp: array uninitialised");
}

TEST_F(TypedArrayTest, AllocationBeyondThe32BitLimitIsAFatalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 600000000 elements of 4 bytes are 2400000000 bytes, above the 2147483647 that a signed 32-bit
  // size can hold.
  EXPECT_EXIT(
      {
        TypedArray a = nullptr;
        array_new(&a, 600000000, 0, &type_table_integer);
      },
      ::testing::ExitedWithCode(1), "mem_alloc: overflow; vector alloc=600000000");
  // 400000000 elements alone take 1600000000 bytes and would fit. Growth adds half as many again
  // plus 3, which makes 600000003 elements or 2400000012 bytes, and that exceeds the limit. The
  // report still names the requested length.
  EXPECT_EXIT(
      {
        TypedArray a = make_ints({1});
        array_resize(&a, 400000000);
      },
      ::testing::ExitedWithCode(1), "mem_resize: overflow; vector len=400000000");
}

}  // namespace
