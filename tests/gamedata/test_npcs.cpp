// NPC definitions and instances: the definition file with its record-size
// check, the global definitions, the binary location lump, and the instance
// document written and read back.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/array_convert.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/npc_lumps.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_debug.h"
#include "gamedata/record_sizes.h"
#include "slices/slice.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

using fixtures::NPCDocEntry;
using fixtures::NPCLocation;
using Table = std::array<NPCInst, kMaxNPCInstances>;

// The caller owns the returned vector. The tests hand it to an NPC instance, and clear_npc_inst
// later gives it up along with the slot's other parts.
TypedArray make_vector(const std::vector<int32_t>& values) {
  TypedArray vec = nullptr;
  array_to_vector(&vec, FixedArray<int32_t>{0, values});
  return vec;
}

// Names come back in document order, so comparing the whole list checks the order of the parts and
// that no unexpected part was written.
std::vector<std::string> child_names(Reload::Node* node) {
  std::vector<std::string> out;
  for (Reload::Node* c = Reload::FirstChild(node); c; c = Reload::NextSibling(c))
    out.push_back(Reload::NodeName(c));
  return out;
}

// Points the global folders at a temporary one and gives each test a heap-allocated instance
// table. The pools, the npc array and the caches are process-wide, so whatever a test leaves there
// has to be undone in TearDown.
class Npcs : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir = workingdir;
    saved_tmpdir = tmpdir;
    workingdir = dir.path() + "/";
    tmpdir = dir.path() + "/";
    // 38 bytes are 19 words of 16 bits, matching the valid fields 0 to 18 of a definition.
    set_npc_record_bytes(38);
  }
  void TearDown() override {
    // Slots can own vectors and a slice, so they are cleared one by one while the table still
    // exists; the fixture frees the table only after TearDown.
    for (NPCInst& inst : *table) clear_npc_inst(inst);
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    npcs[0].clear();
    npcs[1].clear();
    lump_reload_global_npcs = LumpReloadPart{};
    // The file layer can keep files open between reads. They are closed here, before the temporary
    // folder goes away with the fixture.
    really_close_lazy_files();
    clear_record_sizes_cache();
    workingdir = saved_workingdir;
    tmpdir = saved_tmpdir;
  }
  // "binsize.bin" as now, with the NPC definition size given.
  void set_npc_record_bytes(int16_t bytes) {
    // Works on a copy of the current table, so only entry 9, the NPC definition size, differs from
    // normal data.
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[9] = bytes;
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("binsize.bin"), fixtures::word_bytes(sizes)));
    // The sizes are read once and then cached. Without this the loader would go on using the size
    // from before the rewrite.
    clear_record_sizes_cache();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    // An earlier file of the same name may still be held open, and a later load could then see its
    // old contents.
    really_close_lazy_files();
    EXPECT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
    return dir.at(name);
  }

  fixtures::TempDir dir{"qnd_npcs"};
  LogCapture log;
  std::unique_ptr<Table> table = std::make_unique<Table>();
  std::string saved_workingdir, saved_tmpdir;
};

// ---- Definitions -------------------------------------------------------------------

TEST_F(Npcs, DefinitionsAreReadWithTheFastSpeedRestored) {
  fixtures::NPCDefWords fast = fixtures::new_npc_def_words();
  // A stored speed of 3 is loaded as 10, while other values stay: the plain definition keeps its
  // 4.
  fast[npcd_speed] = 3;
  fixtures::NPCDefWords plain = fixtures::new_npc_def_words();
  fixtures::NPCDefWords full{};
  // Each word gets its own value, from -100 downwards, so a shifted or swapped field would show
  // up. None of them is 3, so the speed conversion leaves this record alone.
  for (int w = 0; w < kNPCDefWords; ++w) full[w] = static_cast<int16_t>(-100 - w);
  // A partial record after the last whole one is not a definition.
  const std::string file =
      write("defs.n", fixtures::npc_def_bytes({fast, plain, full}) + std::string(20, '\x7f'));
  // Starts with more entries than the file has, so the loader must also shrink the pool.
  NPCDefPool pool(5);
  loadnpcd(file, pool, true);
  // The file has a 7-byte header, 3 * 38 = 114 bytes of records and 20 spare bytes. (141 - 7) / 38
  // gives 3 whole records, and the remainder is dropped.
  ASSERT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[0].words[npcd_speed], 10);
  EXPECT_EQ(pool[1].words[npcd_speed], 4);
  EXPECT_EQ(pool[1].words[npcd_palette], -1);
  for (int w = 0; w < kNPCDefWords; ++w) EXPECT_EQ(pool[2].words[w], -100 - w) << w;
  EXPECT_FALSE(log.contains("NPC data is corrupt"));
}

TEST_F(Npcs, MissingOrEmptyDefinitionFilesLeaveOneNewDefinition) {
  // Just the 7-byte header with no record behind it, which counts as corrupt in the same way as a
  // missing file.
  const std::string header_only = write("empty.n", std::string(7, '\0'));
  struct Case {
    std::string file;
    bool show_errors;
    std::string message;   // empty: nothing shown
  } cases[] = {
      {dir.at("missing.n"), true, "NPC data is corrupt or missing, missing.n is length 0"},
      {header_only, true, "NPC data is corrupt or missing, empty.n is length 7"},
      {dir.at("missing.n"), false, ""},
      {header_only, false, ""},
  };
  for (const Case& c : cases) {
    // A log of its own for each case: the silent cases use the same files as the reported ones,
    // and would otherwise find the earlier messages.
    LogCapture case_log;
    NPCDefPool pool(4);
    // Old contents that must not survive. A loader that merely shrank the pool to one entry would
    // keep this picture and fail the comparison below.
    pool[0].words[npcd_picture] = 9;
    loadnpcd(c.file, pool, c.show_errors);
    ASSERT_EQ(pool.size(), 1u) << c.file;
    EXPECT_EQ(pool[0].words, NPCDef{}.words) << c.file;
    if (c.message.empty()) {
      EXPECT_FALSE(case_log.contains("NPC data is corrupt")) << c.file;
    } else {
      EXPECT_TRUE(case_log.contains(c.message)) << c.file << "\n" << case_log.text();
    }
  }
}

// A saved map state's definitions are the map's own: a damaged file shows
// the error as the map's lump would, instead of passing silently.
TEST_F(Npcs, ACorruptSavedMapStateOfDefinitionsIsReported) {
  // Five bytes are fewer than the 7-byte header, so the file cannot hold a definition.
  write("map3_n.tmp", std::string(5, '\0'));
  loadmapstate_npcd(3, "map");
  EXPECT_TRUE(log.contains("NPC data is corrupt or missing, map3_n.tmp is length 5")) << log.text();
  EXPECT_EQ(npcs[0].size(), 1u);
}

TEST_F(Npcs, AnUnexpectedRecordSizeGivesNewDefinitions) {
  fixtures::NPCDefWords odd{};
  odd[npcd_picture] = 12;
  set_npc_record_bytes(30);
  // File and size table agree on 30 bytes: 7 + 2 * 30 = 67. The record count is therefore still
  // right, and only the fields are not taken over.
  const std::string file = write("defs.n", fixtures::npc_def_bytes({odd, odd}, 30));
  NPCDefPool pool;
  loadnpcd(file, pool, true);
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool[0].words, NPCDef{}.words);
  // Reported once for the file, not once for each of its two records.
  EXPECT_EQ(log.count("LOADNPCD: maxNPCDataField not updated"), 1);

  // A damaged "binsize.bin" holding 0 cannot divide the file into records.
  set_npc_record_bytes(0);
  // The file is the same 67 bytes as before. With a record size of 0 it takes the corrupt-data
  // path, and the pool drops from two definitions to one.
  loadnpcd(file, pool, true);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_TRUE(log.contains("NPC data is corrupt or missing, defs.n is length 67"));
}

TEST_F(Npcs, GetNPCDChecksTheField) {
  NPCDef def;
  def.words[0] = 7;
  // 18 is the last valid field, so 19 below tests the first offset past the end. Bad offsets give
  // 0 and a log message.
  def.words[18] = -3;
  EXPECT_EQ(GetNPCD(def, 0), 7);
  EXPECT_EQ(GetNPCD(def, 18), -3);
  EXPECT_EQ(GetNPCD(def, 19), 0);
  EXPECT_EQ(GetNPCD(def, -1), 0);
  EXPECT_TRUE(log.contains("GetNPCD: 19 is an invalid integer offset"));
  EXPECT_TRUE(log.contains("GetNPCD: -1 is an invalid integer offset"));
}

TEST_F(Npcs, GlobalDefinitionsFillPoolOneAndRecordTheirHash) {
  EXPECT_EQ(global_npcs_filename(1), dir.at("globalnpcs1.n"));
  fixtures::NPCDefWords def = fixtures::new_npc_def_words();
  def[npcd_textbox] = 44;
  write("globalnpcs1.n", fixtures::npc_def_bytes({def, def}));
  // Three entries, unlike the two in the file, so that loading into the wrong pool would change
  // this size.
  npcs[0].assign(3, NPCDef{});
  // Both flags are set beforehand to show that loading clears them, as the pool then matches the
  // file on disk.
  lump_reload_global_npcs.dirty = true;
  lump_reload_global_npcs.changed = true;
  load_global_npcs();
  ASSERT_EQ(npcs[1].size(), 2u);
  EXPECT_EQ(npcs[1][1].words[npcd_textbox], 44);
  EXPECT_EQ(npcs[0].size(), 3u);   // the map's own pool is untouched
  EXPECT_FALSE(lump_reload_global_npcs.dirty);
  EXPECT_FALSE(lump_reload_global_npcs.changed);
  EXPECT_EQ(lump_reload_global_npcs.hash, file_hash_of(dir.at("globalnpcs1.n")));
  // A missing file gives hash 0, so the equality above would prove little if both sides were 0.
  EXPECT_NE(lump_reload_global_npcs.hash, 0);

  // Without the file the pool is one new definition, silently.
  really_close_lazy_files();
  ASSERT_EQ(std::remove(dir.at("globalnpcs1.n").c_str()), 0);
  load_global_npcs();
  EXPECT_EQ(npcs[1].size(), 1u);
  EXPECT_EQ(lump_reload_global_npcs.hash, 0);
  EXPECT_FALSE(log.contains("NPC data is corrupt"));
}

// ---- Location lump -------------------------------------------------------------------

TEST_F(Npcs, LocationLumpFillsEverySlot) {
  Table& t = *table;
  // Whatever the slots held goes, owned parts included.
  Slice* parent = NewSlice();
  // Slot 5 is not among the entries written below, so everything set here must be gone after the
  // load.
  t[5].id = 3;
  t[5].xgo = 10;
  t[5].extra = make_vector({1, 2, 3, 4});
  t[5].zones = make_vector({2});
  t[5].slice = NewSlice(parent);
  // Each entry is slot, x, y, id, direction, frame and pool. Positions are tiles of 20 pixels and
  // the stored row is one too high: slot 2 has x = 7 * 20 = 140 and y = (9 - 1) * 20 = 160.
  const std::string file = write(
      "map.l", fixtures::npc_location_bytes({
                   {0, 3, 1, 1, 0, 0, 0},        // tile y 0 is stored as 1
                   {1, -2, 0, 2, 0, 0, 0},       // a stored 0 is row -1
                   {2, 7, 9, -4, 3, 1, 1},       // hidden, global pool
                   {3, 1, 1, 5, 0, 0, 65535},    // a bad pool empties the slot
                   {299, 4, 4, 8, 2, 0, 2},
               }));
  loadnpcl(file, t);
  EXPECT_EQ(t[0].x, 60);
  EXPECT_EQ(t[0].y, 0);
  EXPECT_EQ(t[0].id, 1);
  EXPECT_EQ(t[1].x, -40);
  EXPECT_EQ(t[1].y, -20);
  EXPECT_EQ(t[2].x, 140);
  EXPECT_EQ(t[2].y, 160);
  EXPECT_EQ(t[2].id, -4);
  EXPECT_EQ(t[2].dir, 3);
  EXPECT_EQ(t[2].frame, 1);
  EXPECT_EQ(t[2].pool, 1);
  EXPECT_EQ(t[3].id, 0);
  EXPECT_EQ(t[3].pool, 0);
  EXPECT_EQ(t[299].id, 0);
  EXPECT_TRUE(log.contains("Invalid pool_id 65535 for NPC instance 3 in npc location file " + file));
  EXPECT_TRUE(log.contains("Invalid pool_id 2 for NPC instance 299 in npc location file " + file));
  EXPECT_EQ(t[5].id, 0);
  EXPECT_EQ(t[5].xgo, 0);
  // An unused slot holds a stored row of 0, which becomes (0 - 1) * 20 = -20. Empty slots
  // therefore do not have y 0 after a lump is read.
  EXPECT_EQ(t[5].y, -20);
  EXPECT_EQ(t[5].extra, nullptr);
  EXPECT_EQ(t[5].zones, nullptr);
  EXPECT_EQ(t[5].slice, nullptr);
  // The slot's slice was deleted and unlinked from its parent, not just forgotten. The parent
  // belongs to the test, which deletes it next.
  EXPECT_EQ(parent->NumChildren, 0);
  DeleteSlice(&parent, 0);
}

TEST_F(Npcs, ShortOrMissingLocationLumpsReadAsEmpty) {
  Table& t = *table;
  // The file ends inside the first array: the rest reads as zeros.
  std::string bytes = fixtures::npc_location_bytes({{0, 5, 3, 2, 1, 0, 0}, {200, 5, 3, 2, 1, 0, 0}});
  // Keeps the 7-byte header and ten 16-bit words, the x values of slots 0 to 9. Slot 0 gets x = 5
  // * 20 = 100, but its y reads as 0 and becomes -20, and its id is 0.
  const std::string file = write("short.l", bytes.substr(0, 7 + 20));
  loadnpcl(file, t);
  EXPECT_EQ(t[0].x, 100);
  EXPECT_EQ(t[0].y, -20);
  EXPECT_EQ(t[0].id, 0);
  EXPECT_EQ(t[200].x, 0);

  t[4].id = 2;
  // The table still holds the previous load (x of slot 0 is 100), so the zeros below show that a
  // missing file empties the slots.
  loadnpcl(dir.at("missing.l"), t);
  EXPECT_EQ(t[0].x, 0);
  EXPECT_EQ(t[4].id, 0);
  EXPECT_TRUE(log.contains("loadnpcl: couldn't open " + dir.at("missing.l")));
}

// ---- Instance documents -------------------------------------------------------------

TEST_F(Npcs, AnInstanceDocumentRoundTrips) {
  Table& t = *table;
  NPCInst& saved = t[7];
  saved.id = -5;   // hidden by its tags
  saved.pool = 1;
  saved.x = 140;
  saved.y = -20;
  saved.z = 6;
  saved.dir = 2;
  saved.frame = 1;
  saved.ygo = -4;
  saved.extra = make_vector({1, 0, 9, 4});
  saved.ignore_walls = -1;
  saved.suspend_move = -1;
  const std::string file = dir.at("map5_l.reld.tmp");
  save_npc_instances_file(file, t);

  Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole);
  ASSERT_NE(doc, nullptr);
  Reload::Node* root = Reload::DocumentRoot(doc);
  EXPECT_EQ(Reload::NodeName(root), "npcs");
  ASSERT_EQ(Reload::NumChildren(root), 1);
  Reload::Node* node = Reload::FirstChild(root);
  EXPECT_EQ(Reload::GetInteger(node), 7);
  // Parts still at their default, here xgo, zones, not_obstruction and suspend_use, have no node.
  // The id, position, direction and frame are written in any case.
  EXPECT_EQ(child_names(node),
            (std::vector<std::string>{"id", "pool", "x", "y", "z", "d", "fr", "ygo", "extravec",
                                      "ignore_walls", "suspend_move", "edit"}));
  // The document stores the id without its hidden sign and counted from 0: -5 becomes 5 - 1 = 4.
  EXPECT_EQ(Reload::GetChildInteger(node, "id"), 4);
  // The default of -1 tells a missing node from a stored 0.
  EXPECT_EQ(Reload::GetChildInteger(node, "edit", -1), 0);
  Reload::FreeDocument(doc);

  auto owner = std::make_unique<Table>();
  Table& loaded = *owner;
  // Fills every slot, so the loop after loading can show that slots without a node are emptied.
  for (NPCInst& inst : loaded) inst.id = 1;
  loaded[7].extra = make_vector({5});
  load_npc_instances(file, loaded);
  for (int i = 0; i < kMaxNPCInstances; ++i) {
    if (i != 7) {
      EXPECT_EQ(loaded[i].id, 0) << i;
    }
  }
  const NPCInst& back = loaded[7];
  // Comes back as 5, not -5: the document does not keep whether the NPC was hidden.
  EXPECT_EQ(back.id, 5);
  EXPECT_EQ(back.pool, 1);
  EXPECT_EQ(back.x, 140);
  EXPECT_EQ(back.y, -20);
  EXPECT_EQ(back.z, 6);
  EXPECT_EQ(back.dir, 2);
  EXPECT_EQ(back.frame, 1);
  EXPECT_EQ(back.xgo, 0);
  EXPECT_EQ(back.ygo, -4);
  EXPECT_EQ(vector_tostr(&back.extra), "[1, 0, 9, 4]");
  EXPECT_EQ(back.ignore_walls, -1);
  EXPECT_EQ(back.not_obstruction, 0);
  EXPECT_EQ(back.suspend_use, 0);
  EXPECT_EQ(back.suspend_move, -1);
  // This second table is not the fixture's, so TearDown does not reach it and its vectors have to
  // be given up here.
  for (NPCInst& inst : loaded) clear_npc_inst(inst);
}

TEST_F(Npcs, DefaultPartsAreLeftOutOfTheDocument) {
  Table& t = *table;
  t[0].id = 1;
  t[0].extra = make_vector({0, 0, 0});   // what every NPC has without a vector
  t[1].id = 2;
  // Two zeros differ from the default of three in length alone, which is enough for the vector to
  // be written.
  t[1].extra = make_vector({0, 0});
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "npcs");
  Reload::setrootnode(doc, root);
  // Empty slots write no node, so the two occupied ones give the root exactly two children.
  save_npc_instances(root, t);
  Reload::Node* first = Reload::FirstChild(root);
  EXPECT_EQ(child_names(first),
            (std::vector<std::string>{"id", "pool", "x", "y", "z", "d", "fr", "edit"}));
  EXPECT_TRUE(Reload::HasChild(Reload::NextSibling(first), "extravec"));
  EXPECT_FALSE(log.contains("WARNING: saving NPC instances"));

  // A second write appends after a warning with the child count.
  save_npc_instances(root, t);
  EXPECT_TRUE(log.contains("WARNING: saving NPC instances to a Reload node that already has 2 children!"));
  EXPECT_EQ(Reload::NumChildren(root), 4);
  Reload::FreeDocument(doc);
}

TEST_F(Npcs, OneNodeIsReadWithTheOffsetAndItsMarks) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "npcs");
  Reload::setrootnode(doc, root);
  NPCInst inst;
  inst.id = 3;
  inst.x = 80;
  inst.y = 100;
  // The offset is in tiles and is subtracted on saving: 80 - 2 * 20 = 40 and 100 - 1 * 20 = 80.
  save_npc_instance(root, 0, inst, XYPair{2, 1});
  Reload::Node* node = Reload::FirstChild(root);
  EXPECT_EQ(Reload::GetChildInteger(node, "x"), 40);
  EXPECT_EQ(Reload::GetChildInteger(node, "y"), 80);

  NPCInst back;
  // Loading adds its offset instead: x is 40 + 2 * 20 = 80, and y stays 80 because the row offset
  // is 0.
  load_npc_instance(node, back, XYPair{2, 0});
  EXPECT_EQ(back.x, 80);
  EXPECT_EQ(back.y, 80);
  EXPECT_EQ(back.id, 3);
  EXPECT_FALSE(log.contains("misnamed"));

  // Without "id" nothing else is read, whatever the node holds.
  Reload::Node* no_id = Reload::appendchildnode(root, "npx", 1);
  Reload::appendchildnode(no_id, "x", 60);
  Reload::appendchildnode(no_id, "y", 20);
  NPCInst empty;
  // An old id that must be reset even though the node has none to offer.
  empty.id = 9;
  load_npc_instance(no_id, empty, XYPair{});
  EXPECT_EQ(empty.id, 0);
  EXPECT_EQ(empty.x, 0);
  EXPECT_TRUE(log.contains("load_npc_instance: loading npc data into a node misnamed \"npx\""));
  Reload::FreeDocument(doc);
}

TEST_F(Npcs, DamagedDocumentsLoadAsFarAsTheyGo) {
  Table& t = *table;
  // 2^40 does not fit in 32 bits, and its low 32 bits are all 0. Plain truncation would give 0, so
  // the limits expected below show that values are clamped.
  const int64_t huge = int64_t{1} << 40;
  const std::string file = dir.at("bad.reld");
  ASSERT_TRUE(fixtures::write_npc_instance_doc(
      file,
      {
          {2, "npc", {{"id", huge}, {"x", -huge}, {"xgo", 5}, {"not_obstruction", std::nullopt}}},
          {2, "npc", {{"id", 7}}},              // a second node for a slot is not read
          {4, "npc", {{"x", 20}, {"y", 40}}},   // no "id": the slot stays empty
          {-1, "npc", {{"id", 1}}},             // slots outside the table are not read
          {300, "npc", {{"id", 1}}},
      },
      "npcz"));
  t[4].id = 6;
  load_npc_instances(file, t);
  // A wrong root name is only warned about; the nodes below it are still read.
  EXPECT_TRUE(log.contains("WARNING: load_npc_instances expected a node named 'npcs' but found 'npcz' instead."));
  // The id is stored one lower than it is loaded, so the clamp must also hold after adding 1,
  // which would otherwise overflow.
  EXPECT_EQ(t[2].id, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(t[2].x, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(t[2].xgo, 5);
  // The node has no value; its presence alone sets the mark to -1.
  EXPECT_EQ(t[2].not_obstruction, -1);
  EXPECT_EQ(t[4].id, 0);
  int occupied = 0;
  // Counts over the whole table, so the duplicate node, the one without an id and the out-of-range
  // slots cannot have filled another slot unnoticed.
  for (const NPCInst& inst : t) occupied += inst.id != 0;
  EXPECT_EQ(occupied, 1);

  // A file that cannot be loaded leaves the table as it was.
  load_npc_instances(dir.at("missing.reld"), t);
  EXPECT_TRUE(log.contains("LOAD_NPC_INSTANCES: load failed"));
  EXPECT_EQ(t[2].xgo, 5);
}

TEST_F(Npcs, TheCurrentMapsInstancesGoToTheMapStateFile) {
  // Uses the global array, which save_npc_instances_tmp reads without being passed a table.
  npc[12].id = 2;
  npc[12].x = 40;
  save_npc_instances_tmp(5, "map");
  Table& back = *table;
  // The file name is made of the prefix, the map number and a fixed ending, inside tmpdir. Reading
  // it into the separate table shows that the values came from the file.
  load_npc_instances(tmpdir + "map5_l.reld.tmp", back);
  EXPECT_EQ(back[12].id, 2);
  EXPECT_EQ(back[12].x, 40);
}

}  // namespace
