/*
 * Checks a chained hash table, the string interning of the core and the hash command of a separate
 * tool against fixed hash values. Most table tests store small integers as pointers, so results
 * compare by address, and record deletions in one shared list whose order is then asserted. A
 * table must be constructed before use, and constructing again empties it and clears the key and
 * value operations, which is why tests set those afterwards. Tests that expect a report use a
 * fixture that captures the log. The interning tests replace process-wide hooks and must put them
 * back.
 */
#include "core/hashtable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intern.h"
#include "core/typedarray.h"
#include "core/typetable.h"
#include "support/core_state_hooks.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace {

// Reports land in the debug log; the start-up text keeps them in memory,
// and the log file goes to a folder of the test's own.
class HashTableReports : public TempLogTest {
 protected:
  HashTableReports() : TempLogTest("qnd_hash") {}
};

// Turns a number into a pointer that is only ever compared, so a test needs no real storage. It
// must not be given to a table whose operations dereference keys or values.
void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Records every deletion, in order, as "k<word>" or "v<word>".
std::vector<std::string> deletions;
// Appends to a list shared by the tests, so a test that reads it has to clear it first. A value
// made by word(11) shows up as "v11".
void note_key_delete(void* k) { deletions.push_back("k" + std::to_string(uintptr_t(k))); }
void note_value_delete(void* v) { deletions.push_back("v" + std::to_string(uintptr_t(v))); }

int text_compare(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

TEST(HashBytes, MatchesTheStringHash) {
  // Values cover the empty input, a tail of 1 to 3 bytes, whole groups, and
  // bytes with the top bit set (taken unsigned).
  struct Case {
    std::string bytes;
    uint32_t hash;
  };
  // The last entry passes its length explicitly because a zero byte sits in the middle; without
  // the 4 the string would end after two bytes.
  const std::vector<Case> cases = {
      {"abc", 0x79E579E5u},   {"", 0x99829982u},         {"a", 0x21F521F4u},
      {"abcd", 0xA860A85Fu},  {"abcde", 0xC158C158u},    {"hello world", 0x2D3B2D3Au},
      {"QUENDARO", 0x42274226u}, {std::string("\xff\xfe\x00\x80", 4), 0x68296828u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hash_bytes(c.bytes.data(), int(c.bytes.size())), c.hash) << '"' << c.bytes << '"';
}

TEST(HashTableConstruct, ClampsBucketsAndResetsOperations) {
  HashTable t;
  EXPECT_FALSE(t.constructed());
  struct Case {
    int asked, got;
  };
  // One table goes through all the sizes, so each turn constructs over the previous state: 10000
  // is cut to 4096, while 0 and -7 are raised to 1.
  for (Case c : {Case{10000, 4096}, Case{4096, 4096}, Case{31, 31}, Case{1, 1}, Case{0, 1},
                 Case{-7, 1}}) {
    t.key_compare = text_compare;
    t.value_delete = note_value_delete;
    t.key_length = 4;
    t.key_is_opaque_ptr = true;
    t.construct(c.asked);
    EXPECT_TRUE(t.constructed());
    EXPECT_EQ(t.tablesize, c.got) << c.asked;
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.key_compare, nullptr);
    EXPECT_EQ(t.value_delete, nullptr);
    EXPECT_EQ(t.key_length, 0);
    // Unlike the other operations this flag survives construct, so a caller may set it before
    // constructing.
    EXPECT_TRUE(t.key_is_opaque_ptr);
  }
  // A single bucket still stores and finds everything.
  for (uintptr_t h = 0; h < 5; ++h) t.add(uint32_t(h), word(h + 100));
  for (uintptr_t h = 0; h < 5; ++h) EXPECT_EQ(t.get(uint32_t(h)), word(h + 100));
  t.destruct();
  EXPECT_FALSE(t.constructed());
  EXPECT_EQ(t.tablesize, 0);
}

// Constructing a table that holds items first deletes them with the old operations, and only then
// clears those operations. The other way round, the owned keys and values would leak.
TEST(HashTableConstruct, OnATableInUseDeletesItsItems) {
  deletions.clear();
  HashTable t;
  t.construct(8);
  t.key_delete = note_key_delete;
  t.value_delete = note_value_delete;
  t.add(1, word(11), word(1));
  t.add(9, word(19), word(9));  // same bucket as 1, after it
  t.add(2, nullptr, word(2));   // a null value is not deleted
  t.construct(8);
  // Buckets go in order, items within one in insertion order, and a key before its value. Hashes 1
  // and 9 both fall in bucket 1 of 8, then comes hash 2, whose null value leaves only "k2".
  EXPECT_EQ(deletions, (std::vector<std::string>{"k1", "v11", "k9", "v19", "k2"}));
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.get(1, word(5), word(1)), word(5));
}

// Shows that add does not look for an existing key, while get, set and remove act on the first
// match in insertion order. Removing that match uncovers the next one.
TEST(HashTable, DuplicateKeysAddGetSetRemove) {
  deletions.clear();
  HashTable t;
  t.construct(16);
  t.value_delete = note_value_delete;
  t.add(7, word(1), word(70));
  t.add(7, word(2), word(70));
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.get(7, nullptr, word(70)), word(1));

  t.set(7, word(3), word(70));  // replaces the first one's value
  EXPECT_EQ(deletions, std::vector<std::string>{"v1"});
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.get(7, nullptr, word(70)), word(3));

  // The first item now holds 3, so the removals delete 3 and then 2. The third call finds no
  // match, returns false and deletes nothing.
  EXPECT_TRUE(t.remove(7, word(70)));
  EXPECT_EQ(t.get(7, nullptr, word(70)), word(2));
  EXPECT_TRUE(t.remove(7, word(70)));
  EXPECT_FALSE(t.remove(7, word(70)));
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(deletions, (std::vector<std::string>{"v1", "v3", "v2"}));

  // set on a missing key adds.
  t.set(8, word(4), word(80));
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.get(8, nullptr, word(80)), word(4));
}

// A match needs an equal stored hash and then an equal key. Equal means the same pointer, or a
// result of zero from key_compare when one is set.
TEST(HashTable, MatchesOnHashThenKeyWordOrComparison) {
  HashTable t;
  t.construct(4);
  char hp1[] = "hp", hp2[] = "hp", mp[] = "mp";
  t.add(5, word(1), hp1);
  // Without a comparison only the same word matches.
  EXPECT_EQ(t.get(5, word(9), hp2), word(9));
  EXPECT_EQ(t.get(5, word(9), hp1), word(1));
  t.key_compare = text_compare;
  EXPECT_EQ(t.get(5, word(9), hp2), word(1));
  EXPECT_EQ(t.get(5, word(9), mp), word(9));
  // The stored hash is compared before the key.
  EXPECT_EQ(t.get(9, word(9), hp2), word(9));
}

TEST(HashTable, CopiesKeysAndValuesWhenAsked) {
  HashTable t;
  t.construct(4);
  t.key_compare = text_compare;
  // Copy and delete must pair up: malloc here goes with std::free for keys, and new goes with
  // delete for values.
  t.key_copy = [](const void* k) -> void* {
    const size_t n = std::strlen(static_cast<const char*>(k)) + 1;
    return std::memcpy(std::malloc(n), k, n);
  };
  t.key_delete = std::free;
  t.value_copy = [](const void* v) -> void* { return new int(*static_cast<const int*>(v)); };
  t.value_delete = [](void* v) { delete static_cast<int*>(v); };
  char key[] = "speed";
  int value = 42;
  t.set(1, &value, key);
  // Overwriting the caller's key and value shows that the table kept its own copies. A lookup for
  // "xxxxx" under the same hash misses, while "speed" still gives 42.
  std::strcpy(key, "xxxxx");
  value = 0;
  EXPECT_EQ(t.get(1, nullptr, key), nullptr);
  int* stored = static_cast<int*>(t.get(1, nullptr, "speed"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, 42);
  int replacement = 7;
  t.set(1, &replacement, "speed");  // the old copy is freed (ASan would notice otherwise)
  EXPECT_EQ(*static_cast<int*>(t.get(1, nullptr, "speed")), 7);
}

TEST(HashTable, ClearKeepsOperationsAndBucketArray) {
  deletions.clear();
  HashTable t;
  t.construct(2);
  t.value_delete = note_value_delete;
  // With two buckets, hashes 0 and 2 share bucket 0 and hash 1 sits alone in bucket 1, so clear
  // deletes 10, 12 and then 11.
  t.add(0, word(10));
  t.add(1, word(11));
  t.add(2, word(12));
  t.clear();
  EXPECT_EQ(deletions, (std::vector<std::string>{"v10", "v12", "v11"}));  // bucket order
  EXPECT_EQ(t.count, 0);
  EXPECT_TRUE(t.constructed());
  EXPECT_EQ(t.value_delete, note_value_delete);
  t.add(3, word(13));
  EXPECT_EQ(t.get(3), word(13));
}

TEST(HashTable, MovesItsBucketsWithoutCopying) {
  deletions.clear();
  HashTable a;
  a.construct(4);
  a.value_delete = note_value_delete;
  a.add(1, word(10));
  HashTable b(std::move(a));
  EXPECT_FALSE(a.constructed());
  EXPECT_EQ(b.get(1), word(10));
  EXPECT_EQ(b.count, 1);
  HashTable c;
  c.construct(2);
  c.add(2, word(20));
  // The operations travel with the buckets: c drops its item 20 unrecorded, then takes over the
  // value_delete first set on a. The single "v10" after destruct shows that the item had one owner
  // throughout.
  c = std::move(b);  // c's own item goes, without c's (absent) delete
  EXPECT_EQ(c.get(1), word(10));
  EXPECT_EQ(c.get(2), nullptr);
  EXPECT_TRUE(deletions.empty());
  c.destruct();
  EXPECT_EQ(deletions, std::vector<std::string>{"v10"});
}

TEST(HashTableByKey, OpaqueKeysHashAsTheirWord) {
  HashTable t;
  t.key_is_opaque_ptr = true;
  t.construct(31);
  t.set_by_key(word(1000123), word(5));
  EXPECT_EQ(t.hash_key(word(1000123)), 1000123u);
  EXPECT_EQ(t.get(1000123, nullptr, word(1000123)), word(5));
  EXPECT_EQ(t.get_by_key(word(1000123)), word(5));
  EXPECT_EQ(t.get_by_key(word(1000124), word(8)), word(8));
}

TEST(HashTableByKey, KeyHashOrKeyLength) {
  HashTable t;
  t.construct(16);
  t.key_hash = [](const void* k) -> uint32_t { return uint32_t(std::strlen(static_cast<const char*>(k))); };
  EXPECT_EQ(t.hash_key("four"), 4u);

  // Constructing again drops key_hash, which leaves key_length to decide the hash.
  t.construct(16);
  t.key_length = 3;
  EXPECT_EQ(t.hash_key("abcdef"), 0x79E579E5u);  // the first 3 bytes
  // A null key hashes to 0 without its bytes being read, even though key_length asks for 3 of
  // them.
  EXPECT_EQ(t.hash_key(nullptr), 0u);
}

// With no key_hash, no key_length and no opaque flag, the hash falls back to that of empty input
// and a report is logged. Lookups still work because the key words tell the items apart inside the
// shared bucket.
TEST_F(HashTableReports, UnhashableKeysReportAndShareOneBucket) {
  HashTable t;
  t.construct(16);
  char a[] = "a", b[] = "b";
  EXPECT_EQ(t.hash_key(a), hash_bytes(nullptr, 0));
  EXPECT_TRUE(logged("HashTable: can't hash unknown key type; use TypeTable constructor or set "
                     "key_is_opaque_ptr"));
  t.set_by_key(a, word(1));
  t.set_by_key(b, word(2));
  EXPECT_EQ(t.get_by_key(a), word(1));
  EXPECT_EQ(t.get_by_key(b), word(2));
  EXPECT_EQ(array_length(t.table[hash_bytes(nullptr, 0) % 16]), 2);
}

TEST_F(HashTableReports, UnconstructedTableReportsAndLeavesMemoryAlone) {
  HashTable t;
  EXPECT_EQ(t.get(1, word(9)), nullptr);  // 0, not the default
  EXPECT_TRUE(logged("HASHTABLE.GET: construct() not called"));
  t.add(1, word(2));
  EXPECT_TRUE(logged("HASHTABLE.ADD: construct() not called"));
  t.set(1, word(2));
  EXPECT_TRUE(logged("HASHTABLE.SET: construct() not called"));
  EXPECT_FALSE(t.remove(1));
  // Even a failed iter ends the walk properly: the cursor becomes -1 and the key is nulled, so a
  // loop that tests the cursor stops.
  int32_t cursor = 0;
  void* key = word(1);
  EXPECT_EQ(t.iter(cursor, nullptr, &key), nullptr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(key, nullptr);
  t.clear();
  t.destruct();
  EXPECT_EQ(t.count, 0);
}

TEST(HashTableIter, OneBucketInInsertionOrderWithCursors) {
  HashTable t;
  t.construct(4);
  // Hashes 2, 6, 10 all fall in bucket 2.
  t.add(2, word(20), word(1));
  t.add(6, word(60), word(2));
  t.add(10, word(100), word(3));
  int32_t cursor = 0;
  void* prev = nullptr;
  void* key = nullptr;
  // The cursor keeps the bucket number above bit 20 and the position of the next item below it.
  // After the first item of bucket 2 it is 2 * 1048576 + 1 = 2097153.
  const int32_t base = 2 << 20;
  std::vector<std::pair<void*, int32_t>> seen;
  for (int i = 0; i < 3; ++i) {
    prev = t.iter(cursor, prev, &key);
    seen.push_back({prev, cursor});
    EXPECT_EQ(key, word(i + 1));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<void*, int32_t>>{
                      {word(20), base + 1}, {word(60), base + 2}, {word(100), base + 3}}));
  EXPECT_EQ(t.iter(cursor, prev, &key), nullptr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(t.iter(cursor, prev, &key), nullptr);  // stays finished
  EXPECT_EQ(cursor, -1);
}

TEST(HashTableIter, BucketOrderThenInsertionOrder) {
  HashTable t;
  t.construct(3);
  for (uintptr_t h : {5, 3, 1, 4, 0, 2}) t.add(uint32_t(h), word(h + 1));  // buckets 2,0,1,1,0,2
  std::vector<void*> order;
  int32_t cursor = 0;
  // The loop ends on the cursor and not on a null result, because a table may hold null values.
  for (void* v = t.iter(cursor, nullptr); cursor != -1; v = t.iter(cursor, v)) order.push_back(v);
  EXPECT_EQ(order, (std::vector<void*>{word(4), word(1), word(2), word(5), word(6), word(3)}));
  HashTable empty;
  empty.construct(3);
  cursor = 0;
  EXPECT_EQ(empty.iter(cursor, nullptr), nullptr);
  EXPECT_EQ(cursor, -1);
}

// A walk may go on while other items are added or removed, as long as the item last returned stays
// in the table and is passed back to iter.
TEST_F(HashTableReports, IterToleratesOtherRemovalsAndAdditions) {
  HashTable t;
  t.construct(2);
  // bucket 0: 0, 2, 4; bucket 1: 1, 3
  for (uintptr_t h : {0, 1, 2, 3, 4}) t.add(uint32_t(h), word(h + 10));
  int32_t cursor = 0;
  void* v = t.iter(cursor, nullptr);  // 10
  v = t.iter(cursor, v);              // 12
  ASSERT_EQ(v, word(12));
  // This moves 12 to the front of bucket 0, which becomes 12, 14, 16 after the add. The cursor
  // still says position 2, which would skip 14, so iter has to find its place again from v.
  EXPECT_TRUE(t.remove(0));           // before the current item, same bucket
  t.add(6, word(16));                 // appended to bucket 0
  std::vector<void*> rest;
  for (v = t.iter(cursor, v); cursor != -1; v = t.iter(cursor, v)) {
    rest.push_back(v);
    if (v == word(11)) {
      EXPECT_TRUE(t.remove(4));  // an earlier bucket
    }
  }
  EXPECT_EQ(rest, (std::vector<void*>{word(14), word(16), word(11), word(13)}));
  EXPECT_FALSE(logged("item has been deleted"));
}

// When the item last returned is gone, iter cannot tell where to resume. It logs a report and ends
// the walk instead of guessing.
TEST_F(HashTableReports, IterEndsWhenTheItemJustReturnedIsRemoved) {
  HashTable t;
  t.construct(2);
  for (uintptr_t h : {0, 2, 4}) t.add(uint32_t(h), word(h + 10));
  int32_t cursor = 0;
  void* v = t.iter(cursor, nullptr);
  v = t.iter(cursor, v);
  ASSERT_EQ(v, word(12));
  EXPECT_TRUE(t.remove(2));
  EXPECT_EQ(t.iter(cursor, v), nullptr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(times_logged("HashTable.iter: item has been deleted from the table"), 1);

  // The same when the bucket emptied, or the table shrank under the cursor.
  cursor = 0;
  v = t.iter(cursor, nullptr);
  // Constructing drops the two items that were left, so the cursor's bucket is empty and v cannot
  // be found in it.
  t.construct(1);
  EXPECT_EQ(t.iter(cursor, v), nullptr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(times_logged("HashTable.iter: item has been deleted from the table"), 2);
}

TEST(HashTableTypes, KeysAndValuesFromTypeTables) {
  HashTable t;
  // The first flag asks for copied keys, the second for copied values. With false, or with no
  // value type, the matching copy and delete operations stay null, as the borrowed table below
  // shows.
  t.construct(61, type_table_zstring, true, &type_table_integer, true);
  EXPECT_EQ(t.key_compare, type_table_zstring.comp);
  EXPECT_EQ(t.key_hash, type_table_zstring.hash);
  EXPECT_EQ(t.key_length, int32_t(type_table_zstring.element_len));
  EXPECT_EQ(t.key_copy, type_table_zstring.copy);
  EXPECT_EQ(t.key_delete, type_table_zstring.delete_);
  EXPECT_EQ(t.value_copy, type_table_integer.copy);
  EXPECT_EQ(t.value_delete, type_table_integer.delete_);
  char name[] = "gold";
  int32_t amount = 250;
  t.set_by_key(name, &amount);
  name[0] = 'h';
  amount = 0;
  auto* stored = static_cast<int32_t*>(t.get_by_key("gold"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, 250);
  EXPECT_EQ(t.hash_key("gold"), hash_bytes("gold", 4));

  HashTable borrowed;
  borrowed.construct(61, type_table_zstring, false);
  EXPECT_EQ(borrowed.key_copy, nullptr);
  EXPECT_EQ(borrowed.value_delete, nullptr);
}

TEST(HashTableTypes, StringKeyedLookup) {
  HashTable t;
  t.construct(16, type_table_string, true);
  const std::string hp = "hp";
  // The hash given here must be the one string_hash_table_get computes from the string's bytes, or
  // the lookup would search under another hash.
  t.add(hash_bytes(hp.data(), 2), word(3), &hp);
  EXPECT_EQ(string_hash_table_get(t, std::string("hp")), word(3));
  EXPECT_EQ(string_hash_table_get(t, std::string("mp"), word(4)), word(4));
}

// A copy that cannot be allocated is a fatal error, as every allocation
// failure of the core is; it is never handed out as a null name.
TEST(InternStringDeathTest, AFailedAllocationIsAFatalError) {
  // The statement runs in a child process. Reaching exit code 7 would mean that intern_string
  // returned, while a fatal report has to end the process with code 1.
  EXPECT_EXIT(
      {
        set_intern_allocator_for_tests([](size_t) -> void* { return nullptr; });
        intern_string("never interned before");
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(1), "FATAL: intern_string: out of memory");
  // With a hook that takes the report, the caller gets an empty name.
  set_intern_allocator_for_tests([](size_t) -> void* { return nullptr; });
  set_debug_hook([](int, const char*) {});
  const char* name = intern_string("nor this");
  // Both hooks are removed before the ASSERT below, since a failing ASSERT leaves the test at once
  // and would hand the failing allocator to later tests.
  set_debug_hook(nullptr);
  set_intern_allocator_for_tests(nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(intern_string("nor this"), "nor this") << "interned once memory is there";
}

TEST(InternString, OneCopyPerDistinctText) {
  destroy_interned_strings();
  // Two arrays give the same text at different addresses, so equal results can only come from
  // comparing contents.
  char a[] = "hp", b[] = "hp";
  const char* ia = intern_string(a);
  const char* ib = intern_string(b);
  EXPECT_EQ(ia, ib);
  EXPECT_NE(ia, a);
  EXPECT_STREQ(ia, "hp");
  EXPECT_EQ(intern_string(ia), ia);  // already interned
  EXPECT_EQ(intern_string(std::string("hp")), ia);
  EXPECT_NE(intern_string("mp"), ia);
  const char* empty = intern_string(nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(intern_string(""), empty);
  a[0] = 'x';  // the copy is the table's own
  EXPECT_STREQ(ia, "hp");

  // Many names: every one stays unique and findable.
  std::vector<const char*> first;
  // Pointers are collected while the table fills, and the second pass compares addresses, so
  // growth must not move a name that was already handed out.
  for (int i = 0; i < 2000; ++i) first.push_back(intern_string("name" + std::to_string(i)));
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(intern_string("name" + std::to_string(i)), first[i]);

  destroy_interned_strings();
  EXPECT_STREQ(intern_string("hp"), "hp");  // usable again after shutdown
  destroy_interned_strings();
}

TEST(EnginetoolHash, PrintsTheHashInHex) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) GTEST_SKIP() << "ENGINETOOL not set (run through ctest)";
  struct Case {
    std::string arg, out;
  };
  for (const Case& c : {Case{"abc", "79E579E5\n"}, Case{"", "99829982\n"},
                        Case{"hello world", "2D3B2D3A\n"}}) {
    // The quotes keep an empty argument and the space in "hello world" as one argument each for
    // the shell.
    std::string command = std::string("'") + tool + "' hash '" + c.arg + "'";
    CommandRun run = run_command(command);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out) << c.arg;
  }
}
