// Zone maps: the membership scheme (block slots, own lists, vacated slots,
// full tiles), the row encoding written and read back, and the loading of
// whole documents with their damaged forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/typedarray.h"
#include "fixtures/lumps.h"
#include "fixtures/zone_door_lumps.h"
#include "gamedata/maps/zonemap.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

using Ids = std::vector<int32_t>;

// Returns the first of the 16 ids of block (bx, by), with blocks stored row by row. On a map 8
// tiles wide, wide_blocks is 2 and block (1, 0) starts at index 16. Nothing is bounds-checked, so
// callers must pass a block that exists.
const uint16_t* block_slots(const ZoneMap& z, int bx, int by) {
  return &z.block_ids[(static_cast<size_t>(bx) + static_cast<size_t>(by) * z.wide_blocks) * 16];
}

// Searches without adding a record, unlike zone_info_of, so a test can see that an id has none:
// the result is then null.
const ZoneInfo* info(const ZoneMap& z, int32_t id) {
  for (const ZoneInfo& i : z.zones)
    if (i.id == id) return &i;
  return nullptr;
}

// ---- Membership -------------------------------------------------------------------

TEST(ZoneMembership, AddTestAndListZonesOfATile) {
  ZoneMap z;
  // Blocks are 4 by 4 tiles and partial ones count whole: 10 by 6 tiles need 3 by 2 blocks.
  clean_zonemap(z, 10, 6);
  EXPECT_EQ(z.wide_blocks, 3);
  EXPECT_EQ(z.high_blocks, 2);
  // Success is -1 and refusal 0, both here and in CheckZoneAtTile.
  EXPECT_EQ(SetZoneTile(z, 7, 1, 1), -1);
  EXPECT_EQ(SetZoneTile(z, 3, 1, 1), -1);
  EXPECT_EQ(SetZoneTile(z, 7, 1, 1), -1);   // again: still in, not counted twice
  EXPECT_EQ(SetZoneTile(z, 7, 2, 1), -1);   // same block shares slot 0
  EXPECT_EQ(CheckZoneAtTile(z, 7, 1, 1), -1);
  EXPECT_EQ(CheckZoneAtTile(z, 3, 2, 1), 0);
  EXPECT_EQ(CheckZoneAtTile(z, 7, 5, 1), 0);
  EXPECT_EQ(block_slots(z, 0, 0)[0], 7);
  EXPECT_EQ(block_slots(z, 0, 0)[1], 3);
  // A tile holds one bit per slot of its block: zone 7 in slot 0 and zone 3 in slot 1 give 1 | 2 =
  // 3.
  EXPECT_EQ(z.tiles[1 + 1 * 10], 0x3);
  EXPECT_EQ(info(z, 7)->numtiles, 2);
  EXPECT_EQ(info(z, 3)->numtiles, 1);

  // The stale 99 shows that the call replaces the list instead of appending to it.
  std::vector<int32_t> ids{99};
  zones_at_tile(z, ids, 1, 1);
  // The plain listing follows slot order, so 7 comes before 3; the sorted one goes by id.
  EXPECT_EQ(ids, (Ids{7, 3}));
  EXPECT_EQ(zones_at_tile_sorted(z, 1, 1), (Ids{3, 7}));
  // The last argument is an upper limit on the id: 7 is above 5 and drops out.
  zones_at_tile(z, ids, 1, 1, 5);
  EXPECT_EQ(ids, (Ids{3}));
  zones_at_tile(z, ids, -1, 0);
  EXPECT_TRUE(ids.empty());
}

TEST(ZoneMembership, OffTheMapAndBadIdsAreRefused) {
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  // Each pair is one step past a different edge of the 4 by 4 map.
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) {
    EXPECT_EQ(SetZoneTile(z, 1, x, y), 0);
    EXPECT_EQ(CheckZoneAtTile(z, 1, x, y), 0);
    UnsetZoneTile(z, 1, x, y);
  }
  // 0 and 0xFFFF are the empty and vacated marks; 65536 would store as 0.
  for (int32_t id : {0, -3, 65535, 65536}) EXPECT_EQ(SetZoneTile(z, id, 0, 0), 0) << id;
  // A refused call must leave no trace, neither a claimed slot nor a zone record.
  EXPECT_EQ(block_slots(z, 0, 0)[0], 0);
  EXPECT_TRUE(z.zones.empty());
}

// Ids 1 to 15 go on fifteen different tiles of block (0, 0) and use up its slots, id n in slot n -
// 1. Tile (3, 3) is the one left over; it joins zone 2 through the block first, so that the switch
// to an own list has a membership to carry along.
TEST(ZoneMembership, SixteenthZoneOfABlockGoesToTheTilesOwnList) {
  LogCapture log;
  ZoneMap z;
  clean_zonemap(z, 8, 8);
  for (int id = 1; id <= 15; ++id) ASSERT_EQ(SetZoneTile(z, id, (id - 1) % 4, (id - 1) / 4), -1);
  // Tile (1, 0) is in zone 2 already; zone 16 cannot go into the full block.
  ASSERT_EQ(SetZoneTile(z, 2, 3, 3), -1);
  ASSERT_EQ(SetZoneTile(z, 16, 3, 3), -1);
  const uint16_t cell = z.tiles[3 + 3 * 8];
  // The top bit says that the low 15 bits now index the tile's own list. That list holds zones 2
  // and 16, hence bits 0 and 1.
  EXPECT_EQ(cell, 0x8000 | 0x3);
  EXPECT_EQ(CheckZoneAtTile(z, 2, 3, 3), -1);
  EXPECT_EQ(CheckZoneAtTile(z, 16, 3, 3), -1);
  EXPECT_EQ(z.tile_lists.count, 1);
  EXPECT_EQ(zones_at_tile_sorted(z, 3, 3), (Ids{2, 16}));
  // The block list stays full and the other tiles keep using it.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(block_slots(z, 0, 0)[i], i + 1);
  // Tile (2, 3) still reads the block's slots, where zone 15 is, and does not see its neighbour's
  // own list.
  EXPECT_EQ(CheckZoneAtTile(z, 16, 2, 3), 0);
  EXPECT_EQ(CheckZoneAtTile(z, 15, 2, 3), -1);
  // A membership kept in an own list counts in numtiles like any other.
  EXPECT_EQ(info(z, 16)->numtiles, 1);
  // The next block is untouched.
  EXPECT_EQ(SetZoneTile(z, 16, 4, 0), -1);
  // Slots belong to one block, so zone 16 gets slot 0 here although block (0, 0) had no room for
  // it.
  EXPECT_EQ(block_slots(z, 1, 0)[0], 16);
}

// One tile can be in 15 zones at most, as its cell has 15 slot bits beside the own-list mark. An
// own list would not help here, since the fifteen memberships would fill it as well.
TEST(ZoneMembership, AFullTileRefusesASixteenthZone) {
  LogCapture log;
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  for (int id = 1; id <= 15; ++id) ASSERT_EQ(SetZoneTile(z, id, 0, 0), -1);
  EXPECT_EQ(z.tiles[0], 0x7FFF);
  EXPECT_EQ(SetZoneTile(z, 16, 0, 0), 0);
  EXPECT_TRUE(log.contains("SetZoneTile: tile too full"));
  // The refusal comes without a zone record being left behind for id 16.
  EXPECT_EQ(info(z, 16), nullptr);
  EXPECT_EQ(CheckZoneAtTile(z, 16, 0, 0), 0);
}

TEST(ZoneMembership, RemovingVacatesABlockSlotOnlyForItsLastTile) {
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  SetZoneTile(z, 5, 0, 0);
  SetZoneTile(z, 5, 1, 0);
  // With false as the last argument SetZoneTile removes the tile, and -1 still means success.
  EXPECT_EQ(SetZoneTile(z, 5, 0, 0, false), -1);
  EXPECT_EQ(CheckZoneAtTile(z, 5, 0, 0), 0);
  EXPECT_EQ(block_slots(z, 0, 0)[0], 5);   // (1, 0) still uses it
  EXPECT_EQ(info(z, 5)->numtiles, 1);
  UnsetZoneTile(z, 5, 0, 0);               // not in the zone: nothing
  EXPECT_EQ(info(z, 5)->numtiles, 1);
  UnsetZoneTile(z, 5, 1, 0);
  // The slot gets the vacated mark rather than 0, which stays reserved for slots not used since
  // the last clean. The zone's record also stays, with a count of 0.
  EXPECT_EQ(block_slots(z, 0, 0)[0], kZoneSlotVacated);
  EXPECT_EQ(info(z, 5)->numtiles, 0);
  EXPECT_EQ(z.tiles[1], 0);
}

// Walks one block through the order in which slots are handed out: first an empty one, then the
// highest vacated one. Zones 1 and 2 take slots 0 and 1, and zone 3 takes slot 2 even though slot
// 0 has been vacated.
TEST(ZoneMembership, AVacatedSlotIsReusedOnlyWhenNoSlotIsEmpty) {
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  SetZoneTile(z, 1, 0, 0);
  SetZoneTile(z, 2, 1, 0);
  UnsetZoneTile(z, 1, 0, 0);   // slot 0 vacated
  SetZoneTile(z, 3, 2, 0);     // an empty slot exists: slot 2
  EXPECT_EQ(block_slots(z, 0, 0)[0], kZoneSlotVacated);
  EXPECT_EQ(block_slots(z, 0, 0)[2], 3);
  // Fill slots 3..13 with other zones, vacate slot 5 too: the highest
  // vacated slot, 5, takes the next new zone.
  for (int id = 4; id <= 14; ++id) SetZoneTile(z, id, 3, 0);
  // Ids 4 to 14 landed in slots 3 to 13, so zone 6 held slot 5. Slots 0 and 5 are now vacated and
  // slot 14 is the only empty one.
  UnsetZoneTile(z, 6, 3, 0);
  EXPECT_EQ(block_slots(z, 0, 0)[5], kZoneSlotVacated);
  EXPECT_EQ(block_slots(z, 0, 0)[14], 0);
  SetZoneTile(z, 20, 0, 1);    // slot 14 is still empty
  EXPECT_EQ(block_slots(z, 0, 0)[14], 20);
  SetZoneTile(z, 21, 1, 1);
  EXPECT_EQ(block_slots(z, 0, 0)[5], 21);
  // Tile (1, 1) is cell 5 of the 4-wide map, and its only bit is the one for the reused slot 5.
  EXPECT_EQ(z.tiles[1 + 4], 1u << 5);
  SetZoneTile(z, 22, 2, 1);
  EXPECT_EQ(block_slots(z, 0, 0)[0], 22);
  // Reusing vacated slots kept all the zones in the block, so no tile needed an own list.
  EXPECT_EQ(z.tile_lists.count, 0);
  EXPECT_EQ(CheckZoneAtTile(z, 22, 2, 1), -1);
  // Tile (2, 1) has only the bit for slot 0, so the zone in slot 5 must not show up on it.
  EXPECT_EQ(CheckZoneAtTile(z, 21, 2, 1), 0);
}

TEST(ZoneMembership, OwnListSlotsAreVacatedAndReused) {
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  for (int id = 1; id <= 15; ++id) SetZoneTile(z, id, 0, 1);
  // Tile (1, 1) was in no zone, so nothing is carried over into its new list.
  SetZoneTile(z, 30, 1, 1);    // block full: own list {30}
  SetZoneTile(z, 31, 1, 1);
  UnsetZoneTile(z, 30, 1, 1);
  EXPECT_EQ(CheckZoneAtTile(z, 30, 1, 1), 0);
  EXPECT_EQ(CheckZoneAtTile(z, 31, 1, 1), -1);
  // The vacated entry must be left out of listings, or its mark would appear as a zone id.
  EXPECT_EQ(zones_at_tile_sorted(z, 1, 1), (Ids{31}));
  EXPECT_EQ(z.tiles[1 + 4] & 0x8000, 0x8000);   // never returns to the block
  EXPECT_EQ(SetZoneTile(z, 32, 1, 1), -1);
  EXPECT_EQ(zones_at_tile_sorted(z, 1, 1), (Ids{31, 32}));
}

TEST(ZoneMembership, CleaningEmptiesEverything) {
  ZoneMap z;
  clean_zonemap(z, 4, 4);
  // Id 16 lands on tile (0, 0) after ids 1 to 15 have filled the block, so there is an own list to
  // clean up too.
  for (int id = 1; id <= 16; ++id) SetZoneTile(z, id, id % 4, (id / 4) % 4);
  zone_info_of(z, 3).name = "x";
  // Gives a record an array of its own, so the cleaning also meets a zone with extra data.
  array_new(&zone_info_of(z, 3).extra, 3, 0, &type_table_integer);
  clean_zonemap(z, 6, 2);
  EXPECT_TRUE(z.zones.empty());
  EXPECT_EQ(z.tile_lists.count, 0);
  EXPECT_EQ(z.tiles, std::vector<uint16_t>(12, 0));
  // 6 by 2 tiles make 2 blocks across and 1 down, with 16 ids each.
  EXPECT_EQ(z.block_ids.size(), 2u * 1 * 16);
}

// ---- Row encoding ----------------------------------------------------------------

class ZoneDocuments : public ::testing::Test {
 protected:
  // The "spans" bytes of zone id in row node y of the saved document.
  std::string saved_spans(const ZoneMap& z, int64_t y, int64_t id,
                          std::optional<ZoneRect> rect = std::nullopt) {
    // The file stays in dir after the call, and some tests load it again under this name.
    const std::string path = dir.at("z.reld");
    SaveZoneMap(z, path, rect);
    Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole);
    // Rows and zones are found by their integer value, not by position, as a row lists just the
    // zones it contains.
    Reload::Node* row = Reload::FindChildByInteger(
        Reload::GetChildByName(Reload::DocumentRoot(doc), "rows"), y, "y");
    Reload::Node* zone = Reload::FindChildByInteger(row, id, "zone");
    std::string spans;
    // The size is passed along because span bytes may be 0, which would end a plain C string
    // early. The copy must be made before the document is freed.
    if (Reload::Node* s = Reload::GetChildByName(zone, "spans"))
      spans.assign(Reload::GetZString(s), Reload::GetZStringSize(s));
    Reload::FreeDocument(doc);
    return spans;
  }
  static std::string bytes(std::initializer_list<int> values) {
    // Built byte by byte so that zeros are kept and values up to 255 fit.
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
  }
  // Every tile of a and b has the same zones.
  static void expect_same_tiles(const ZoneMap& a, const ZoneMap& b) {
    // A failed ASSERT leaves only this helper, not the calling test. The sizes come first because
    // the loops use a's size to index both maps.
    ASSERT_EQ(a.wide, b.wide);
    ASSERT_EQ(a.high, b.high);
    for (int y = 0; y < a.high; ++y)
      for (int x = 0; x < a.wide; ++x)
        ASSERT_EQ(zones_at_tile_sorted(a, x, y), zones_at_tile_sorted(b, x, y)) << x << "," << y;
  }

  // GoogleTest builds a new fixture object for each test, so files and captured log lines do not
  // carry over from one test to the next.
  fixtures::TempDir dir{"qnd_zonemaps"};
  LogCapture log;
};

TEST_F(ZoneDocuments, SpansArePairsOfOutsideAndInsideRuns) {
  ZoneMap z;
  clean_zonemap(z, 320, 3);
  for (int x = 0; x < 300; ++x) SetZoneTile(z, 1, x, 0);   // long run from column 0
  for (int x : {2, 3, 4, 6, 7}) SetZoneTile(z, 4, x, 1);   // ends early
  for (int x = 310; x < 320; ++x) SetZoneTile(z, 9, x, 2); // touches the last column
  // A run longer than 255 is split by an empty run of the other kind: 300 inside is 255, then 0
  // outside, then 45.
  EXPECT_EQ(saved_spans(z, 0, 1), bytes({0, 255, 0, 45}));
  // Skip 2, take 3, skip 1, take 2; the outside run up to the right edge is not written.
  EXPECT_EQ(saved_spans(z, 1, 4), bytes({2, 3, 1, 2}));
  // The same split for an outside run: 310 is 255, then 0 inside, then 55.
  EXPECT_EQ(saved_spans(z, 2, 9), bytes({255, 0, 55, 10}));

  ZoneMap back;
  // Reads what the last saved_spans call wrote, which is the whole map and not just the row it
  // looked at.
  LoadZoneMap(back, dir.at("z.reld"));
  expect_same_tiles(z, back);
  EXPECT_EQ(back.numzones(), 3);
  EXPECT_EQ(info(back, 1)->numtiles, 300);
}

TEST_F(ZoneDocuments, ZoneRecordsRoundTripAndEmptyOnesAreDropped) {
  ZoneMap z;
  clean_zonemap(z, 20, 12);
  SetZoneTile(z, 2, 5, 5);
  zone_info_of(z, 2).name = "Forest";
  // Asking for a record that does not exist adds it, so zone 8 exists without any tile.
  ZoneInfo& named_only = zone_info_of(z, 8);
  named_only.name = "Empty but named";
  array_new(&named_only.extra, 5, 0, &type_table_integer);
  static_cast<int32_t*>(named_only.extra)[2] = 7;
  zone_info_of(z, 11);   // no tiles, nothing else: not stored
  // Tiles of all four blocks of a 16th-zone tile, plus an own list.
  for (int id = 20; id < 36; ++id) SetZoneTile(z, id, (id - 20) % 4, (id - 20) / 4 % 4);
  SaveZoneMap(z, dir.at("z.reld"));

  ZoneMap back;
  LoadZoneMap(back, dir.at("z.reld"));
  // Slot numbers may differ after loading, so the maps are compared by the zones of each tile, not
  // by raw cells.
  expect_same_tiles(z, back);
  EXPECT_EQ(info(back, 11), nullptr);
  EXPECT_EQ(info(back, 2)->name, "Forest");
  // A name or extra data is enough to keep a zone that has no tiles.
  ASSERT_NE(info(back, 8), nullptr);
  EXPECT_EQ(info(back, 8)->name, "Empty but named");
  ASSERT_NE(info(back, 8)->extra, nullptr);
  ASSERT_EQ(array_length(info(back, 8)->extra), 5);
  EXPECT_EQ(static_cast<int32_t*>(info(back, 8)->extra)[2], 7);
  EXPECT_EQ(info(back, 2)->extra, nullptr);
  // Sixteen zones share block (0, 0), one more than its slots, so loading has to give one tile an
  // own list again.
  EXPECT_EQ(back.tile_lists.count, 1);
}

TEST_F(ZoneDocuments, ARectangleIsSavedRelativeToItsCorner) {
  ZoneMap z;
  clean_zonemap(z, 10, 10);
  for (int x = 3; x < 10; ++x) SetZoneTile(z, 6, x, 4);
  SetZoneTile(z, 6, 0, 4);   // left of the rectangle: not written
  // Covers columns 2 to 6 and rows 3 to 4. Map row 4 becomes saved row 1, and zone columns 3 to 6
  // become 1 to 4: skip 1, take 4. Columns 7 to 9 are cut off.
  const ZoneRect rect{2, 3, 5, 2};
  EXPECT_EQ(saved_spans(z, 1, 6, rect), bytes({1, 4}));
  Reload::Doc* doc = Reload::loaddocument(dir.at("z.reld"), Reload::optLoadWhole);
  Reload::Node* root = Reload::DocumentRoot(doc);
  EXPECT_EQ(Reload::GetChildInteger(root, "w"), 5);
  EXPECT_EQ(Reload::GetChildInteger(root, "h"), 2);
  // Row 0 is written as well, although no zone touches it.
  EXPECT_EQ(Reload::NumChildren(Reload::GetChildByName(root, "rows")), 2);
  Reload::FreeDocument(doc);
}

TEST_F(ZoneDocuments, SpanBytesAreReadFromColumnZero) {
  struct Case {
    const char* what;
    std::string spans;
    Ids columns;
  };
  // Bytes are used in pairs of skip and take. In the second case 1, 1 gives column 1 and the lone
  // 5 has no partner; in the third, 0, 0 moves nothing and 3, 1 gives column 3.
  const Case cases[] = {
      {"skip 2 take 3, skip 1 take 2", bytes({2, 3, 1, 2}), {2, 3, 4, 6, 7}},
      {"an odd last byte is ignored", bytes({1, 1, 5}), {1}},
      {"empty runs", bytes({0, 0, 3, 1}), {3}},
      {"no spans", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::ZoneDoc doc;
    doc.w = 20;
    doc.h = 2;
    doc.rows = {{0, 4, c.spans}};
    ASSERT_TRUE(fixtures::write_zone_doc(dir.at("in.reld"), doc));
    ZoneMap z;
    LoadZoneMap(z, dir.at("in.reld"));
    Ids got;
    for (int x = 0; x < 20; ++x)
      if (CheckZoneAtTile(z, 4, x, 0)) got.push_back(x);
    EXPECT_EQ(got, c.columns);
  }
  // None of these forms counts as damage, the odd last byte included.
  EXPECT_EQ(log.count("Zone data seems corrupt"), 0);
}

// ---- Damaged documents -----------------------------------------------------------

TEST_F(ZoneDocuments, UnusableDocumentsLeaveTheZoneMapAlone) {
  struct Case {
    const char* what;
    fixtures::ZoneDoc doc;
    std::string message;
  };
  // Each document has one fault and is otherwise usable, so the expected message can come only
  // from the check meant.
  fixtures::ZoneDoc wrong_root;
  wrong_root.root = "zones";
  wrong_root.w = wrong_root.h = 4;
  fixtures::ZoneDoc no_size;
  no_size.h = 4;
  fixtures::ZoneDoc negative;
  negative.w = 4;
  negative.h = -2;
  fixtures::ZoneDoc huge;
  // 100000 * 100000 is 10,000,000,000 tiles, more than a 32-bit integer can hold.
  huge.w = huge.h = 100000;
  fixtures::ZoneDoc no_zones;
  no_zones.w = no_zones.h = 4;
  no_zones.has_zones = false;
  const Case cases[] = {
      {"root named zones", wrong_root, "does not appear to be a zonemap: root is named zones"},
      {"no width", no_size, " - bad size 0*4"},
      {"negative height", negative, " - bad size 4*-2"},
      {"too many tiles to allocate", huge, " - bad size 100000*100000"},
      {"no zones node", no_zones, "LoadZoneMap: 'zones' missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixtures::write_zone_doc(dir.at("bad.reld"), c.doc));
    ZoneMap z;
    // Starts from a filled map of another size than the documents', so a loader that cleaned
    // before checking would be noticed.
    clean_zonemap(z, 8, 8);
    SetZoneTile(z, 3, 1, 1);
    LoadZoneMap(z, dir.at("bad.reld"));
    // The log is shared by all the cases, which works because no two expect the same text.
    EXPECT_TRUE(log.contains(c.message));
    EXPECT_EQ(z.wide, 8);
    EXPECT_EQ(CheckZoneAtTile(z, 3, 1, 1), -1);
  }
  ZoneMap z;
  clean_zonemap(z, 8, 8);
  LoadZoneMap(z, dir.at("missing.reld"));
  EXPECT_EQ(z.wide, 8);
}

// Unlike the documents above, this one passes the size checks, so the old map is already gone when
// id 0 turns up. Records are read in order: zone 2 is kept, while zone 3 and the rows are not
// reached.
TEST_F(ZoneDocuments, ABadZoneRecordIdStopsAfterSizing) {
  fixtures::ZoneDoc doc;
  doc.w = 6;
  doc.h = 5;
  doc.zones = {{2, "kept"}, {0, ""}, {3, "never read"}};
  doc.rows = {{0, 2, bytes({0, 2})}};
  ASSERT_TRUE(fixtures::write_zone_doc(dir.at("in.reld"), doc));
  ZoneMap z;
  clean_zonemap(z, 8, 8);
  // The old map has zone 2 on the same tile that the document's row names, so the last check
  // covers both leftover tiles and rows read too late.
  SetZoneTile(z, 2, 0, 0);
  LoadZoneMap(z, dir.at("in.reld"));
  EXPECT_TRUE(log.contains("LoadZoneMap: " + dir.at("in.reld") + " - bad zone id"));
  EXPECT_EQ(z.wide, 6);
  EXPECT_EQ(z.high, 5);
  EXPECT_EQ(z.numzones(), 1);
  EXPECT_EQ(info(z, 3), nullptr);
  EXPECT_EQ(CheckZoneAtTile(z, 2, 0, 0), 0);   // no tiles were read
}

TEST_F(ZoneDocuments, DamagedRowsAreLoggedSkippedAndNotifiedOnce) {
  fixtures::ZoneDoc doc;
  doc.w = 5;
  doc.h = 3;
  // Each entry is row, zone id and spans. Ids must fit a 16-bit slot, which 70000 does not.
  doc.rows = {{0, 0, bytes({0, 1})},       // bad id
              {0, 70000, bytes({0, 1})},   // does not fit a slot
              {1, 2, bytes({3, 4})},       // runs off the right edge at 5
              {7, 2, bytes({0, 1})},       // row below the map
              {2, 2, bytes({0, 1})}};      // good
  ASSERT_TRUE(fixtures::write_zone_doc(dir.at("in.reld"), doc));
  ZoneMap z;
  LoadZoneMap(z, dir.at("in.reld"));
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: bad zone id 0"));
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: bad zone id 70000"));
  // 3, 4 asks for columns 3 to 6 on a map 5 wide: 3 and 4 are set, while 5 and 6 are logged one by
  // one.
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: Couldn't set zone 2 at 5,1"));
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: Couldn't set zone 2 at 6,1"));
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: Couldn't set zone 2 at 0,7"));
  // Five problems are logged, but the user is notified once per load.
  EXPECT_EQ(log.count("Zone data seems corrupt, there was an error loading it (see error log with Ctrl-F8)"), 1);
  EXPECT_EQ(CheckZoneAtTile(z, 2, 3, 1), -1);
  EXPECT_EQ(CheckZoneAtTile(z, 2, 4, 1), -1);
  EXPECT_EQ(CheckZoneAtTile(z, 2, 0, 2), -1);
  // Two tiles from the cut-off row and one from the good row.
  EXPECT_EQ(info(z, 2)->numtiles, 3);
}

// The size and the zone records are read before the rows, so both survive when the rows are
// absent.
TEST_F(ZoneDocuments, NoRowsNodeIsLogged) {
  fixtures::ZoneDoc doc;
  doc.w = doc.h = 4;
  doc.zones = {{1, "a"}};
  doc.has_rows = false;
  ASSERT_TRUE(fixtures::write_zone_doc(dir.at("in.reld"), doc));
  ZoneMap z;
  LoadZoneMap(z, dir.at("in.reld"));
  EXPECT_TRUE(log.contains("DeserializeZoneTiles: No 'rows' node!"));
  EXPECT_EQ(z.wide, 4);
  EXPECT_EQ(info(z, 1)->name, "a");
}

// Builds the tree by hand to get the older form, where each extra node carries its index as its
// value and the number in an int child.
TEST_F(ZoneDocuments, OldExtraNodesAreReadWithoutAnExtravec) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "zonemap");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode(root, "w", 4);
  Reload::appendchildnode(root, "h", 4);
  Reload::Node* zone = Reload::appendchildnode(Reload::appendchildnode(root, "zones"), "zone", 5);
  Reload::appendchildnode(Reload::appendchildnode(zone, "extra", 1), "int", 9);
  Reload::appendchildnode(root, "rows");
  ASSERT_TRUE(Reload::SerializeBin(dir.at("old.reld"), doc));
  Reload::FreeDocument(doc);
  ZoneMap z;
  LoadZoneMap(z, dir.at("old.reld"));
  ASSERT_NE(info(z, 5), nullptr);
  ASSERT_NE(info(z, 5)->extra, nullptr);
  // Only index 1 is stored, yet the array comes out 3 long.
  ASSERT_EQ(array_length(info(z, 5)->extra), 3);
  EXPECT_EQ(static_cast<int32_t*>(info(z, 5)->extra)[1], 9);
}

}  // namespace
