// Saving documents of several megabytes, which go to the temporary file in
// pieces while they are written: the bytes are exactly those of the format,
// whatever the tree's shape, and a save that is killed, runs out of disk or
// cannot make or rename its file leaves the old document as it was.
#include <gtest/gtest.h>


#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "storage/reload.h"
#include "storage/reload_io.h"
#include "support/save_failures.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

class ReloadLargeSave : public TempLogTest {
 protected:
  ReloadLargeSave() : TempLogTest("reload_large_save", kTempLogResetErrors | kTempLogToFile) {}
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

Bytes read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The format written out plainly, node by node, as the reference.
struct Reference {
  Bytes out;
  std::map<int, std::string> names;

  void le(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void varint(int64_t value) {
    const bool negative = value < 0;
    uint64_t m = negative ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint8_t b = static_cast<uint8_t>((m & 0x3F) | (negative ? 0x40 : 0));
    m >>= 6;
    while (m) {
      out.push_back(b | 0x80);
      b = m & 0x7F;
      m >>= 7;
    }
    out.push_back(b);
  }
  void node(Reload::Node* n) {
    const size_t size_at = out.size();
    le(0, 4);
    names[n->namenum] = Reload::NodeName(n);
    varint(n->namenum);
    switch (Reload::GetNodeType(n)) {
      case Reload::rltInt: {
        const int64_t v = Reload::GetInteger(n);
        if (v >= -128 && v <= 127) out.push_back(1), le(static_cast<uint64_t>(v), 1);
        else if (v >= -32768 && v <= 32767) out.push_back(2), le(static_cast<uint64_t>(v), 2);
        else if (v >= INT32_MIN && v <= INT32_MAX) out.push_back(3), le(static_cast<uint64_t>(v), 4);
        else out.push_back(4), le(static_cast<uint64_t>(v), 8);
        break;
      }
      case Reload::rltFloat: {
        const double f = Reload::GetFloat(n);
        uint64_t bits;
        std::memcpy(&bits, &f, 8);
        out.push_back(5);
        le(bits, 8);
        break;
      }
      case Reload::rltString: {
        out.push_back(6);
        varint(n->strSize);
        out.insert(out.end(), n->str, n->str + n->strSize);
        break;
      }
      default: out.push_back(0); break;
    }
    varint(Reload::NumChildren(n));
    for (Reload::Node* ch = Reload::FirstChild(n); ch; ch = Reload::NextSibling(ch)) node(ch);
    const uint64_t size = out.size() - size_at - 4;
    for (int i = 0; i < 4; i++) out[size_at + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  static Bytes of(Reload::Doc* doc) {
    Reference r;
    r.out = {'R', 'E', 'L', 'D', 1};
    r.le(13, 4);
    r.le(0, 4);
    r.node(Reload::DocumentRoot(doc));
    const uint64_t table = r.out.size();
    for (int i = 0; i < 4; i++) r.out[9 + i] = static_cast<uint8_t>(table >> (8 * i));
    // Every name of these documents is used by a node.
    r.varint(r.names.rbegin()->first);
    for (const auto& [index, name] : r.names) {
      if (index == 0) continue;
      r.varint(static_cast<int64_t>(name.size()));
      r.out.insert(r.out.end(), name.begin(), name.end());
    }
    return r.out;
  }
};

// Records of mixed fields: integers of every width, floats, strings, nulls
// and a short list, about 3 MB in all.
void fill_records(Reload::Node* parent, int records) {
  for (int r = 0; r < records; r++) {
    Reload::Node* rec = Reload::appendchildnode(parent, "record", r);
    for (int f = 0; f < 40; f++) {
      const std::string name = "f" + std::to_string(f % 13);
      switch (f % 6) {
        case 0: Reload::appendchildnode(rec, name, -f); break;
        case 1: Reload::appendchildnode(rec, name, r * 1000 - 500000); break;
        case 2: Reload::appendchildnode(rec, name, "text " + std::to_string(r) + std::string(f % 7, 'x')); break;
        case 3: Reload::appendchildnode(rec, name, r * 0.5 - 3); break;
        case 4: Reload::appendchildnode(rec, name, (int64_t{r} << 33) - 1); break;
        default: Reload::appendchildnode(rec, name); break;
      }
    }
    Reload::Node* list = Reload::appendchildnode(rec, "list");
    for (int i = 0; i < 5; i++) Reload::appendchildnode(list, "entry", 300 * i);
  }
}

struct Shape {
  const char* label;
  std::function<void(Reload::Node*)> fill;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"records under the root", [](Reload::Node* root) { fill_records(root, 5000); }},
      {"leaves straight under the root",
       [](Reload::Node* root) {
         for (int i = 0; i < 300000; i++) Reload::appendchildnode(root, "n", i * 7);
       }},
      {"everything inside one child",
       [](Reload::Node* root) { fill_records(Reload::appendchildnode(root, "all"), 5000); }},
      {"a string larger than the pieces",
       [](Reload::Node* root) {
         fill_records(root, 1000);
         Reload::appendchildnode(root, "big", std::string(3 << 20, 'b'));
         fill_records(root, 1000);
       }},
      {"a deep chain",
       [](Reload::Node* root) {
         Reload::Node* n = root;
         for (int i = 0; i < 5000; i++) {
           n = Reload::appendchildnode(n, "level", i);
           Reload::appendchildnode(n, "pad", std::string(500, 'p'));
         }
       }},
  };
  return all;
}

Reload::Doc* document_of(const Shape& shape) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "root");
  Reload::setrootnode(doc, root);
  shape.fill(root);
  return doc;
}

Reload::Doc* large_document() { return document_of(shapes()[0]); }

// Loads the node's children when they are still in the file.
Reload::Node* last_child(Reload::Node* node) {
  Reload::FirstChild(node);
  return node->lastChild;
}

}  // namespace

TEST_F(ReloadLargeSave, EveryShapeGivesTheFormatsBytesAndLoadsBack) {
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(shape.label);
    Reload::Doc* doc = document_of(shape);
    const Bytes expected = Reference::of(doc);
    EXPECT_GT(expected.size(), size_t(2) << 20);
    const std::string file = path("large.reld");
    ASSERT_TRUE(Reload::SerializeBin(file, doc));
    EXPECT_TRUE(read_file(file) == expected) << "the saved bytes differ from the format's";
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    for (int options : {Reload::optLoadWhole, 0}) {
      Reload::Doc* back = Reload::loaddocument(file, options);
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(Reload::Ext::CompareNodes(Reload::DocumentRoot(back), Reload::DocumentRoot(doc), true, true));
      Reload::FreeDocument(back);
    }
    Reload::FreeDocument(doc);
  }
  EXPECT_EQ(reports(), "");
}

// A lazily loaded document reads what it has not loaded yet from the very
// file it replaces while the new one is being written.
TEST_F(ReloadLargeSave, LazyDocumentSavesOverItsOwnFile) {
  Reload::Doc* doc = large_document();
  const std::string file = path("own.reld");
  ASSERT_TRUE(Reload::SerializeBin(file, doc));
  Reload::Doc* lazy = Reload::loaddocument(file);
  ASSERT_NE(lazy, nullptr);
  Reload::Node* last = last_child(Reload::DocumentRoot(lazy));
  Reload::SetChildInteger(last, "changed", 5);
  Reload::SetChildInteger(last_child(Reload::DocumentRoot(doc)), "changed", 5);
  ASSERT_TRUE(Reload::SerializeBin(file, lazy));
  Reload::FreeDocument(lazy);
  EXPECT_TRUE(read_file(file) == Reference::of(doc));
  Reload::FreeDocument(doc);
  EXPECT_EQ(reports(), "");
}

// Saves over the old file in a child process killed at the stage (1: part of
// the new bytes in the temporary file, 2: complete and synced, just before
// the rename).
void save_killed_at(Reload::Doc* doc, const std::string& file, int stage) {
  EXPECT_TRUE(test_support::save_killed_at_stage(stage, [&] { Reload::SerializeBin(file, doc); }));
}

TEST_F(ReloadLargeSave, AKilledSaveKeepsTheOldFile) {
  const std::string file = path("kept.reld");
  const Bytes old = {'o', 'l', 'd'};
  Reload::Doc* doc = large_document();
  const Bytes expected = Reference::of(doc);
  for (int stage : {1, 2}) {
    SCOPED_TRACE(stage);
    write_file(file, old);
    save_killed_at(doc, file, stage);
    EXPECT_EQ(read_file(file), old);
    ASSERT_TRUE(fs::exists(file + ".tmp"));
    if (stage == 1) {
      EXPECT_LT(fs::file_size(file + ".tmp"), expected.size());
    }
    // The next save replaces the stale temporary file.
    ASSERT_TRUE(Reload::SerializeBin(file, doc));
    EXPECT_TRUE(read_file(file) == expected);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
  }
  Reload::FreeDocument(doc);
}

TEST_F(ReloadLargeSave, FailuresKeepTheOldFileAndSayWhy) {
  Reload::Doc* doc = large_document();
  const Bytes old = {'o', 'l', 'd'};

  // The disk fills up (the file-size limit stops the temporary file).
  const std::string file = path("full.reld");
  write_file(file, old);
  const bool wrote = test_support::with_file_size_limit(1500000, [&] { return Reload::SerializeBin(file, doc); });
  EXPECT_FALSE(wrote);
  EXPECT_EQ(read_file(file), old);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: Unable to write " + file + ".tmp"), std::string::npos) << log();

  // The temporary file cannot be made.
  const std::string nowhere = path("no/such/folder/x.reld");
  EXPECT_FALSE(Reload::SerializeBin(nowhere, doc));
  EXPECT_NE(log().find("RELOAD.SERIALIZEBIN: Unable to open " + nowhere + ".tmp"), std::string::npos);

  // The rename fails (the target is a folder).
  const std::string folder = path("taken.reld");
  fs::create_directories(folder + "/inside");
  EXPECT_FALSE(Reload::SerializeBin(folder, doc));
  EXPECT_NE(log().find("SerializeBin: could not rename " + folder + ".tmp to " + folder), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_FALSE(fs::exists(folder + ".tmp"));

  // A subtree that cannot be read from a lazy document's file stops the save
  // part way through writing: the old file stays and no temporary one.
  const std::string source = path("source.reld");
  ASSERT_TRUE(Reload::SerializeBin(source, doc));
  Reload::Doc* lazy = Reload::loaddocument(source);
  ASSERT_NE(lazy, nullptr);
  // The root's level is read; the records stay in the file.
  Reload::Node* last = last_child(Reload::DocumentRoot(lazy));
  ASSERT_TRUE(last->flags & Reload::nfNotLoaded);
  const std::string target = path("target.reld");
  write_file(target, old);
  fs::resize_file(source, fs::file_size(source) / 2);   // the second half of the records is gone
  clear_log();
  EXPECT_FALSE(Reload::SerializeBin(target, lazy));
  EXPECT_EQ(read_file(target), old);
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  EXPECT_NE(log().find(source + " corrupt"), std::string::npos) << log();
  Reload::FreeDocument(lazy);
  Reload::FreeDocument(doc);
}
