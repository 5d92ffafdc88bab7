// The "RELD" binary format: the worked example byte for byte, the writer's
// choices, round trips, lazy loading, every failure report of the reader and
// the replacement of the target file by SerializeBin.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A temporary folder that is also the debug log's folder, so reports can be
// read back from "g_debug.txt".
class ReloadFormat : public TempLogTest {
 protected:
  ReloadFormat() : TempLogTest("reload_format", kTempLogResetErrors | kTempLogToFile) {}

  // Joins the name to the fixture's folder, so documents, their copies and the ".tmp" files of a
  // save lie together in `dir`, the folder also handed to enginetool.
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace

// Hand-made documents for the reader.
struct ByteBuilder {
  Bytes b;
  // Takes ints so that bytes such as 0xFF can be listed without a cast; only the low eight bits
  // are kept. Like the other appenders it returns the builder, so a document can be written as one
  // chain in file order.
  ByteBuilder& raw(std::initializer_list<int> bytes) {
    for (int x : bytes) b.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  // Appends the characters alone, with no length and no closing zero. A name in the string table
  // needs its length put in front by hand, as in raw({1, 'x'}).
  ByteBuilder& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Shifts the value instead of copying its memory, so the low byte comes first on any host: 300
  // is appended as 2C 01 00 00.
  ByteBuilder& le32(uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

// A file that cannot be opened gives an empty vector, not an error. Two missing files would
// therefore compare equal, so tests that compare two files first assert that the save succeeded.
Bytes read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file through the standard stream. The stream closes when the function
// returns, so the bytes are on hand for a load that follows at once.
void write_file(const std::string& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The worked example: a root with the empty name and no value, holding an
// integer child "x" = 300 and a string child "s" = "hi".
const Bytes kWorkedExample = {
    0x52, 0x45, 0x4C, 0x44, 0x01, 0x0D, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00,
    0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x2C, 0x01, 0x00,
    0x06, 0x00, 0x00, 0x00, 0x02, 0x06, 0x02, 0x68, 0x69, 0x00,
    0x02, 0x01, 0x78, 0x01, 0x73};

// The header takes 13 bytes: magic, version, header size 0x0D and table offset 0x27 = 39. The
// root's size 0x16 = 22 counts what follows the size field, bytes 17 to 38, with both children
// inside. Name index 0 is the empty name; the table at 39 holds a count of 2, then "x" as 1 and
// "s" as 2.
TEST_F(ReloadFormat, WorkedExampleReadsIntoTheTreeAndWritesTheSameBytes) {
  ASSERT_EQ(kWorkedExample.size(), 44u);
  write_file(path("example.reld"), kWorkedExample);
  for (int options : {Reload::optLoadWhole, 0}) {
    SCOPED_TRACE(options);
    Reload::Doc* doc = Reload::loaddocument(path("example.reld"), options);
    ASSERT_NE(doc, nullptr);
    Reload::Node* root = Reload::DocumentRoot(doc);
    EXPECT_EQ(Reload::NodeName(root), "");
    EXPECT_EQ(Reload::GetNodeType(root), Reload::rltNull);
    ASSERT_EQ(Reload::NumChildren(root), 2);
    Reload::Node* x = Reload::FirstChild(root);
    Reload::Node* s = Reload::NextSibling(x);
    EXPECT_EQ(Reload::NodeName(x), "x");
    EXPECT_EQ(Reload::GetNodeType(x), Reload::rltInt);
    // The value is type code 2 followed by 2C 01, low byte first, so 0x012C = 300. The node's size
    // of 5 covers its name index, the type, two value bytes and a child count of 0.
    EXPECT_EQ(Reload::GetInteger(x), 300);
    EXPECT_EQ(Reload::NodeName(s), "s");
    EXPECT_EQ(Reload::GetNodeType(s), Reload::rltString);
    EXPECT_EQ(Reload::GetString(s), "hi");
    EXPECT_EQ(Reload::NextSibling(s), nullptr);
    ASSERT_TRUE(Reload::SerializeBin(path("again.reld"), doc));
    EXPECT_EQ(read_file(path("again.reld")), kWorkedExample);
    Reload::FreeDocument(doc);
  }
  // The same tree built in memory gives the same bytes.
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "");
  Reload::setrootnode(doc, root);
  // Names get their index in order of first use, so "x" takes 1 and "s" takes 2. Appending the two
  // the other way round would change both the table and the order of the nodes, and the bytes
  // would no longer match.
  Reload::appendchildnode(root, "x", 300);
  Reload::appendchildnode(root, "s", "hi");
  ASSERT_TRUE(Reload::SerializeBin(path("built.reld"), doc));
  EXPECT_EQ(read_file(path("built.reld")), kWorkedExample);
  Reload::FreeDocument(doc);
  EXPECT_FALSE(fs::exists(path("built.reld.tmp")));
}

// The byte after the root's size field and its one-byte name index is the
// root's value type code.
TEST_F(ReloadFormat, IntegersTakeTheSmallestCode) {
  // The values sit on both sides of each signed limit: 127 still fits code 1 in one byte, 128
  // needs code 2 in two, and so on up to code 4 in eight. Zero takes code 1 as well; it does not
  // become the null code 0.
  struct Case {
    int64_t value;
    int code;
  } cases[] = {{0, 1},          {127, 1},         {-128, 1},        {128, 2},
               {-129, 2},       {32767, 2},       {-32768, 2},      {32768, 3},
               {-32769, 3},     {INT32_MAX, 3},   {INT32_MIN, 3},   {2147483648LL, 4},
               {-2147483649LL, 4}, {INT64_MAX, 4}, {INT64_MIN, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "");
    Reload::setrootnode(doc, root);
    Reload::SetContentInteger(root, c.value);
    ASSERT_TRUE(Reload::SerializeBin(path("int.reld"), doc));
    Reload::FreeDocument(doc);
    Bytes bytes = read_file(path("int.reld"));
    // Offset 18 is 13 bytes of header, 4 of root size and 1 of name index. The assertion stops the
    // test before a short file is indexed past its end.
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes[18], c.code);
    doc = Reload::loaddocument(path("int.reld"), Reload::optLoadWhole);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Reload::GetInteger(Reload::DocumentRoot(doc)), c.value);
    Reload::FreeDocument(doc);
  }
}

// Varints seen through a string value's length, which follows the type code
// at offset 19.
TEST_F(ReloadFormat, VarintsUseTheFewestBytes) {
  // The first byte holds the low six bits, and 0x80 says that more follow; later bytes hold seven
  // bits each. For 300, 300 & 63 = 0x2C gives 0xAC with the flag, and 300 >> 6 = 4 gives 0x04. 63
  // is the last length that fits one byte, and 8192 = 1 << 13 is the first that needs three.
  struct Case {
    size_t length;
    Bytes encoded;
  } cases[] = {{0, {0x00}}, {63, {0x3F}}, {64, {0x80, 0x01}}, {300, {0xAC, 0x04}},
               {8192, {0x80, 0x80, 0x01}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::setrootnode(doc, Reload::createnode(doc, ""));
    Reload::SetContentString(Reload::DocumentRoot(doc), std::string(c.length, 'a'));
    ASSERT_TRUE(Reload::SerializeBin(path("v.reld"), doc));
    Reload::FreeDocument(doc);
    Bytes bytes = read_file(path("v.reld"));
    // Strictly greater, because the child count still follows the string. It also keeps the slice
    // taken below inside the vector.
    ASSERT_GT(bytes.size(), 19 + c.encoded.size());
    EXPECT_EQ(bytes[18], 6);
    EXPECT_EQ(Bytes(bytes.begin() + 19, bytes.begin() + 19 + c.encoded.size()), c.encoded);
  }
}

// A root with a name index given as raw varint bytes, and no table.
Bytes root_with_name_varint(std::initializer_list<int> varint) {
  // The table offset is written as 0 at first, since the table's place depends on how long the
  // varint is. The root's size is the varint plus two bytes, its null type and its child count of
  // 0.
  ByteBuilder b;
  b.text("RELD").raw({1}).le32(13).le32(0);
  b.le32(static_cast<uint32_t>(varint.size() + 2)).raw(varint).raw({0, 0});
  uint32_t table = static_cast<uint32_t>(b.b.size());
  // Fills in the offset field at bytes 9 to 12, after the magic, the version and the header size.
  // With a one-byte varint the table starts at 13 + 4 + 3 = 20.
  for (int i = 0; i < 4; i++) b.b[9 + i] = static_cast<uint8_t>(table >> (8 * i));
  b.raw({0x01, 0x01, 'n'});  // one name, "n"
  return b.b;
}

// Negative varints are rejected as names, which shows how they decode.
TEST_F(ReloadFormat, NameIndicesAreCheckedAsDecoded) {
  // Bit 0x40 of the first byte marks a negative number, stored as its complement. So 0x40 holds 0
  // and reads as -1, 0x7F holds 63 and reads as -64, and C0 01 holds 64 and reads as -65. The
  // table has a single name, so index 2 is already out of range.
  struct Case {
    std::initializer_list<int> varint;
    std::string report;  // empty: the root is named "n"
  } cases[] = {
      {{0x01}, ""},
      {{0x81, 0x80, 0x80, 0x00}, ""},  // longer than needed is still read
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, ""},  // 10 bytes
      {{0x02}, "node has invalid name #2"},
      {{0x40}, "node has invalid name #-1"},
      {{0x7F}, "node has invalid name #-64"},
      {{0xC0, 0x01}, "node has invalid name #-65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Cleared for each case, or a report left by an earlier one could satisfy the search or spoil
    // the check for silence.
    clear_log();
    write_file(path("n.reld"), root_with_name_varint(c.varint));
    Reload::Doc* doc = Reload::loaddocument(path("n.reld"), Reload::optLoadWhole);
    ASSERT_NE(doc, nullptr);  // a bad name only costs the node its name
    if (c.report.empty()) {
      EXPECT_EQ(Reload::NodeName(Reload::DocumentRoot(doc)), "n");
      EXPECT_EQ(reports(), "");
    } else {
      EXPECT_EQ(Reload::NodeName(Reload::DocumentRoot(doc)), "");
      EXPECT_NE(log().find(path("n.reld") + " corrupt: " + c.report), std::string::npos) << log();
    }
    Reload::FreeDocument(doc);
  }
}

// A tree with every value type, zero bytes inside a string, repeated and
// unused names, and a deeper branch.
Reload::Doc* varied_document() {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  // Creating the node enters its name in the string table although the node never joins the tree.
  // The names added after it have higher indices, which must come through a reload unchanged for
  // the bytes to match.
  Reload::createnode(doc, "never used");
  Reload::appendchildnode(root, "i", -5);
  Reload::appendchildnode(root, "big", int64_t{1} << 40);
  Reload::appendchildnode(root, "f", 0.1);
  Reload::appendchildnode(root, "b", true);
  Reload::appendchildnode(root, "empty");
  Reload::Node* bin = Reload::appendchildnode(root, "bytes");
  const char raw[] = {'a', 0, 'b', '\xff', 0};
  // The size is passed explicitly because the data has zeros inside and at its end; read as a C
  // string it would stop after the "a".
  Reload::SetContentBytes(bin, raw, sizeof raw);
  Reload::Node* deep = root;
  // Each node becomes the parent of the next, which makes one chain of 20 nodes holding 0 to 19.
  // Only the first is a child of the root, which ends up with 6 + 1 + 50 = 57 children.
  for (int i = 0; i < 20; i++) deep = Reload::appendchildnode(deep, "level", i);
  for (int i = 0; i < 50; i++) Reload::appendchildnode(root, "item", "name " + std::to_string(i));
  return doc;
}

TEST_F(ReloadFormat, RewritingADocumentGivesTheSameBytes) {
  Reload::Doc* doc = varied_document();
  ASSERT_TRUE(Reload::SerializeBin(path("first.reld"), doc));
  Reload::FreeDocument(doc);
  for (int options : {Reload::optLoadWhole, 0}) {
    SCOPED_TRACE(options);
    doc = Reload::loaddocument(path("first.reld"), options);
    ASSERT_NE(doc, nullptr);
    // With options 0 only the root has been read by now, so the save itself has to fetch the
    // remaining nodes from first.reld before it can write them.
    ASSERT_TRUE(Reload::SerializeBin(path("second.reld"), doc));
    EXPECT_EQ(read_file(path("second.reld")), read_file(path("first.reld")));
    Reload::Node* bytes = Reload::GetChildByName(Reload::DocumentRoot(doc), "bytes");
    ASSERT_EQ(Reload::GetZStringSize(bytes), 5);
    EXPECT_EQ(Reload::GetString(bytes), std::string("a\0b\xff\0", 5));
    Reload::FreeDocument(doc);
  }
  EXPECT_EQ(reports(), "");
}

TEST_F(ReloadFormat, LazyLoadReadsOneLevelAtATime) {
  Reload::Doc* doc = varied_document();
  ASSERT_TRUE(Reload::SerializeBin(path("lazy.reld"), doc));
  Reload::FreeDocument(doc);
  doc = Reload::loaddocument(path("lazy.reld"));
  ASSERT_NE(doc, nullptr);
  Reload::Node* root = Reload::DocumentRoot(doc);
  // The stored count is known before any child is read.
  EXPECT_EQ(Reload::NumChildren(root), 57);
  // The fields are looked at directly, because a call such as FirstChild would load the children
  // and change the very state being checked.
  EXPECT_EQ(root->children, nullptr);
  EXPECT_TRUE(root->flags & Reload::nfNotLoaded);
  Reload::Node* first = Reload::FirstChild(root);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(root->flags & Reload::nfNotLoaded);
  Reload::Node* level = Reload::GetChildByName(root, "level");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->flags & Reload::nfNotLoaded);
  EXPECT_EQ(level->children, nullptr);
  EXPECT_EQ(Reload::NumChildren(level), 1);
  EXPECT_EQ(Reload::GetChildInteger(level, "level"), 1);
  // The whole subtree at once.
  ASSERT_TRUE(Reload::EnsureChildrenLoaded(level, true));
  Reload::Node* n = level;
  int depth = 0;
  // Steps through the raw children pointer, since FirstChild would load a missing level on the way
  // and hide the gap. The chain holds 0 to 19, so starting from the node with 0 leaves 19 steps.
  while (Reload::NumChildren(n)) {
    EXPECT_FALSE(n->flags & Reload::nfNotLoaded);
    n = n->children;
    depth++;
  }
  EXPECT_EQ(depth, 19);
  Reload::FreeDocument(doc);
}

// A lazily loaded document written back over its own file.
TEST_F(ReloadFormat, LazyDocumentSavesOverItsOwnFile) {
  Reload::Doc* doc = varied_document();
  ASSERT_TRUE(Reload::SerializeBin(path("own.reld"), doc));
  Reload::FreeDocument(doc);
  doc = Reload::loaddocument(path("own.reld"));
  ASSERT_NE(doc, nullptr);
  Reload::SetChildInteger(Reload::DocumentRoot(doc), "i", 77);
  // The deeper levels have not been read yet and exist only in own.reld, the file being replaced.
  // This works because the new document goes to own.reld.tmp first and takes the old name only at
  // the end; writing in place would destroy data still to be read.
  ASSERT_TRUE(Reload::SerializeBin(path("own.reld"), doc));
  Reload::FreeDocument(doc);

  Reload::Doc* expected = varied_document();
  Reload::SetChildInteger(Reload::DocumentRoot(expected), "i", 77);
  doc = Reload::loaddocument(path("own.reld"), Reload::optLoadWhole);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(Reload::Ext::CompareNodes(Reload::DocumentRoot(doc), Reload::DocumentRoot(expected),
                                        true, true));
  Reload::FreeDocument(doc);
  Reload::FreeDocument(expected);
}

// ---------------------------------------------------------------------------
// The reader's reports

struct BadFile {
  const char* label;
  Bytes bytes;
  std::string report;  // after the file name
};

// Works on a copy, so the shared example stays intact. Offset 5 is the low byte of the header
// size, 20 the low byte of the size of "x", and 25 its type code. The offset must be below 44, as
// the index is not checked.
Bytes worked_example_with(size_t at, uint8_t value) {
  Bytes b = kWorkedExample;
  b[at] = value;
  return b;
}

TEST_F(ReloadFormat, ReaderReportsEachKindOfBadFile) {
  const BadFile cases[] = {
      {"empty", {}, ": Not a RELOAD file (zero length)"},
      {"bad magic", {'R', 'E', 'L', 'X', 1, 13, 0, 0, 0}, ": Not a RELOAD file"},
      {"short magic", {'R', 'E'}, ": Not a RELOAD file"},
      {"version 2", {'R', 'E', 'L', 'D', 2}, ": RELOAD version 2 not supported"},
      {"no version", {'R', 'E', 'L', 'D'}, ": RELOAD version 255 not supported"},
      {"header size", worked_example_with(5, 12), " corrupt: wrong header size 12"},
      {"node size", worked_example_with(20, 6),
       " corrupt? GOSH-diddly-DARN-it! Why did we read 5 bytes instead of 6"},
      {"unknown type", worked_example_with(25, 7), " corrupt: unknown node type 7"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.label);
    clear_log();
    std::string file = path("bad.reld");
    write_file(file, c.bytes);
    // The load has to be whole here: the wrong node size and the unknown type belong to the child
    // "x", which a lazy load leaves unread.
    EXPECT_EQ(Reload::loaddocument(file, Reload::optLoadWhole), nullptr);
    // A report that starts with a colon comes from a file turned down by its length, magic or
    // version, and has "Couldn't load" before the name. The others start with the file name
    // itself.
    std::string wanted = c.report[0] == ':' ? "Couldn't load " + file + c.report : file + c.report;
    EXPECT_NE(log().find(wanted), std::string::npos) << log();
  }
}

TEST_F(ReloadFormat, MissingHeaderSizeReadsAsZero) {
  // The file ends right after the version. A missing four-byte number reads as 0, whereas a
  // missing single byte, as in the "no version" case above, reads as 255.
  write_file(path("h.reld"), {'R', 'E', 'L', 'D', 1});
  EXPECT_EQ(Reload::loaddocument(path("h.reld")), nullptr);
  EXPECT_NE(log().find(path("h.reld") + " corrupt: wrong header size 0"), std::string::npos);
}

TEST_F(ReloadFormat, MissingAndUnnamedFiles) {
  EXPECT_EQ(Reload::loaddocument(path("absent.reld")), nullptr);
  EXPECT_NE(log().find("Couldn't open " + path("absent.reld") + " (probably missing)"),
            std::string::npos);
  clear_log();
  // The option silences only the report; the result is still null.
  EXPECT_EQ(Reload::loaddocument(path("absent.reld"), Reload::optQuietIfMissing), nullptr);
  EXPECT_EQ(reports(), "");
  EXPECT_EQ(Reload::loaddocument(""), nullptr);
  EXPECT_NE(log().find("RELOAD.LOADDOCUMENT: empty filename"), std::string::npos);
  clear_log();
  // A folder exists under the name but cannot be read as a document, so it gets the same "Couldn't
  // open" report as an absent file.
  fs::create_directory(path("folder.reld"));
  EXPECT_EQ(Reload::loaddocument(path("folder.reld")), nullptr);
  EXPECT_NE(log().find("Couldn't open " + path("folder.reld")), std::string::npos);
}

// A lazy load seeks by the size fields and does not check them; the error
// shows when the subtree is read in full, and then the save is refused.
TEST_F(ReloadFormat, LazyLoadNoticesABadSizeWhenTheSubtreeIsRead) {
  // Root with one child "x" holding a child "s"; the grandchild's size is one
  // too large, inside a child whose size is right.
  ByteBuilder b;
  b.text("RELD").raw({1}).le32(13).le32(0);
  // The root's size is 17: its own three bytes, then 4 + 3 for "x" and 4 + 3 for "s". These outer
  // sizes are right, so stepping over whole nodes finds nothing wrong.
  b.le32(3 + 4 + 3 + 4 + 3).raw({0, 0, 1});  // root: name 0, null, 1 child
  b.le32(3 + 4 + 3).raw({1, 0, 1});          // x: name 1, null, 1 child
  b.le32(4).raw({2, 0, 0});                  // s: 3 bytes follow, says 4
  uint32_t table = static_cast<uint32_t>(b.b.size());
  for (int i = 0; i < 4; i++) b.b[9 + i] = static_cast<uint8_t>(table >> (8 * i));
  b.raw({2, 1, 'x', 1, 's'});
  std::string file = path("lazy_bad.reld");
  write_file(file, b.b);

  Reload::Doc* doc = Reload::loaddocument(file);
  ASSERT_NE(doc, nullptr);
  Reload::Node* x = Reload::FirstChild(Reload::DocumentRoot(doc));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Reload::NodeName(x), "x");
  EXPECT_EQ(reports(), "");

  Bytes before = read_file(file);
  // The save must read the rest of "x" before it can write it, meets the wrong size there and
  // gives up. The old file keeps its bytes and no temporary file stays behind.
  EXPECT_FALSE(Reload::SerializeBin(file, doc));
  EXPECT_NE(log().find("GOSH-diddly-DARN-it! Why did we read 3 bytes instead of 4"),
            std::string::npos)
      << log();
  EXPECT_EQ(read_file(file), before);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
  // The subtree stays on disk rather than being dropped.
  EXPECT_EQ(Reload::NumChildren(x), 1);
  Reload::FreeDocument(doc);

  EXPECT_EQ(Reload::loaddocument(file, Reload::optLoadWhole), nullptr);
}

// Sizes, lengths, counts and depth that no real document has are corrupt:
// no allocation or recursion follows them, and no read leaves the file.
TEST_F(ReloadFormat, ImpossibleSizesAreCorrupt) {
  // The size is given apart from the bytes, so a case can make it lie. An honest size is one byte
  // of name plus the listed bytes, such as 3 for {0, 0x40}; the "string past end of file" case
  // claims 100 instead.
  auto root_doc = [](std::initializer_list<int> after_name, uint32_t size) {
    ByteBuilder b;
    b.text("RELD").raw({1}).le32(13).le32(0);
    b.le32(size).raw({0}).raw(after_name);
    uint32_t table = static_cast<uint32_t>(b.b.size());
    for (int i = 0; i < 4; i++) b.b[9 + i] = static_cast<uint8_t>(table >> (8 * i));
    b.raw({0});
    return b.b;
  };
  const BadFile cases[] = {
      {"string longer than node", root_doc({6, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 0}, 9),
       " corrupt: string length 2147483647 beyond the end of its node"},
      {"string past end of file", root_doc({6, 0x10, 'a', 0}, 100),
       " corrupt: string length 16 beyond the end of its node"},
      {"negative string length", root_doc({6, 0x40, 0}, 4),
       " corrupt: string length -1 beyond the end of its node"},
      {"child count", root_doc({0, 0xBF, 0xFF, 0x3F}, 5),
       " corrupt: child count 524287 beyond the end of its node"},
      {"negative child count", root_doc({0, 0x40}, 3),
       " corrupt: child count -1 beyond the end of its node"},
      {"eleven-byte varint",
       root_doc({0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 13),
       " corrupt: varint longer than 10 bytes"},
      {"truncated node", {'R', 'E', 'L', 'D', 1, 13, 0, 0, 0, 40, 0, 0, 0, 9, 0, 0, 0, 0},
       " corrupt: unknown node type 255"},
  };
  // Both modes must refuse these files, because the damage is in the root, whose value and child
  // count are read even by a lazy load.
  for (int options : {Reload::optLoadWhole, 0}) {
    for (const BadFile& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (options ? " whole" : " lazy"));
      clear_log();
      write_file(path("bad.reld"), c.bytes);
      EXPECT_EQ(Reload::loaddocument(path("bad.reld"), options), nullptr);
      EXPECT_NE(log().find(path("bad.reld") + c.report), std::string::npos) << log();
    }
  }
  // A string table that claims more names than it has bytes.
  ByteBuilder t;
  // The offset 20 is correct: 13 bytes of header, 4 of size and 3 of root. Only the count is
  // absurd: its varint carries 6 + 7 + 7 + 7 + 4 = 31 set bits, which is 2147483647.
  t.text("RELD").raw({1}).le32(13).le32(20).le32(3).raw({0, 0, 0});
  t.raw({0xBF, 0xFF, 0xFF, 0xFF, 0x0F});
  clear_log();
  write_file(path("table.reld"), t.b);
  EXPECT_EQ(Reload::loaddocument(path("table.reld")), nullptr);
  EXPECT_NE(log().find(" corrupt: string table of 2147483647 names"), std::string::npos) << log();
}

// A chain of nested nodes, each the only child of the one before.
Bytes nested_chain(int levels) {
  ByteBuilder b;
  b.text("RELD").raw({1}).le32(13).le32(0);
  for (int i = 0; i < levels; i++) {
    // Each node takes 7 bytes: four of size, then name index, type and child count. Its size
    // covers its own last three bytes and all the nodes below it, so three levels get the sizes
    // 17, 10 and 3.
    uint32_t follows = static_cast<uint32_t>(7 * (levels - i - 1) + 3);
    b.le32(follows).raw({0, 0, i + 1 < levels ? 1 : 0});
  }
  uint32_t table = static_cast<uint32_t>(b.b.size());
  for (int i = 0; i < 4; i++) b.b[9 + i] = static_cast<uint8_t>(table >> (8 * i));
  b.raw({0});
  return b.b;
}

TEST_F(ReloadFormat, NestingIsBoundedAtTenThousandLevels) {
  write_file(path("deep.reld"), nested_chain(10000));
  Reload::Doc* doc = Reload::loaddocument(path("deep.reld"), Reload::optLoadWhole);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(reports(), "");
  ASSERT_TRUE(Reload::SerializeBin(path("deep2.reld"), doc));
  EXPECT_EQ(read_file(path("deep2.reld")), read_file(path("deep.reld")));
  // The walks over whole trees keep to the heap as well.
  Reload::Node* copy = Reload::clonenodetree(Reload::DocumentRoot(doc));
  EXPECT_TRUE(Reload::Ext::CompareNodes(Reload::DocumentRoot(doc), copy, true));
  Reload::freenode(copy);
  Reload::FreeDocument(doc);

  write_file(path("deeper.reld"), nested_chain(10001));
  for (int options : {Reload::optLoadWhole, 0}) {
    clear_log();
    doc = Reload::loaddocument(path("deeper.reld"), options);
    if (options == 0) {
      // Lazily, the depth shows when the chain is walked down.
      ASSERT_NE(doc, nullptr);
      // Loading the root alone does not reveal the depth, so the document itself opens. The limit
      // is met only when the full subtree is asked for, and the call then returns false.
      EXPECT_FALSE(Reload::EnsureChildrenLoaded(Reload::DocumentRoot(doc), true));
      Reload::FreeDocument(doc);
    } else {
      EXPECT_EQ(doc, nullptr);
    }
    EXPECT_NE(log().find(" corrupt: nodes nested deeper than 10000"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(ReloadFormat, SaveReplacesTheFileOrKeepsTheOldOne) {
  Reload::Doc* doc = varied_document();
  std::string file = path("save.reld");
  write_file(file, {'o', 'l', 'd'});
  ASSERT_TRUE(Reload::SerializeBin(file, doc));
  EXPECT_NE(read_file(file), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(fs::exists(file + ".tmp"));

  // A stale temporary file from an interrupted save is replaced.
  write_file(file + ".tmp", {'s', 't', 'a', 'l', 'e'});
  ASSERT_TRUE(Reload::SerializeBin(file, doc));
  EXPECT_FALSE(fs::exists(file + ".tmp"));

  // The temporary file cannot be made: nothing happens to anything.
  std::string nowhere = path("no/such/folder/x.reld");
  // The parent folders do not exist and the save does not make them, so opening the temporary file
  // already fails. The report names the ".tmp" file, not the target.
  EXPECT_FALSE(Reload::SerializeBin(nowhere, doc));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: Unable to open " + nowhere + ".tmp"),
            std::string::npos);

  // The rename fails (the target is a folder): the folder stays, and so does
  // nothing of the new document.
  std::string folder = path("taken.reld");
  fs::create_directories(folder + "/inside");
  EXPECT_FALSE(Reload::SerializeBin(folder, doc));
  EXPECT_NE(log().find("SerializeBin: could not rename " + folder + ".tmp to " + folder),
            std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  // After a failed rename the save has to remove its own temporary file, or each failed attempt
  // would leave one beside the target.
  EXPECT_FALSE(fs::exists(folder + ".tmp"));
  Reload::FreeDocument(doc);

  clear_log();
  EXPECT_FALSE(Reload::SerializeBin(file, nullptr));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: null doc"), std::string::npos);
  // A new document has no root until setrootnode is called, and such a document is refused with a
  // report of its own.
  doc = Reload::CreateDocument();
  EXPECT_FALSE(Reload::SerializeBin(file, doc));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: null root"), std::string::npos);
  Reload::FreeDocument(doc);
}

// The folder that the open filter below guards, and how strictly: a save
// asks the file layer, so a refused open or rename leaves the folder as it
// was.
std::string guarded_folder;
bool guard_lets_tmp_through = false;

// Denies writing inside the guarded folder and lets reads and other places pass. With
// guard_lets_tmp_through set, "doc.reld.tmp" may be opened but "doc.reld" stays denied, so the
// save gets as far as the rename.
FilterAction guard_folder_filter(const std::string& filename, int writing, int) {
  const bool inside = filename.compare(0, guarded_folder.size(), guarded_folder) == 0;
  const bool tmp = filename.size() > 4 && filename.compare(filename.size() - 4, 4, ".tmp") == 0;
  if (!inside || !writing || (tmp && guard_lets_tmp_through)) return FILTER_PLAIN;
  return FILTER_DENY;
}

TEST_F(ReloadFormat, ASaveIntoAFolderTheOpenFilterGuardsIsRefused) {
  Reload::Doc* doc = varied_document();
  // The closing slash matters because the filter compares prefixes: without it a neighbour whose
  // name merely begins with "guarded" would be covered too.
  guarded_folder = path("guarded") + "/";
  fs::create_directories(guarded_folder);
  const std::string file = guarded_folder + "doc.reld";
  const Bytes old = {'o', 'l', 'd'};
  write_file(file, old);
  struct Case {
    bool tmp_allowed;   // as the editor's guard: ".tmp" names open normally
    const char* report;
  };
  for (const Case& c : {Case{false, "RELOAD.SERIALIZEBIN: Unable to open "},
                        Case{true, "SerializeBin: could not rename "}}) {
    SCOPED_TRACE(c.tmp_allowed);
    clear_log();
    guard_lets_tmp_through = c.tmp_allowed;
    set_openfile_hook(guard_folder_filter, true, false);
    EXPECT_FALSE(Reload::SerializeBin(file, doc));
    // The hook is global state, so it is taken out again before the results are checked and before
    // other tests run.
    set_openfile_hook(nullptr, true, true);
    EXPECT_NE(log().find(c.report + file + ".tmp"), std::string::npos) << log();
    if (c.tmp_allowed) {
      // The rename passes through the same filter as an open. Were it not checked, a save could
      // replace a guarded file by way of its permitted ".tmp" name.
      EXPECT_NE(log().find("renamefile(" + file + ".tmp, " + file + ") denied by filter"),
                std::string::npos);
    }
    EXPECT_EQ(read_file(file), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(guarded_folder))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"doc.reld"}) << "nothing left beside it";
  }
  // Outside the guarded folder the same filter lets the save through.
  set_openfile_hook(guard_folder_filter, true, false);
  EXPECT_TRUE(Reload::SerializeBin(path("free.reld"), doc));
  set_openfile_hook(nullptr, true, true);
  Reload::Doc* back = Reload::loaddocument(path("free.reld"), Reload::optLoadWhole);
  EXPECT_NE(back, nullptr);
  Reload::FreeDocument(back);
  // The document read is among the files a crash report names.
  bool listed = false;
  std::string recent;
  double when = 0;
  // Looks through slots 0 to 5 without relying on which one holds the file, as other opens may
  // have come in between. Once it is found, the remaining slots are not asked.
  for (int i = 0; i < 6; ++i)
    listed = listed || (recent_opened_file(i, recent, when) && recent == path("free.reld"));
  EXPECT_TRUE(listed);
  Reload::FreeDocument(doc);
}

TEST_F(ReloadFormat, ProvisionalNodesAreDroppedWhenEmpty) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "root");
  Reload::setrootnode(doc, root);
  Reload::Node* valued = Reload::appendchildnode(root, "valued", 5);
  // Empty means without children: this node is dropped although it holds the value 5.
  Reload::markprovisional(valued);
  Reload::Node* parent = Reload::appendchildnode(root, "parent");
  Reload::markprovisional(parent);
  Reload::Node* inner = Reload::appendchildnode(parent, "inner");
  Reload::markprovisional(inner);
  Reload::appendchildnode(inner, "leaf", 1);
  ASSERT_TRUE(Reload::SerializeBin(path("p.reld"), doc));
  // The save changes the tree in memory too. "valued" is gone, while "parent" and "inner" stay
  // because "leaf" lies below them, and they lose their provisional mark.
  EXPECT_EQ(Reload::NumChildren(root), 1);
  EXPECT_EQ(Reload::FirstChild(root), parent);
  EXPECT_FALSE(parent->flags & Reload::nfProvisional);
  EXPECT_FALSE(inner->flags & Reload::nfProvisional);
  Reload::FreeDocument(doc);

  Reload::Doc* back = Reload::loaddocument(path("p.reld"), Reload::optLoadWhole);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Reload::Ext::NodeByPath(Reload::DocumentRoot(back), "/valued"), nullptr);
  EXPECT_EQ(Reload::GetInteger(Reload::Ext::NodeByPath(Reload::DocumentRoot(back),
                                                       "/parent/inner/leaf")),
            1);
  Reload::FreeDocument(back);

  // A provisional root without children leaves nothing to save.
  doc = Reload::CreateDocument();
  root = Reload::createnode(doc, "root");
  Reload::setrootnode(doc, root);
  // The save removes the root itself, so the document has none afterwards. No file appears, and
  // the document must still be freed by the caller.
  Reload::markprovisional(root);
  EXPECT_FALSE(Reload::SerializeBin(path("p2.reld"), doc));
  EXPECT_EQ(Reload::DocumentRoot(doc), nullptr);
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: null node ptr"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("p2.reld")));
  Reload::FreeDocument(doc);
}

// 32767 names fill the table; one more cannot be stored as a 16-bit index, so
// the node keeps its name in memory but the save is refused.
TEST_F(ReloadFormat, FullStringTableRefusesTheSave) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "n1");
  Reload::setrootnode(doc, root);
  // Starts at 2 because the root's name "n1" already took index 1, and 0 stands for the empty
  // name. The last index, 32767, is the largest a signed 16-bit number holds.
  for (int i = 2; i <= 32767; i++) {
    ASSERT_EQ(Reload::addstringtotable("n" + std::to_string(i), doc), i);
  }
  ASSERT_TRUE(Reload::SerializeBin(path("full.reld"), doc));
  Bytes saved = read_file(path("full.reld"));

  Reload::Node* extra = Reload::appendchildnode(root, "one too many");
  EXPECT_NE(log().find("Error resizing string table"), std::string::npos);
  // The index -1 marks a name that is missing from the table. The node is still found by name in
  // memory, but the file stores names only by index, so the save below has to be refused.
  EXPECT_EQ(extra->namenum, -1);
  EXPECT_EQ(Reload::NodeName(extra), "one too many");
  EXPECT_EQ(Reload::GetChildByName(root, "one too many"), extra);
  EXPECT_FALSE(Reload::SerializeBin(path("full.reld"), doc));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: node without valid name index"), std::string::npos);
  EXPECT_EQ(read_file(path("full.reld")), saved);
  Reload::FreeDocument(doc);

  doc = Reload::loaddocument(path("full.reld"), Reload::optLoadWhole);
  ASSERT_NE(doc, nullptr);
  // Adding a name already present returns its old index, even with the table full. Getting 32767
  // back also shows that names no node uses are written to the file and read again in order.
  EXPECT_EQ(Reload::addstringtotable("n32767", doc), 32767);
  EXPECT_EQ(Reload::NodeName(Reload::DocumentRoot(doc)), "n1");
  Reload::FreeDocument(doc);
}

// ---------------------------------------------------------------------------
// enginetool reld-dump and reld-copy

TEST_F(ReloadFormat, EnginetoolDumpsAndCopies) {
  if (!std::getenv("ENGINETOOL")) GTEST_SKIP() << "ENGINETOOL is not set";
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "top");
  Reload::setrootnode(doc, root);
  Reload::Node* a = Reload::appendchildnode(root, "a", -12);
  Reload::appendchildnode(a, "f", 0.1);
  Reload::appendchildnode(a, "nothing");
  // The length 9 is given because the text has a zero byte before its final "z". The other
  // characters are chosen to need escaping in the dump: a quote, a backslash, a newline, 0x7F and
  // a byte above ASCII.
  Reload::appendchildnode(root, "s", std::string_view("q\"b\\\n\x7f\xe9\0z", 9));
  ASSERT_TRUE(Reload::SerializeBin(path("tool.reld"), doc));
  Reload::FreeDocument(doc);

  // In the dump each level is indented by two spaces and a node without a value shows only its
  // name. 0.1 comes out with 17 significant digits, enough to read back the same double. In the
  // string, quote and backslash get a backslash, and the other special bytes become \x and two hex
  // digits.
  CommandRun run = run_enginetool(dir, "reld-dump " + path("tool.reld"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "top\n"
            "  a = -12\n"
            "    f = 0.10000000000000001\n"
            "    nothing\n"
            "  s = \"q\\\"b\\\\\\x0A\\x7F\\xE9\\x00z\"\n");

  write_file(path("example.reld"), kWorkedExample);
  run = run_enginetool(dir, "reld-copy " + path("example.reld") + " " + path("copy.reld"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path("copy.reld")), kWorkedExample);
  run = run_enginetool(dir, "reld-dump " + path("example.reld"));
  // The root here has neither name nor value, so its line is empty but still printed.
  EXPECT_EQ(run.out, "\n  x = 300\n  s = \"hi\"\n");

  write_file(path("broken.reld"), {'R', 'E', 'L', 'D', 2});
  // The source fails to load, so the tool must report failure through its exit status and must not
  // create the target.
  run = run_enginetool(dir, "reld-copy " + path("broken.reld") + " " + path("never.reld"));
  EXPECT_NE(run.status, 0);
  EXPECT_FALSE(fs::exists(path("never.reld")));
}
