// Map slices: the setters' keep values and sizing from the layer, the
// argument reports, drawing of the attached layer at the slice's place,
// blending settings, and a stored form that holds only the generic keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "game/map_layer_draw.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_props.h"
#include "slices/types/map_slice.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

// Outside the range of tile colours: the strip's 160 tiles use 100 to 179, so a pixel of 250 can
// only be untouched page.
constexpr uint8_t kBack = 250;

// Fills the layer row by row with 1 to 150, starting over after that, so the values stay within
// the strip's 160 tiles and are never 0. In a layer 16 wide, column 0 of row 1 is data[16], which
// holds 17.
TileMap layer_of(int wide, int high, int layernum = 0) {
  TileMap tm;
  tm.wide = wide;
  tm.high = high;
  tm.layernum = layernum;
  tm.data.resize(static_cast<size_t>(wide) * high);
  for (size_t i = 0; i < tm.data.size(); ++i) tm.data[i] = static_cast<uint8_t>(1 + i % 150);
  return tm;
}

class MapSlices : public ::testing::Test {
 protected:
  void SetUp() override {
    frames_at_start = live_frame_record_count();
    Frame* f = frame_new(64, 48, 1, true);
    frame_clear(f, kBack);
    page = register_page(f);
    frame_unload(&f);
    // Tile n of the strip is filled with colour 100 + n / 2 (never 0).
    tileset.spr = frame_new(20, 3200, 1, true);
    // A tile is 20 x 20 pixels, 400 bytes, and the tiles lie one under another, so tile 4 starts
    // at byte 1600. Neighbours can share a colour: tiles 2 and 3 are both 101.
    for (int n = 0; n < 160; ++n)
      std::memset(tileset.spr->image + n * 400, 100 + n / 2, 400);
    set_default_edge_tile(0);
  }
  void TearDown() override {
    // The layers a test attached were its locals and are gone by now, so deleting a Map slice must
    // not touch its tiles and pass pointers. Slices, strip and page all go before the count at the
    // end, which would otherwise find frames still alive.
    for (Slice*& sl : slices) DeleteSlice(&sl);
    frame_unload(&tileset.spr);
    free_page(page);
    Reload::FreeDocument(doc);
    EXPECT_EQ(live_frame_record_count(), frames_at_start);
  }
  Slice* map_slice() {
    slices.push_back(NewSliceByType(slMap, nullptr));
    return slices.back();
  }
  // Casts without a check and so is only for slices of type slMap; GetMapSliceData is the one that
  // reports a wrong type.
  static MapSliceData& dat(Slice* sl) { return *static_cast<MapSliceData*>(sl->SliceData); }
  uint8_t at(int x, int y) const {
    Frame* f = vpage_frame(page);
    return f->image[y * f->pitch + x];
  }
  uint8_t tile_colour(uint8_t value) const { return static_cast<uint8_t>(100 + value / 2); }

  int64_t frames_at_start = 0;
  int32_t page = -1;
  TilesetData tileset;
  std::vector<Slice*> slices;
  Reload::Doc* doc = Reload::CreateDocument();
  LogCapture log;
};

TEST_F(MapSlices, ANewMapSliceIsProtectedAndEmpty) {
  Slice* sl = map_slice();
  EXPECT_EQ(sl->SliceType, slMap);
  EXPECT_EQ(sl->Protect, 1);
  EXPECT_EQ(sl->Width, 0);
  EXPECT_EQ(sl->Height, 0);
  const MapSliceData& d = dat(sl);
  EXPECT_EQ(d.transparent, 0);
  EXPECT_EQ(d.overlay, 0);
  EXPECT_EQ(d.tiles, nullptr);
  EXPECT_EQ(d.pass, nullptr);
  EXPECT_EQ(d.tileset, nullptr);
  EXPECT_EQ(std::memcmp(&d.drawopts, &def_drawoptions, sizeof(DrawOptions)), 0);
  // A Map slice cannot be copied.
  EXPECT_EQ(CloneSliceTree(sl), nullptr);
}

TEST_F(MapSlices, ChangeMapSliceKeepsWhatItIsToldToKeep) {
  TileMap big = layer_of(30, 20), small = layer_of(16, 10), pass = layer_of(30, 20);
  struct Step {
    const char* what;
    TileMap* tiles;
    TileMap* pass;
    int32_t transparent, overlay;
    // Afterwards:
    TileMap* want_tiles;
    TileMap* want_pass;
    int32_t want_transparent, want_overlay, want_w, want_h;
  };
  // The steps build on one another, as the slice is not reset between them. Transparent -2 and
  // overlay -1 keep the stored value; other transparent values are stored as 0 or -1, so 7 becomes
  // -1, and an overlay above 2 is dropped. kKeepMapTiles also keeps the pass map, although null is
  // passed for it. The size is 20 pixels per tile: 16 x 10 tiles give 320 x 200, and no layer
  // gives 0 x 0.
  const Step steps[] = {
      {"a 30x20 layer", &big, &pass, -2, -1, &big, &pass, 0, 0, 600, 400},
      {"keep tiles, transparent 1, overlay 5", kKeepMapTiles, nullptr, 1, 5, &big, &pass, -1, 0, 600, 400},
      {"overlay 2 alone", kKeepMapTiles, nullptr, -2, 2, &big, &pass, -1, 2, 600, 400},
      {"another layer without pass", &small, nullptr, 0, -1, &small, nullptr, 0, 2, 320, 200},
      {"overlay 3 is ignored", kKeepMapTiles, nullptr, -2, 3, &small, nullptr, 0, 2, 320, 200},
      {"no layer", nullptr, &pass, 7, 1, nullptr, &pass, -1, 1, 0, 0},
  };
  Slice* sl = map_slice();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ChangeMapSlice(sl, s.tiles, s.pass, s.transparent, s.overlay);
    EXPECT_EQ(dat(sl).tiles, s.want_tiles);
    EXPECT_EQ(dat(sl).pass, s.want_pass);
    EXPECT_EQ(dat(sl).transparent, s.want_transparent);
    EXPECT_EQ(dat(sl).overlay, s.want_overlay);
    EXPECT_EQ(sl->Width, s.want_w);
    EXPECT_EQ(sl->Height, s.want_h);
  }
  ChangeMapSliceTileset(sl, &tileset);
  EXPECT_EQ(dat(sl).tileset, &tileset);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapSlices, ArgumentReports) {
  ChangeMapSlice(nullptr, nullptr);
  ChangeMapSliceTileset(nullptr, &tileset);
  SaveMapSlice(nullptr, Reload::createnode(doc, "x"));
  LoadMapSlice(map_slice(), nullptr);
  EXPECT_EQ(log.error_lines(),
            (std::vector<std::string>{"ChangeMapSlice null ptr", "ChangeMapSliceTileset null ptr",
                                      "SaveMapSlice null ptr", "LoadMapSlice null ptr"}));

  slices.push_back(NewSlice(nullptr));
  Slice* container = slices.back();
  // Counted relative to here: the three calls that follow must each add one report.
  const int before = log.count("as a Map");
  ChangeMapSlice(container, nullptr);
  ChangeMapSliceTileset(container, &tileset);
  EXPECT_EQ(GetMapSliceData(container), nullptr);
  EXPECT_EQ(log.count("as a Map"), before + 3);
  EXPECT_EQ(container->Width, 0);
}

TEST_F(MapSlices, DrawsTheLayerWithItsCornerAtTheSlice) {
  TileMap tiles = layer_of(16, 10, 1);   // layer 1: nothing beyond its edges
  Slice* sl = map_slice();
  ChangeMapSlice(sl, &tiles, nullptr, 0, 0);
  // Draw works from the screen position, set here by hand as no layout pass runs. Tile 0 then
  // covers x 5 to 24 and y 3 to 22. At (63, 47), 58 / 20 and 44 / 20 both give 2, so the tile is
  // data[34] = 35, of colour 117.
  sl->ScreenX = 5;
  sl->ScreenY = 3;

  // Without a tileset nothing is drawn and nothing is reported.
  sl->Draw(sl, page);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(at(x, y), kBack) << x << "," << y;
  EXPECT_TRUE(log.error_lines().empty());

  ChangeMapSliceTileset(sl, &tileset);
  sl->Draw(sl, page);
  EXPECT_EQ(at(4, 3), kBack);
  EXPECT_EQ(at(5, 2), kBack);
  EXPECT_EQ(at(5, 3), tile_colour(tiles.data[0]));
  EXPECT_EQ(at(24, 22), tile_colour(tiles.data[0]));
  EXPECT_EQ(at(25, 3), tile_colour(tiles.data[1]));
  EXPECT_EQ(at(5, 23), tile_colour(tiles.data[16]));
  EXPECT_EQ(at(63, 47), tile_colour(tiles.data[2 * 16 + 2]));
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapSlices, TransparencyOverlayAndBlendingReachTheDrawing) {
  // Tile 4 everywhere but column 1, which holds tile 6 and is overhead in
  // the pass map. Tile 4's top row is colour 0.
  TileMap tiles = layer_of(16, 10);
  TileMap pass = layer_of(16, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x) {
      tiles.data[y * 16 + x] = x == 1 ? 6 : 4;
      pass.data[y * 16 + x] = x == 1 ? 0x80 : 0;
    }
  std::memset(tileset.spr->image + 4 * 400, 0, 20);
  Slice* sl = map_slice();
  ChangeMapSlice(sl, &tiles, &pass, 1, 2);
  ChangeMapSliceTileset(sl, &tileset);
  // The page is cleared each time because transparent or skipped pixels leave what was there,
  // which would be the previous drawing.
  auto redraw = [&] {
    frame_clear(vpage_frame(page), kBack);
    sl->Draw(sl, page);
  };

  redraw();   // the overhead tiles only
  EXPECT_EQ(at(5, 5), kBack);
  EXPECT_EQ(at(25, 5), tile_colour(6));
  // Transparency is kept, so the zeros in tile 4's top row let the page show; the next change
  // turns it off and they are drawn as colour 0.
  ChangeMapSlice(sl, kKeepMapTiles, nullptr, -2, 0);
  redraw();   // every tile, colour 0 transparent
  EXPECT_EQ(at(5, 0), kBack);
  EXPECT_EQ(at(5, 5), tile_colour(4));
  ChangeMapSlice(sl, kKeepMapTiles, nullptr, 0, -1);
  redraw();
  EXPECT_EQ(at(5, 0), 0);

  // Half opacity set by name mixes grey 200 (tile 4) into grey 100 (the
  // page): index 3 holds the grey 150 between them.
  RGBcolor saved[256];
  std::memcpy(saved, draw_palette, sizeof saved);
  RGBcolor pal[256];
  // Every index not set below is magenta, far from any grey, so that the match for 0.5 * 200 + 0.5
  // * 100 = 150 can only be index 3.
  for (RGBcolor& c : pal) c = RGBcolor{255, 0, 255, 255};
  pal[kBack] = RGBcolor{100, 100, 100, 255};
  pal[tile_colour(4)] = RGBcolor{200, 200, 200, 255};
  pal[3] = RGBcolor{150, 150, 150, 255};
  setdrawpalette(pal);
  Reload::Node* half = Reload::createnode(doc, "opacity");
  Reload::SetContentFloat(half, 0.5);
  set_slice_prop_from_node(sl, "opacity", half);
  EXPECT_EQ(dat(sl).drawopts.with_blending, 1);
  redraw();
  EXPECT_EQ(at(5, 5), 3);
  // The draw palette outlives this test and has to be put back.
  setdrawpalette(saved);
  Reload::freenode(half);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapSlices, BlendingSettingsLiveInTheRecord) {
  Slice* sl = map_slice();
  // The address must be that of the record's own field, so that changes made through the pointer
  // reach the drawing.
  EXPECT_EQ(slicedrawopts(sl, true), &dat(sl).drawopts);
  slices.push_back(NewSlice(nullptr));
  EXPECT_EQ(slicedrawopts(slices.back(), false), nullptr);
}

TEST_F(MapSlices, OnlyTheGenericKeysAreStored) {
  TileMap tiles = layer_of(30, 20);
  Slice* sl = map_slice();
  ChangeMapSlice(sl, &tiles, &tiles, -1, 2);
  ChangeMapSliceTileset(sl, &tileset);
  sl->X = 7;
  sl->Y = -3;
  sl->Lookup = 12;

  Reload::Node* root = Reload::createnode(doc, "");
  Reload::setrootnode(doc, root);
  Reload::Node* as_map = Reload::appendchildnode(root, "map");
  SliceSaveToNode(sl, as_map);
  // The same generic fields on a Container write the same keys but "type".
  slices.push_back(NewSlice(nullptr));
  Slice* twin = slices.back();
  twin->X = 7;
  twin->Y = -3;
  twin->Lookup = 12;
  twin->Width = 600;
  twin->Height = 400;
  twin->Protect = 1;
  Reload::Node* as_container = Reload::appendchildnode(root, "container");
  SliceSaveToNode(twin, as_container);
  // The walk below moves through both lists in step and tests only a, so b could run out first if
  // the counts differed; ASSERT stops the test before that.
  ASSERT_EQ(Reload::NumChildren(as_map), Reload::NumChildren(as_container));
  for (Reload::Node *a = Reload::FirstChild(as_map), *b = Reload::FirstChild(as_container); a;
       a = Reload::NextSibling(a), b = Reload::NextSibling(b)) {
    EXPECT_EQ(Reload::NodeName(a), Reload::NodeName(b));
    if (Reload::NodeName(a) == "type") {
      EXPECT_EQ(Reload::GetString(a), "Map");
    } else {
      EXPECT_EQ(Reload::GetInteger(a), Reload::GetInteger(b)) << Reload::NodeName(a);
    }
  }

  slices.push_back(NewSlice(nullptr));
  Slice* back = slices.back();
  EXPECT_TRUE(sliceloadfromnode(back, as_map));
  EXPECT_EQ(back->SliceType, slMap);
  EXPECT_EQ(back->X, 7);
  EXPECT_EQ(back->Y, -3);
  // The size comes back from the stored keys, since no layer is attached that could give it.
  // Overlay 2 and transparent -1 were set before saving and return as 0, as they have no keys.
  EXPECT_EQ(back->Width, 600);
  EXPECT_EQ(back->Height, 400);
  EXPECT_EQ(back->Lookup, 12);
  const MapSliceData& d = dat(back);
  EXPECT_EQ(d.tiles, nullptr);
  EXPECT_EQ(d.pass, nullptr);
  EXPECT_EQ(d.tileset, nullptr);
  EXPECT_EQ(d.transparent, 0);
  EXPECT_EQ(d.overlay, 0);
}

}  // namespace
