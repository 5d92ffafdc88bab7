/*
 * Pins down what the type tables do with their elements: ordering, equality, text form, hash, heap
 * copy and release. Later tests put the tables to work inside typed arrays, where elements that
 * own memory must survive moves, and then check the helpers that convert between typed arrays,
 * fixed arrays with a lower bound and packed integer words, or that read and write integer 'extra'
 * arrays. Reports are read back from the debug log, which some tests reset between calls so that
 * an older line cannot count for a newer one.
 */
#include "core/typetable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/array_convert.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/hashtable.h"
#include "core/needs_menus.h"
#include "core/typedarray.h"
#include "core/xypair.h"
#include "support/core_state_hooks.h"
#include "support/temp_log.h"

namespace {

class TypeTableTest : public TempLogTest {
 protected:
  TypeTableTest() : TempLogTest("qnd_types", kTempLogResetErrors) {}
};

// A comparison may return any positive or negative number, so only its sign is checked against the
// table of cases.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

std::vector<std::string> strings_of(TypedArray array) {
  const auto* p = static_cast<const std::string*>(array);
  return std::vector<std::string>(p, p + array_length(array));
}
std::vector<int32_t> ints_of(TypedArray array) {
  const auto* p = static_cast<const int32_t*>(array);
  return std::vector<int32_t>(p, p + array_length(array));
}
TypedArray make_strings(const std::vector<std::string>& values) {
  TypedArray array = nullptr;
  array_new(&array, 0, 0, &type_table_string);
  for (const std::string& s : values) array_append(&array, &s);
  return array;
}

// --- Comparison and equality ------------------------------------------------

TEST_F(TypeTableTest, StringsCompareAsUnsignedBytesUpToAZeroByte) {
  using namespace std::string_literals;
  struct Case {
    std::string a, b;
    int expected;
  };
  // Text after a zero byte is not looked at, so "a\0x" equals "a\0y". An empty string is a case of
  // its own: it sorts before "\0x", though neither has anything before a zero byte. "\xff" comes
  // after "a" because bytes count as unsigned, 255 against 97.
  const Case cases[] = {
      {"", "", 0},           {"", "a", -1},          {"a", "", 1},
      {"", "\0x"s, -1},      {"B", "a", -1},         {"ab", "a", 1},
      {"a", "ab", -1},       {"a\0x"s, "a\0y"s, 0},  {"a", "a\0b"s, 0},
      {"\xff", "a", 1},      {"abc", "abd", -1},     {"same", "same", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(sign(type_table_string.comp(&c.a, &c.b)), c.expected);
  }
}

TEST_F(TypeTableTest, SortingStringsPutsEmptyOnesFirstInByteOrder) {
  TypedArray array = make_strings({"b", "", "a", std::string(30, 'z'), "B", "", "ab", "A"});
  array_sort(array, nullptr);
  EXPECT_EQ(strings_of(array),
            (std::vector<std::string>{"", "", "A", "B", "a", "ab", "b", std::string(30, 'z')}));
  array_free(&array);
}

TEST_F(TypeTableTest, DoublesAreEqualWithinARelativeTolerance) {
  struct Case {
    double a, b;
    bool equal;
  };
  // The allowed difference is 1e-15 times the magnitude, with a floor of 1e-15. Doubles near 1e20
  // lie 16384 apart, so 1e20 + 1e4 is stored as 1e20 + 16384, still within 1e5, while 1e20 + 1e6
  // is stored 999424 away and falls outside.
  const Case cases[] = {
      {1e20, 1e20 + 1e4, true},     // tolerance 1e5
      {1e20, 1e20 + 1e6, false},
      {0.5, 0.5 + 2e-15, false},    // tolerance 1e-15 below magnitude 1
      {0.5, 0.5 + 5e-16, true},
      {0.0, 0.0, true},
      {-3.0, 3.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(type_table_double.inequal(&c.a, &c.b) == 0, c.equal);
  }
  double x = 2.5, y = -1.0;
  EXPECT_EQ(type_table_double.comp(&x, &y), 1);
  EXPECT_EQ(type_table_double.comp(&y, &x), -1);

  TypedArray a = nullptr;
  array_new(&a, 2, 0, &type_table_double);
  static_cast<double*>(a)[0] = 1e20;
  const double near = 1e20 + 1e4;
  // near differs from 1e20 in its bits, so a bytewise search would miss it; the search goes by the
  // tolerant equality.
  EXPECT_EQ(array_find(a, &near), 0);
  array_free(&a);
}

TEST_F(TypeTableTest, PointersAndRecordsCompareAsTheTablesSay) {
  void* low = reinterpret_cast<void*>(0x10);
  // All bits set: read as a signed number it would be -1 and sort below 0x10.
  void* high = reinterpret_cast<void*>(~uintptr_t{0});
  EXPECT_EQ(type_table_any_ptr.comp(&low, &high), -1);   // unsigned addresses
  EXPECT_EQ(type_table_any_ptr.comp(&high, &low), 1);
  const char* t1 = "apple";
  const char* t2 = "banana";
  const char* none = nullptr;
  EXPECT_LT(type_table_zstring_ptr.comp(&t1, &t2), 0);
  EXPECT_LT(type_table_zstring_ptr.comp(&none, &t1), 0);   // no text reads as ""
  EXPECT_LT(type_table_zstring.comp("apple", "banana"), 0);
  XYPair p{1, 2}, q{1, 2}, r{2, 1};
  EXPECT_EQ(type_table_XYPair.comp(&p, &q), 0);
  EXPECT_NE(type_table_XYPair.comp(&p, &r), 0);
  EXPECT_EQ(type_table_XYPair.element_len, sizeof(XYPair));
  EXPECT_EQ(type_table_HashBucketItem.element_len, sizeof(HashBucketItem));
  EXPECT_EQ(type_table_TagRangeCheck.element_len, 16u);
  EXPECT_EQ(type_table_Slice_ptr.element_len, sizeof(void*));
  EXPECT_STREQ(type_table_Slice_ptr.name, "Slice ptr");
}

// --- Text forms -------------------------------------------------------------

TEST_F(TypeTableTest, TextFormsOfElements) {
  int32_t i = -17;
  EXPECT_EQ(type_table_integer.tostr(&i), "-17");
  for (auto [value, text] : std::vector<std::pair<double, std::string>>{
           {0.5, "0.5"}, {3.0, "3"}, {1e20, "1e+20"}, {-0.1, "-0.1"}, {1.0 / 3, "0.3333333333333333"}}) {
    EXPECT_EQ(type_table_double.tostr(&value), text);
  }
  std::string s = "say \"hi\"";
  EXPECT_EQ(type_table_string.tostr(&s), "\"say \"hi\"\"");   // no escaping
  EXPECT_EQ(type_table_zstring.tostr("abc"), "\"abc\"");
  const char* text = "xyz";
  const char* none = nullptr;
  EXPECT_EQ(type_table_zstring_ptr.tostr(&text), "\"xyz\"");
  EXPECT_EQ(type_table_zstring_ptr.tostr(&none), "\"\"");
  void* zero = nullptr;
  void* some = reinterpret_cast<void*>(0xABC0);
  EXPECT_EQ(type_table_any_ptr.tostr(&zero), "0x0");
  EXPECT_EQ(type_table_any_ptr.tostr(&some), "0xABC0");
}

TEST_F(TypeTableTest, VectorTextForm) {
  TypedArray none = nullptr;
  // A null array gives no text at all and an empty one a pair of brackets, so the two can be told
  // apart.
  EXPECT_EQ(vector_tostr(&none), "");
  TypedArray ints = nullptr;
  array_new(&ints, 0, 0, &type_table_integer);
  EXPECT_EQ(vector_tostr(&ints), "[]");
  for (int32_t v : {3, -1}) array_append(&ints, &v);
  EXPECT_EQ(vector_tostr(&ints), "[3, -1]");
  TypedArray pairs = nullptr;
  array_new(&pairs, 2, 0, &type_table_XYPair);   // a type without a text form
  EXPECT_EQ(vector_tostr(&pairs), "[<XYPair>, <XYPair>]");
  TypedArray strings = make_strings({"a", ""});
  EXPECT_EQ(vector_tostr(&strings), "[\"a\", \"\"]");
  for (TypedArray* var : {&ints, &pairs, &strings}) array_free(var);
}

// --- Heap copies and hashes -------------------------------------------------

TEST_F(TypeTableTest, HeapCopiesAreSeparateAndDeleteIgnoresNull) {
  std::string s(50, 's');
  auto* copy = static_cast<std::string*>(type_table_string.copy(&s));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &s);
  EXPECT_EQ(*copy, s);
  type_table_string.delete_(copy);

  char* z = static_cast<char*>(type_table_zstring.copy("zed"));
  EXPECT_STREQ(z, "zed");
  type_table_zstring.delete_(z);
  EXPECT_EQ(type_table_zstring.copy(nullptr), nullptr);

  int32_t i = 42;
  auto* ic = static_cast<int32_t*>(type_table_integer.copy(&i));
  EXPECT_EQ(*ic, 42);
  type_table_integer.delete_(ic);

  // Pointer types copy the pointer only.
  TypedArray inner = nullptr;
  array_new(&inner, 1, 0, &type_table_integer);
  // The new cell holds the same array address, and delete_ releases only the cell, so inner is
  // still alive and must be freed on its own. Appending such an element to an array is different:
  // there the inner array itself is copied.
  auto* pc = static_cast<TypedArray*>(type_table_integer_ptr.copy(&inner));
  EXPECT_EQ(*pc, inner);
  type_table_integer_ptr.delete_(pc);
  array_free(&inner);

  for (const TypeTable* t : {&type_table_integer, &type_table_double, &type_table_string,
                             &type_table_zstring, &type_table_zstring_ptr, &type_table_any_ptr,
                             &type_table_integer_ptr, &type_table_XYPair, &type_table_Slice_ptr}) {
    SCOPED_TRACE(t->name);
    t->delete_(nullptr);
  }
}

TEST_F(TypeTableTest, TextHashesAreHashBytesOfTheText) {
  std::string s = "abc";
  EXPECT_EQ(type_table_string.hash(&s), hash_bytes("abc", 3));
  // The fixed number guards the hash function itself; the line above would still pass if both of
  // its sides changed together.
  EXPECT_EQ(type_table_string.hash(&s), 0x79E579E5u);
  EXPECT_EQ(type_table_zstring.hash("abc"), 0x79E579E5u);
}

// --- Arrays of owning elements ----------------------------------------------

TEST_F(TypeTableTest, StringArraysReleaseTheirStrings) {
  // Heap-held strings: a lost or doubled release shows under the sanitizer.
  TypedArray array = nullptr;
  array_new(&array, 5, 0, &type_table_string);
  for (int i = 0; i < 5; ++i) static_cast<std::string*>(array)[i] = std::string(40, char('a' + i));
  // From a, b, c, d, e the slice [1, 3) removes b and c, so e ends at index 2. The resize to 10
  // then constructs elements 3 to 9 as empty strings.
  array_delete_slice(&array, 1, 3);
  array_resize(&array, 10);
  EXPECT_EQ(strings_of(array)[2], std::string(40, 'e'));
  EXPECT_EQ(strings_of(array)[9], "");
  array_resize(&array, 1);
  std::string extra(40, 'x');
  array_insert(&array, 0, &extra);
  array_remove(&array, &extra);
  EXPECT_EQ(strings_of(array), (std::vector<std::string>{std::string(40, 'a')}));
  array_free(&array);
}

TEST_F(TypeTableTest, IntegerPtrElementsOwnTheirArrays) {
  TypedArray outer = nullptr;
  array_new(&outer, 2, 0, &type_table_integer_ptr);
  auto* inner = static_cast<TypedArray*>(outer);
  ASSERT_NE(inner[0], nullptr);   // constructed empty, not null
  EXPECT_EQ(array_length(inner[0]), 0);
  int32_t v = 5;
  array_append(&inner[0], &v);

  // Appending copies the inner array; the copy is independent.
  array_append(&outer, &inner[0]);
  // The outer array had room for 2 and had to move for the third element, so the old inner pointer
  // is stale and is fetched again.
  inner = static_cast<TypedArray*>(outer);
  ASSERT_NE(inner[2], inner[0]);
  static_cast<int32_t*>(inner[2])[0] = 6;
  EXPECT_EQ(ints_of(inner[0]), (std::vector<int32_t>{5}));
  EXPECT_EQ(vector_tostr(&inner[2]), "[6]");
  EXPECT_EQ(type_table_integer_ptr.tostr(&inner[0]), "[5]");

  // A temporary inner array is taken over instead.
  TypedArray temp = nullptr;
  array_new(&temp, 1, 0, &type_table_integer);
  array_temp(temp);
  const void* block = temp;
  // The element copy honours the mark on the inner array: its block goes into slot 3 and temp
  // becomes null, so the outer array is now the one that frees it.
  array_append(&outer, &temp);
  EXPECT_EQ(static_cast<TypedArray*>(outer)[3], block);
  EXPECT_EQ(temp, nullptr);

  // Equality of such arrays compares the inner arrays.
  TypedArray same = nullptr;
  // outer is not marked, so it is copied together with its inner arrays. Changing one number in
  // the copy then makes the two unequal, 1 against 0.
  array_assign(&same, &outer);
  EXPECT_TRUE(array_equal(outer, same));
  static_cast<int32_t*>(static_cast<TypedArray*>(same)[3])[0] = 1;
  EXPECT_FALSE(array_equal(outer, same));
  const int found = array_find(same, &static_cast<TypedArray*>(outer)[2]);
  EXPECT_EQ(found, 2);
  array_free(&same);
  array_free(&outer);
}

int by_text(const void* a, const void* b) {
  return static_cast<const BasicMenuItem*>(a)->text.compare(static_cast<const BasicMenuItem*>(b)->text);
}

TEST_F(TypeTableTest, RecordsWithStringsSurviveEveryKindOfMove) {
  EXPECT_STREQ(type_table_BasicMenuItem.name, "BasicMenuItem");
  EXPECT_EQ(type_table_BasicMenuItem.element_len, sizeof(BasicMenuItem));
  TypedArray items = nullptr;
  array_new(&items, 0, 0, &type_table_BasicMenuItem);
  for (int i = 0; i < 30; ++i) {
    BasicMenuItem item;
    // The text can be worked out from i, and col keeps i, so a record can be checked wherever it
    // ends up. Odd i gives 30 equal letters on the heap, even i a short number: 3 gives thirty d,
    // 4 gives "96".
    item.text = i % 2 ? std::string(30, char('a' + i % 26)) : std::to_string(100 - i);
    item.col = i;
    array_insert(&items, i % 3 == 0 ? 0 : array_length(items), &item);
  }
  array_sort(items, by_text);
  array_reverse(&items);
  array_delete_slice(&items, 5, 10);
  const auto* p = static_cast<const BasicMenuItem*>(items);
  // Sorting upward and then reversing gives falling order. Equal neighbours are allowed, since i =
  // 1 and i = 27 both give thirty b.
  for (int i = 1; i < array_length(items); ++i) EXPECT_GE(p[i - 1].text, p[i].text);
  for (int i = 0; i < array_length(items); ++i) {
    const int32_t c = p[i].col;
    const std::string expected = c % 2 ? std::string(30, char('a' + c % 26)) : std::to_string(100 - c);
    EXPECT_EQ(p[i].text, expected);
  }
  TypedArray copy = nullptr;
  array_assign(&copy, &items);
  static_cast<BasicMenuItem*>(copy)[0].text = "changed";
  EXPECT_NE(static_cast<BasicMenuItem*>(items)[0].text, "changed");
  // Heap copies (hash-table values) duplicate the strings too.
  auto* cell = static_cast<BasicMenuItem*>(type_table_BasicMenuItem.copy(items));
  EXPECT_EQ(*cell, static_cast<BasicMenuItem*>(items)[0]);
  type_table_BasicMenuItem.delete_(cell);
  array_free(&copy);
  array_free(&items);
}

// --- Conversions ------------------------------------------------------------

TEST_F(TypeTableTest, Array2strTakesLowThenHighBytes) {
  // A word supplies two bytes, the low one first: 0x4241 gives A and B, and 0x0043 gives C and a
  // zero. The second argument of array2str is a start in bytes, so 1 skips the A; the length of
  // text sets how many bytes are wanted.
  const std::vector<int32_t> words = {0x4241, 0x0043};
  std::string text(2, '?');
  array2str(words, 1, text);
  EXPECT_EQ(text, "BC");
  EXPECT_FALSE(logged("array2str"));

  text.assign(4, '?');
  array2str(words, 0, text);
  EXPECT_EQ(text, std::string("ABC\0", 4));

  // Upper bits of the elements are ignored.
  const std::vector<int32_t> wide = {0x7FFF4241};
  text.assign(2, '?');
  array2str(wide, 0, text);
  EXPECT_EQ(text, "AB");
}

TEST_F(TypeTableTest, Array2strBeyondTheArrayCopiesWhatFits) {
  const std::vector<int32_t> words = {0x4241, 0x0043};
  // Four bytes exist and the start is 1, so only B, C and the zero can be copied; the last two
  // places keep their ?.
  std::string text(5, '?');
  array2str(words, 1, text);
  EXPECT_TRUE(logged("array2str: input array too small: 1"));
  EXPECT_EQ(text, std::string("BC\0??", 5));   // length never changes

  // Both calls report the same text, so the first report has to go before the second can prove
  // anything.
  reset_debug_log_state();
  log_dir = dir.string() + "/";
  text.assign(3, '?');
  // Place 0 would come from byte -1 and is left alone; places 1 and 2 get bytes 0 and 1.
  array2str(words, -1, text);
  EXPECT_TRUE(logged("array2str: input array too small: 1"));
  EXPECT_EQ(text, "?AB");
}

TEST_F(TypeTableTest, ArrayToVectorCopiesElementsFromZero) {
  TypedArray vector = nullptr;
  // The first member is the lower bound. With 0 the whole list is copied; with -1, as in the next
  // call, the item at index -1 is left out.
  array_to_vector(&vector, FixedArray<std::string>{0, {"a", "b"}});
  EXPECT_EQ(strings_of(vector), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(array_type(vector), &type_table_string);
  EXPECT_EQ(array_header(vector)->allocated, 4);   // reserve 2

  array_to_vector(&vector, FixedArray<std::string>{-1, {"skipped", "c"}});
  EXPECT_EQ(strings_of(vector), (std::vector<std::string>{"c"}));

  // A single item at index -1 leaves nothing from 0 on, so the result is empty, though allocated
  // and not null.
  array_to_vector(&vector, FixedArray<std::string>{-1, {""}});   // the empty list
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(array_length(vector), 0);

  array_to_vector(&vector, FixedArray<std::string>{1, {"x", "y"}});
  EXPECT_TRUE(logged("array_to_vector: bad array size 1 TO 2"));
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(array_length(vector), 0);
  array_free(&vector);

  array_to_vector(&vector, FixedArray<int32_t>{0, {4, 5, 6}});
  EXPECT_EQ(array_type(vector), &type_table_integer);
  EXPECT_EQ(ints_of(vector), (std::vector<int32_t>{4, 5, 6}));
  array_free(&vector);
}

TEST_F(TypeTableTest, VectorToArrayUsesMinusOneForTheEmptyList) {
  FixedArray<std::string> fixed{0, {"old"}};
  TypedArray vector = nullptr;
  // A null vector is logged but still handled like an empty one: the fixed array becomes one blank
  // item at index -1.
  vector_to_array(fixed, vector);
  EXPECT_TRUE(logged("! vector_to_array: uninitialised vector is suspicious"));
  EXPECT_EQ(fixed.lbound, -1);
  EXPECT_EQ(fixed.ubound(), -1);
  EXPECT_EQ(fixed[-1], "");

  reset_debug_log_state();
  log_dir = dir.string() + "/";
  array_new(&vector, 0, 0, &type_table_string);
  fixed = {0, {"old"}};
  vector_to_array(fixed, vector);
  EXPECT_FALSE(logged("vector_to_array"));
  EXPECT_EQ(fixed.lbound, -1);
  EXPECT_EQ(fixed.items, (std::vector<std::string>{""}));
  array_free(&vector);

  vector = make_strings({"p", "q"});
  vector_to_array(fixed, vector);
  EXPECT_EQ(fixed.lbound, 0);
  EXPECT_EQ(fixed.ubound(), 1);
  EXPECT_EQ(fixed.items, (std::vector<std::string>{"p", "q"}));
  array_free(&vector);
}

// --- "extra" arrays ---------------------------------------------------------

TEST_F(TypeTableTest, ExtraReadsCountANullArrayAsThreeZeros) {
  // Negative indexes count from the end. A null array stands for three zeros, so -1 means 2 and is
  // fine, while 3 is out of range. A bad read is logged and gives 0.
  EXPECT_EQ(get_extra_ptr(nullptr, -1), 0);
  EXPECT_EQ(get_extra_ptr(nullptr, 2), 0);
  EXPECT_FALSE(logged("Out of range"));
  EXPECT_EQ(get_extra_ptr(nullptr, 3), 0);
  EXPECT_TRUE(logged("Out of range index 3 for length 3 'extra' array"));

  TypedArray extra = nullptr;
  array_new(&extra, 2, 0, &type_table_integer);
  static_cast<int32_t*>(extra)[0] = 10;
  static_cast<int32_t*>(extra)[1] = 20;
  EXPECT_EQ(get_extra_ptr(extra, -2), 10);
  EXPECT_EQ(get_extra_ptr(extra, 1), 20);
  EXPECT_EQ(get_extra_ptr(extra, 2), 0);
  EXPECT_TRUE(logged("Out of range index 2 for length 2 'extra' array"));
  // -3 + 2 = -1 is still below the start. The report shows the index as given, not the converted
  // one.
  EXPECT_EQ(get_extra_ptr(extra, -3), 0);
  EXPECT_TRUE(logged("Out of range index -3 for length 2 'extra' array"));
  array_free(&extra);
}

TEST_F(TypeTableTest, ExtraWritesCreateTheArrayFirst) {
  TypedArray extra = nullptr;
  // A write to a null array first makes three zeros with room for two more, 5 in all; -1 then
  // means index 2.
  set_int_array_elem(&extra, -1, 5);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{0, 0, 5}));
  EXPECT_EQ(array_header(extra)->allocated, 5);
  set_int_array_elem(&extra, 0, 7);
  set_int_array_elem(&extra, 3, 9);
  EXPECT_TRUE(logged("Out of range index 3 for length 3 'extra' array"));
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{7, 0, 5}));
  array_free(&extra);

  set_int_array_elem(&extra, 4, 1);   // created even when the index is bad
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{0, 0, 0}));
  array_free(&extra);
}

TEST_F(TypeTableTest, ResizeExtraChecksTheLength) {
  TypedArray extra = nullptr;
  // One below the lowest legal length and one above the highest; either is refused without
  // creating an array.
  for (int bad : {-1, 5000001}) {
    resize_extra(&extra, bad);
    EXPECT_TRUE(logged("invalid 'extra' array length " + std::to_string(bad) +
                       " (range 0 to 5000000)"));
    EXPECT_EQ(extra, nullptr);
  }
  resize_extra(&extra, 4);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{0, 0, 0, 0}));
  // Creation adds two spare elements, 4 + 2 = 6, and not the 4 + 2 + 3 = 9 that growing an array
  // from no room would give.
  EXPECT_EQ(array_header(extra)->allocated, 6);
  static_cast<int32_t*>(extra)[0] = 3;
  resize_extra(&extra, -1);
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{3, 0, 0, 0}));
  resize_extra(&extra, 1);
  EXPECT_EQ(ints_of(extra), (std::vector<int32_t>{3}));
  resize_extra(&extra, 0);
  EXPECT_EQ(array_length(extra), 0);
  array_free(&extra);
}

}  // namespace
