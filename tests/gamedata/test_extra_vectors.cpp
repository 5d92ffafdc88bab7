// Extra-data vectors read from and written to their run-length node form.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/typedarray.h"
#include "core/typetable.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "gamedata/extra_vectors.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

using fixtures::DocNode;

// Copies the array into a std::vector so that a whole result compares in one check. A null vector
// and one of length 0 both come out empty, so a test that must tell them apart looks at the handle
// itself.
std::vector<int32_t> entries(TypedArray vec) {
  std::vector<int32_t> out;
  if (!vec) return out;
  const int32_t* p = static_cast<const int32_t*>(vec);
  out.assign(p, p + array_length(vec));
  return out;
}

// The caller owns the array and must release it with array_free, unless it is stored in the
// fixture's vec, which TearDown frees.
TypedArray make_vector(const std::vector<int32_t>& values) {
  TypedArray vec = nullptr;
  array_new(&vec, static_cast<int>(values.size()), 0, &type_table_integer);
  for (size_t i = 0; i < values.size(); i++) static_cast<int32_t*>(vec)[i] = values[i];
  return vec;
}

// "name=value" for each child of node, in order.
std::vector<std::string> runs(Reload::Node* node) {
  std::vector<std::string> out;
  for (Reload::Node* c = Reload::FirstChild(node); c; c = Reload::NextSibling(c))
    out.push_back(Reload::NodeName(c) + "=" + std::to_string(Reload::GetInteger(c)));
  return out;
}

// Gives each test a fresh document to hang nodes on and one vector handle, both released in
// TearDown. A test that makes further arrays frees them itself.
class ExtraVectorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Also runs with vec still null, after tests that never fill it.
    array_free(&vec);
    Reload::FreeDocument(doc);
  }
  // The node described by desc, appended to the document's root.
  Reload::Node* node(const DocNode& desc) { return fixtures::build_node(root, desc); }

  Reload::Doc* doc = fixtures::new_document("object");
  // Must stay declared after doc: members are initialised in declaration order and this
  // initialiser reads doc.
  Reload::Node* root = Reload::DocumentRoot(doc);
  TypedArray vec = nullptr;
};

// The same vec goes through all the cases without being freed between them, so each load also has
// to replace the previous contents and length: 3 entries, then 4, then 3 again.
TEST_F(ExtraVectorTest, ReadsTheRunLengthForm) {
  struct Case {
    const char* what;
    DocNode desc;
    std::vector<int32_t> expected;
  };
  // A repeat writes further copies of the last int, or of 0 when no int has come yet. In the
  // writer's example, repeat 2 gives 0 0, int 5 gives one 5, repeat 2 gives two more and int 1 the
  // last entry: 2 + 1 + 2 + 1 = 6, the declared length.
  const std::vector<Case> cases = {
      {"int then repeat", fixtures::extra_node(3, {{"int", 7}, {"repeat", 2}}), {7, 7, 7}},
      {"short list is zero-filled", fixtures::extra_node(4, {{"int", 5}}), {5, 0, 0, 0}},
      {"repeat before any int repeats 0",
       fixtures::extra_node(3, {{"repeat", 2}, {"int", 4}}),
       {0, 0, 4}},
      {"the writer's example",
       fixtures::extra_node(6, {{"repeat", 2}, {"int", 5}, {"repeat", 2}, {"int", 1}}),
       {0, 0, 5, 5, 5, 1}},
      {"length 0", fixtures::extra_node(0, {}), {}},
      {"repeat 0 writes nothing", fixtures::extra_node(1, {{"int", 3}, {"repeat", 0}}), {3}},
      {"values beyond 16 bits",
       fixtures::extra_node(2, {{"int", -2000000000}, {"int", 70000}}),
       {-2000000000, 70000}},
  };
  for (const Case& c : cases) {
    // Success is -1 and failure 0.
    EXPECT_EQ(load_extra_vector(node(c.desc), &vec, "slice"), -1) << c.what;
    // Matters for length 0, which must give an empty vector and not a null one; the comparison of
    // entries cannot see the difference.
    EXPECT_NE(vec, nullptr) << c.what;
    EXPECT_EQ(entries(vec), c.expected) << c.what;
  }
}

TEST_F(ExtraVectorTest, BadNodesAreReportedAndStopTheRead) {
  struct Case {
    const char* what;
    DocNode desc;
    std::string message;
    std::vector<int32_t> kept;  // what was read before the fault
  };
  // In the long repeat, int 9 takes the first of 3 entries and the repeat of 1000000 fills the 2
  // that are left before the error, so the vector ends as 9 9 9. The unknown child stops the read
  // at once: the int 3 after it is not stored and the rest stays 0.
  const std::vector<Case> cases = {
      {"unknown child",
       fixtures::extra_node(3, {{"int", 1}, {"float", 2}, {"int", 3}}),
       "Error loading slice: unknown extra data type float",
       {1, 0, 0}},
      // More entries than declared: never written past the end.
      {"int beyond the length",
       fixtures::extra_node(2, {{"int", 1}, {"int", 2}, {"int", 3}}),
       "Error loading slice: extra data longer than its length 2",
       {1, 2}},
      {"repeat beyond the length",
       fixtures::extra_node(3, {{"int", 9}, {"repeat", 1000000}}),
       "Error loading slice: extra data longer than its length 3",
       {9, 9, 9}},
      {"negative repeat",
       fixtures::extra_node(2, {{"int", 4}, {"repeat", -5}}),
       "Error loading slice: extra data repeat count -5 is negative",
       {4, 0}},
  };
  for (const Case& c : cases) {
    // A capture for each case, so that a message from an earlier one cannot satisfy the check.
    LogCapture log;
    EXPECT_EQ(load_extra_vector(node(c.desc), &vec, "slice"), 0) << c.what;
    EXPECT_TRUE(log.contains(c.message)) << c.what << "\n" << log.text();
    // A fault among the children still replaces vec with an array of the declared length. This
    // differs from a refused length, which leaves the caller's array alone.
    EXPECT_EQ(entries(vec), c.kept) << c.what;
  }
}

TEST_F(ExtraVectorTest, LengthOutOfRangeIsRefusedBeforeAnythingIsMade) {
  // 5000001 is one past the largest accepted length and -1 one below the smallest. The low 32 bits
  // of 1 << 40 are all zero, so a length narrowed to 32 bits before the range check would pass as
  // 0.
  for (int64_t length : {int64_t{5000001}, int64_t{-1}, int64_t{1} << 40}) {
    LogCapture log;
    TypedArray untouched = make_vector({1, 2});
    EXPECT_EQ(load_extra_vector(node(fixtures::extra_node(length, {{"int", 1}})), &untouched,
                                "NPC instance"),
              0);
    EXPECT_TRUE(log.contains("Error loading NPC instance: extra data length " +
                             std::to_string(length) + " out of range"))
        << log.text();
    EXPECT_EQ(entries(untouched), (std::vector<int32_t>{1, 2}));
    array_free(&untouched);
  }
}

TEST_F(ExtraVectorTest, TheLargestLengthIsAccepted) {
  // One int for five million entries: the other 4999999 are never mentioned in the node and must
  // read as 0.
  EXPECT_EQ(load_extra_vector(node(fixtures::extra_node(5000000, {{"int", 1}})), &vec, "slice"),
            -1);
  ASSERT_EQ(array_length(vec), 5000000);
  EXPECT_EQ(static_cast<int32_t*>(vec)[0], 1);
  EXPECT_EQ(static_cast<int32_t*>(vec)[4999999], 0);
}

// A file of vectors declaring the largest length each: as many load, whole,
// as the file's allowance (64 MiB and 16 bytes a byte of file) holds; the
// rest are left out, reported on screen once and then only in the log.
TEST(ExtraVectorAllowance, AFileOfLargestVectorsLoadsAsManyAsItsAllowanceHolds) {
  fixtures::TempDir dir{"qnd_extra_allowance"};
  constexpr int kVectors = 10;
  // Two small children stand for each vector, int k and 4999999 repeats, so a tiny file asks for
  // 20000000 bytes ten times over.
  Reload::Doc* made = fixtures::new_document("npcs");
  for (int k = 1; k <= kVectors; ++k)
    fixtures::build_node(Reload::DocumentRoot(made),
                         fixtures::extra_node(5000000, {{"int", k}, {"repeat", 4999999}}));
  const std::string path = dir.at("npcs.reld");
  ASSERT_TRUE(Reload::SerializeBin(path, made));
  Reload::FreeDocument(made);
  // Worked out after writing, since it depends on the file's size. 64 MiB is 67108864 bytes, room
  // for three vectors of 20000000; a fourth would need a file of more than 800000 bytes.
  const int64_t allowance = (int64_t(64) << 20) + 16 * int64_t(std::filesystem::file_size(path));
  const int whole = int(allowance / (5000000 * 4));
  ASSERT_EQ(whole, 3) << "the file is a few hundred bytes";

  LogCapture log;
  Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
  ASSERT_NE(doc, nullptr);
  int k = 0;
  for (Reload::Node* n = Reload::FirstChild(Reload::DocumentRoot(doc)); n; n = Reload::NextSibling(n)) {
    ++k;
    SCOPED_TRACE(k);
    // A recognisable old value, to show that a load that is left out does not touch the caller's
    // array.
    TypedArray v = make_vector({7});
    if (k <= whole) {
      EXPECT_EQ(load_extra_vector(n, &v, "NPC instance"), -1);
      ASSERT_EQ(array_length(v), 5000000);
      // The last entry holds k only if the repeat ran to the very end with this node's own value.
      EXPECT_EQ(static_cast<int32_t*>(v)[4999999], k);
    } else {
      EXPECT_EQ(load_extra_vector(n, &v, "NPC instance"), 0);
      EXPECT_EQ(entries(v), std::vector<int32_t>{7}) << "left as it was";
    }
    // Each array is freed before the next load, yet the fourth is still refused: the allowance
    // counts what the file has been granted in total, not what is held at the moment.
    array_free(&v);
  }
  EXPECT_EQ(k, kVectors);
  const std::string message = "Error loading NPC instance: extra data length 5000000 left out, more than " +
                              path + " may allocate";
  EXPECT_EQ(log.count("ERROR: " + message), 1) << "one error screen";
  // Of the 7 vectors left out, the first gets the error screen, which leaves 10 - 3 - 1 = 6 for
  // the log.
  EXPECT_EQ(log.count("! " + message), kVectors - whole - 1) << "the others in the log";
  Reload::FreeDocument(doc);
}

TEST_F(ExtraVectorTest, OrClearFreesTheVectorWithoutANode) {
  vec = make_vector({1, 2, 3});
  // No node is a success, not an error: the old array is dropped and the handle becomes null.
  EXPECT_EQ(load_extra_vector_or_clear(nullptr, &vec, "slice"), -1);
  EXPECT_EQ(vec, nullptr);
  vec = make_vector({1, 2, 3});
  EXPECT_EQ(load_extra_vector_or_clear(node(fixtures::extra_node(1, {{"int", 8}})), &vec, "slice"),
            -1);
  EXPECT_EQ(entries(vec), std::vector<int32_t>{8});
}

TEST_F(ExtraVectorTest, OldZoneForm) {
  // Zone node with "extra" children valued by index, each holding an "int".
  auto zone = [](std::vector<DocNode> extras) { return DocNode("zone", {}, std::move(extras)); };
  auto extra_at = [](int index, int value) {
    return DocNode("extra", int64_t{index}, {DocNode("int", value)});
  };

  // The result has three entries, with 0 where no child names the index.
  load_extra_old(node(zone({extra_at(1, 9)})), &vec, "zone 3");
  EXPECT_EQ(entries(vec), (std::vector<int32_t>{0, 9, 0}));

  // vec still holds the previous result here, so null shows that it was cleared.
  load_extra_old(node(zone({})), &vec, "zone 3");
  EXPECT_EQ(vec, nullptr) << "no extra child: no vector";

  LogCapture log;
  // The bad index 3 comes first on purpose: it is logged and skipped, and the good index 0 after
  // it is still stored.
  load_extra_old(node(zone({extra_at(3, 1), extra_at(0, 4), extra_at(-1, 2)})), &vec, "zone 3");
  EXPECT_EQ(entries(vec), (std::vector<int32_t>{4, 0, 0}));
  EXPECT_TRUE(log.contains("Can't load zone 3: bad extra 3"));
  EXPECT_TRUE(log.contains("Can't load zone 3: bad extra -1"));
}

TEST_F(ExtraVectorTest, WriterProducesTheRunLengthForm) {
  struct Case {
    const char* what;
    std::vector<int32_t> values;
    int64_t length;
    std::vector<std::string> children;
  };
  // Leading zeros need no int, because a reader starts from 0. A repeat counts the copies after
  // the first, so four 7s become int 7 and repeat 3.
  const std::vector<Case> cases = {
      {"the example", {0, 0, 5, 5, 5, 1}, 6, {"repeat=2", "int=5", "repeat=2", "int=1"}},
      {"four zeros", {0, 0, 0, 0}, 4, {"repeat=4"}},
      {"empty", {}, 0, {}},
      {"two zeros", {0, 0}, 2, {"repeat=2"}},
      {"no runs", {1, 2, 3}, 3, {"int=1", "int=2", "int=3"}},
      {"trailing run", {7, 7, 7, 7}, 4, {"int=7", "repeat=3"}},
  };
  for (const Case& c : cases) {
    TypedArray v = make_vector(c.values);
    // A new parent for each case, so that the lookup by name finds the node just written and not
    // an earlier one.
    Reload::Node* parent = Reload::appendchildnode(root, "slice");
    save_extra_vector(parent, "extra", v);
    Reload::Node* written = Reload::GetChildByName(parent, "extra");
    ASSERT_NE(written, nullptr) << c.what;
    EXPECT_EQ(Reload::GetInteger(written), c.length) << c.what;
    EXPECT_EQ(runs(written), c.children) << c.what;
    // And it reads back as it was.
    EXPECT_EQ(load_extra_vector(written, &vec, "slice"), -1) << c.what;
    EXPECT_EQ(entries(vec), c.values) << c.what;
    array_free(&v);
  }
}

// Three zeros are the special length: two or four zeros are written, as the cases above show.
// Nothing is added to the parent, not even an empty node.
TEST_F(ExtraVectorTest, WriterSkipsNullAndThreeZeros) {
  TypedArray zeros = make_vector({0, 0, 0});
  Reload::Node* parent = Reload::appendchildnode(root, "slice");
  save_extra_vector(parent, "extra", nullptr);
  save_extra_vector(parent, "extra", zeros);
  EXPECT_EQ(Reload::NumChildren(parent), 0);
  array_free(&zeros);
}

}  // namespace
