// The teleport tool: the minimap's zoom and view for maps of many sizes,
// maps it cannot draw, the largest minimap, and the keys of one run (map
// choice with its delayed preview, cursor steps, zoom, confirm and cancel).
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "debug/teleport_tool.h"
#include "fixtures/lumps.h"
#include "fixtures/sprite_lumps.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

// Runs the teleport tool on a headless backend, with small maps held in memory or written to a
// temporary directory. Some tests call compute_teleport_minimap or load_teleport_preview directly;
// the others open a TeleportState with teleport_begin and feed it keys one tick at a time. The
// tool starts in map choice, Enter goes on to moving the cursor, and a second Enter confirms. A
// tick returns false once the tool closes, and the state's result then tells whether the map
// changed. The tool works on global game state, so the fixture sets that up before each test and
// puts it back or clears it afterwards.
int32_t variable_resolution() { return -1; }

constexpr int scMinus = 12, scNumpadPlus = 78;

TileMap layer_of(int w, int h, uint8_t value = 1) {
  TileMap m;
  m.wide = w;
  m.high = h;
  m.data.assign(size_t(w) * size_t(h), value);
  return m;
}

class TeleportTool : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    gfx_supports_variable_resolution = variable_resolution;
    reset_gfxstate_for_tests();
    reset_presentation_state();
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    default_master_palette(master_palette);
    setpal(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    mode_setup();
    // Saved before the resize below, so TearDown restores the old length as well as the old
    // values.
    saved_gen_ = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    gen[0] = 3;
    gen[221] = 2;  // most common colour: 8-bit, no scaling
    saved_gmap_ = gmap;
    saved_prefix_ = game_lump_prefix;
    saved_workingdir_ = workingdir;
    workingdir = dir_.path() + "/";
    // A path without an extension: game.map and game.til, which write_map creates, are this prefix
    // with a suffix.
    game_lump_prefix = dir_.at("game");
    clear_record_sizes_cache();
    saved_tiles_ = maptiles;
    // The live map is 40 x 30 with one layer. Tests that load a preview check for this width to
    // prove that the live map was left alone.
    maptiles = {layer_of(40, 30)};
    passmap = layer_of(40, 30, 0);
    // 3200 rows hold 160 tiles of 20 x 20 pixels in one column.
    tileset_.spr = frame_new(20, 3200);
    saved_tilesets_ = maptilesets;
    maptilesets.fill(nullptr);
    maptilesets[0] = &tileset_;
    gam.map = doors_current_map = 1;
    // The leader stands on tile (5, 6), which is pixel (100, 120); teleport_begin starts the
    // cursor there.
    herox(0) = 5 * 20;
    heroy(0) = 6 * 20;
    saved_binds_ = active_input_state().keybinds[0];
    default_keybinds(active_input_state().keybinds[0], 1);
    clear_keys();
  }
  void TearDown() override {
    clear_keys();
    active_input_state().keybinds[0] = saved_binds_;
    maptiles = saved_tiles_;
    maptilesets = saved_tilesets_;
    // maptilesets pointed at tileset_, so the old pointers go back before its picture is released.
    frame_unload(&tileset_.spr);
    passmap = TileMap{};
    gen = saved_gen_;
    gmap = saved_gmap_;
    // Files opened during the test belong to its own directory, so they are closed before the lump
    // prefix changes back.
    really_close_lazy_files();
    clear_record_sizes_cache();
    game_lump_prefix = saved_prefix_;
    workingdir = saved_workingdir_;
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    headless_backend_uninstall();
  }
  std::vector<TilesetData*> tilesets() { return std::vector<TilesetData*>(16, &tileset_); }
  static void clear_keys() {
    for (auto& k : active_input_state().kb.keys) k = 0;
    active_input_state().kb.inputtext.clear();
  }
  // One tick of the tool with these keys newly pressed and those held.
  static bool tick(TeleportState& s, std::initializer_list<int> pressed = {},
                   std::initializer_list<int> held = {}) {
    clear_keys();
    KeyboardState& kb = active_input_state().kb;
    for (int sc : held) kb.keys[size_t(sc)] = kKeyHeld;
    // Written after the held keys, so a key given in both lists counts as newly pressed.
    for (int sc : pressed) kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
    const bool go_on = teleport_tick(s);
    clear_keys();
    return go_on;
  }
  // General map data for maps 0 to 3, and map's tiles and walls, w x h.
  void write_map(int map, int w, int h) {
    const int32_t bytes = getbinsize(4);
    // Four zeroed records, numbered 0 to 3: map 3 has a record even when no tiles are written for
    // it, and map 9 has none.
    write_file(dir_.at("game.map"), std::string(size_t(bytes) * 4, '\0'));
    SaveTilemaps({layer_of(w, h, 2)}, maplumpname(map, "t"));
    SaveTilemap(layer_of(w, h, 0), maplumpname(map, "p"));
    write_file(dir_.at("game.til"), fixtures::planar_page_bytes(fixtures::pattern_pixels(320, 200, 3, 200)));
    // The lumps have just been rewritten, so files still open from earlier reads are closed and
    // the next load starts afresh.
    really_close_lazy_files();
  }

  fixtures::TempDir dir_{"qnd_teleport"};
  std::vector<int32_t> saved_gen_, saved_gmap_;
  std::vector<TileMap> saved_tiles_;
  TilesetData tileset_;
  std::vector<Keybind> saved_binds_;
  std::array<TilesetData*, 16> saved_tilesets_{};
  std::string saved_prefix_, saved_workingdir_;
  LogCapture log_;
};

TEST_F(TeleportTool, ZoomAndViewFollowTheMapSize) {
  struct Case {
    int w, h;
    XYPair cursor;
    int zoom, highest;
    XYPair view_pos, view_size, scroll;
  };
  // On a 320 x 200 page.
  const Case cases[] = {
      {16, 10, {0, 0}, 20, 20, {0, 0}, {320, 200}, {0, 0}},          // fits exactly at the top zoom
      {32, 20, {31, 19}, 10, 20, {0, 0}, {320, 200}, {0, 0}},        // fit 10, highest 25 -> 20
      {20, 20, {0, 0}, 10, 20, {60, 0}, {200, 200}, {0, 0}},         // narrower: centred across
      {100, 100, {50, 50}, 4, 5, {0, 0}, {320, 200}, {40, 100}},     // larger than the page: scrolls
      {100, 100, {99, 99}, 4, 5, {0, 0}, {320, 200}, {80, 200}},     // scroll held at the far edge
      {300, 16, {0, 0}, 4, 4, {0, 68}, {320, 64}, {0, 0}},           // fit below 4: the least zoom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<TileMap> layers = {layer_of(c.w, c.h)};
    std::vector<TileMap*> ptrs = {&layers[0]};
    TileMap walls = layer_of(c.w, c.h, 0);
    TeleportView view;
    compute_teleport_minimap(view, ptrs, &walls, tilesets(), c.cursor);
    EXPECT_EQ(view.zoom, c.zoom);
    // The expected values agree with 2.5 times the fitting zoom, kept between 4 and 20. For 100 x
    // 100 tiles the fit is the smaller of 3.2 and 2, which gives 5; for 32 x 20 it is 10, and 25
    // is cut to 20.
    EXPECT_EQ(view.highest_zoom, c.highest);
    // A minimap smaller than the page is centred: 20 tiles at zoom 10 are 200 pixels, which leaves
    // (320 - 200) / 2 = 60 on the left.
    EXPECT_EQ(view.view_pos, c.view_pos);
    EXPECT_EQ(view.view_size, c.view_size);
    // The scroll puts the cursor's tile at the middle of the view: column 50 at zoom 4 is pixel
    // 200, less half of 320 gives 40. For column 99 that would be 236, but a minimap 400 wide can
    // scroll by only 80.
    EXPECT_EQ(view.scroll, c.scroll);
    ASSERT_NE(view.minimap, nullptr);
    EXPECT_EQ(view.minimap->w, c.w * c.zoom);
    EXPECT_EQ(view.minimap->h, c.h * c.zoom);
  }
}

TEST_F(TeleportTool, NoTilesGiveNoMinimapButTheToolStillTeleports) {
  std::vector<TileMap> empty = {TileMap{}};
  // Two ways to have no tiles: no layers at all, and one layer of size zero.
  for (const std::vector<TileMap*>& ptrs : {std::vector<TileMap*>{}, std::vector<TileMap*>{&empty[0]}}) {
    TeleportView view;
    compute_teleport_minimap(view, ptrs, nullptr, tilesets(), XYPair{3, 3});
    EXPECT_EQ(view.minimap, nullptr);
    EXPECT_EQ(view.mapsize, XYPair{});
    EXPECT_EQ(view.view_size, XYPair{});
  }
  maptiles.clear();
  TeleportState s;
  teleport_begin(s);
  EXPECT_EQ(s.view.minimap, nullptr);
  EXPECT_TRUE(tick(s, {scEnter}));
  EXPECT_TRUE(tick(s, {scRight, scDown}));
  Frame* page = frame_new(320, 200, 1, true);
  const int p = register_page(page);
  // The page stays usable by its number after the local frame is released; free_page gives it up
  // later.
  frame_unload(&page);
  teleport_draw(s, -1, p);  // nothing to draw the minimap from: no crash
  free_page(p);
  EXPECT_FALSE(tick(s, {scEnter}));
  EXPECT_FALSE(s.result);
  // On a map without tiles the cursor can only be at (0, 0), so confirming moves the leader there
  // from (100, 120).
  EXPECT_EQ(herox(0), 0);
  EXPECT_EQ(heroy(0), 0);
}

TEST_F(TeleportTool, MinimapFrameStaysWithinTheLargestSize) {
  // At the automatic zoom of 4 this map would be 4400 pixels wide: zoom 1.
  std::vector<TileMap> wide = {layer_of(1100, 12)};
  std::vector<TileMap*> ptrs = {&wide[0]};
  TeleportView view;
  compute_teleport_minimap(view, ptrs, nullptr, tilesets(), XYPair{0, 0});
  EXPECT_EQ(view.zoom, 1);
  ASSERT_NE(view.minimap, nullptr);
  EXPECT_EQ(view.minimap->w, 1100);

  // Too wide even at zoom 1: only the tiles under the view are built, and
  // moving the cursor along builds the next part.
  maptiles = {layer_of(5000, 12)};
  passmap = layer_of(5000, 12, 0);
  TeleportState s;
  herox(0) = heroy(0) = 0;
  teleport_begin(s);
  EXPECT_EQ(s.view.zoom, 1);
  ASSERT_NE(s.view.minimap, nullptr);
  EXPECT_LE(s.view.minimap->w, kTeleportMinimapMaxSide);
  // At zoom 1 the view shows 320 columns, so the bound leaves room for two more at its edges.
  EXPECT_LE(s.view.built_tiles.x, 322);
  EXPECT_EQ(s.view.built_origin, XYPair{});
  tick(s, {scEnter});
  for (int i = 0; i < 100; ++i) tick(s, {scRight}, {scShift});
  // Shift and Right step 8 columns, so 100 ticks from column 0 reach 800.
  EXPECT_EQ(s.cursor.x, 800);
  ASSERT_NE(s.view.minimap, nullptr);
  // The built part has to cover the view on both sides, or the minimap would have a gap after
  // scrolling.
  EXPECT_LE(s.view.built_origin.x * s.view.zoom, s.view.scroll.x);
  EXPECT_GE((s.view.built_origin.x + s.view.built_tiles.x) * s.view.zoom, s.view.scroll.x + s.view.view_size.x);
}

TEST_F(TeleportTool, CancelInMapChoiceChangesNothing) {
  TeleportState s;
  teleport_begin(s);
  EXPECT_EQ(s.cursor, (XYPair{5, 6}));
  // In map choice Right selects the next map, here 2, and the leader does not move.
  EXPECT_TRUE(tick(s, {scRight}));
  EXPECT_EQ(s.map, 2);
  EXPECT_FALSE(tick(s, {scEsc}));
  EXPECT_FALSE(s.result);
  EXPECT_EQ(current_map_number(), 1);
  EXPECT_EQ(herox(0), 100);
  EXPECT_EQ(heroy(0), 120);
}

TEST_F(TeleportTool, CursorStepsStayOnTheMap) {
  TeleportState s;
  teleport_begin(s);
  tick(s, {scEnter});
  ASSERT_EQ(s.mode, 1);
  EXPECT_EQ(s.captions[1], "Position X = 5 Y = 6");
  tick(s, {scRight}, {scShift});
  EXPECT_EQ(s.cursor, (XYPair{13, 6}));
  // With Shift a step down is 5 rows, not the 8 columns of a step across: 6 + 5 = 11.
  tick(s, {scDown}, {scShift});
  EXPECT_EQ(s.cursor, (XYPair{13, 11}));
  tick(s, {scLeft});
  EXPECT_EQ(s.cursor, (XYPair{12, 11}));
  // Six steps would lead to column 12 + 48 = 60 and row 11 + 30 = 41, both beyond the last tile
  // (39, 29).
  for (int i = 0; i < 6; ++i) tick(s, {scRight, scDown}, {scShift});
  EXPECT_EQ(s.cursor, (XYPair{39, 29})) << "held at the last column and row";
  for (int i = 0; i < 8; ++i) tick(s, {scLeft, scUp}, {scShift});
  EXPECT_EQ(s.cursor, (XYPair{0, 0}));
  EXPECT_EQ(s.captions[1], "Position X = 0 Y = 0");
  // Cancel goes back to the map choice; the arrows of that tick still move.
  tick(s, {scEsc, scRight});
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.cursor, (XYPair{1, 0}));
}

TEST_F(TeleportTool, ConfirmOnTheSameMapMovesTheLeaderOnly) {
  TeleportState s;
  teleport_begin(s);
  tick(s, {scEnter});
  tick(s, {scRight});
  tick(s, {scDown});
  EXPECT_FALSE(tick(s, {scEnter}));
  EXPECT_FALSE(s.result) << "the caller must not prepare the map again";
  EXPECT_EQ(current_map_number(), 1);
  // The cursor counts tiles and the leader's position counts pixels, 20 to a tile.
  EXPECT_EQ(herox(0), 6 * 20);
  EXPECT_EQ(heroy(0), 7 * 20);
}

TEST_F(TeleportTool, ZoomGoesFromOneToTheHighest) {
  TeleportState s;
  teleport_begin(s);
  // 40 x 30 tiles on 320 x 200: fit 6.67, so zoom 7 and at most 17.
  EXPECT_EQ(s.view.zoom, 7);
  EXPECT_EQ(s.view.highest_zoom, 17);
  // Six single steps lead from 7 to 1; the further presses check that the zoom stops there.
  for (int i = 0; i < 10; ++i) tick(s, {scMinus});
  EXPECT_EQ(s.view.zoom, 1);
  ASSERT_NE(s.view.minimap, nullptr);
  EXPECT_EQ(s.view.minimap->w, 40);
  for (int i = 0; i < 20; ++i) tick(s, {scNumpadPlus});
  EXPECT_EQ(s.view.zoom, 17);
  EXPECT_EQ(s.view.minimap->w, 40 * 17);
}

TEST_F(TeleportTool, OnlyTheMapThatStaysSelectedIsPreviewed) {
  write_map(2, 50, 40);
  TeleportState s;
  teleport_begin(s);
  const std::vector<int32_t> live_gmap = gmap;
  tick(s, {scRight});   // map 2
  tick(s, {scRight});   // map 3, before map 2 loaded
  tick(s, {scLeft});    // back to 2: the delay starts again
  EXPECT_EQ(s.map, 2);
  EXPECT_EQ(s.captions[0], std::string("\x1b") + "Map 2\x1a ");
  // The idle ticks are counted from the last change of map: seven leave map 2 unloaded and the
  // eighth loads it. Map 3 was passed too quickly to be loaded.
  for (int i = 0; i < 7; ++i) tick(s);
  EXPECT_EQ(s.preview_loads, 0) << "seven ticks: not yet";
  tick(s);
  EXPECT_EQ(s.preview_loads, 1);
  EXPECT_TRUE(s.preview_loaded);
  EXPECT_EQ(s.view.mapsize, (XYPair{50, 40}));
  EXPECT_EQ(maptiles[0].wide, 40) << "the live map is untouched";
  // Loading a preview reads another map's general data, and the running game's copy must come out
  // unchanged.
  EXPECT_EQ(gmap, live_gmap);

  tick(s, {scEnter});
  tick(s, {scRight, scDown}, {scShift});
  EXPECT_FALSE(tick(s, {scEnter}));
  // Unlike a move within the same map, this one tells the caller that the map has changed.
  EXPECT_TRUE(s.result);
  EXPECT_EQ(current_map_number(), 2);
  EXPECT_EQ(gam.map, 2);
  EXPECT_EQ(herox(0), 13 * 20);
  EXPECT_EQ(heroy(0), 11 * 20);
}

TEST_F(TeleportTool, APreviewWhoseLumpsFailChangesNothing) {
  write_map(2, 50, 40);
  TeleportPreview preview;
  ASSERT_TRUE(load_teleport_preview(2, preview));
  EXPECT_EQ(preview.layers.size(), 1u);
  EXPECT_EQ(preview.wallmap.wide, 50);

  // Map 3 has a record but no tile lump; map 9 has no record at all.
  const std::vector<int32_t> live_gmap = gmap;
  // The preview still holds map 2 here, so the empty layers below show that a failed load also
  // drops what an earlier one left.
  for (int map : {3, 9}) {
    SCOPED_TRACE(map);
    headless_queue_press(scEnter);  // past the error screen of the missing lump
    EXPECT_FALSE(load_teleport_preview(map, preview));
    EXPECT_TRUE(preview.layers.empty());
  }
  EXPECT_EQ(gmap, live_gmap);
  EXPECT_EQ(maptiles.size(), 1u);
  EXPECT_EQ(maptiles[0].wide, 40);

  TeleportState s;
  teleport_begin(s);
  tick(s, {scRight});
  tick(s, {scRight});   // map 3
  // The load happens inside the eighth tick, so the key that leaves the error screen has to be
  // queued beforehand.
  headless_queue_press(scEnter);
  for (int i = 0; i < 8; ++i) tick(s);
  EXPECT_FALSE(s.preview_loaded);
  // The minimap of the map shown before must go too, or it would pass for map 3.
  EXPECT_EQ(s.view.minimap, nullptr);
  EXPECT_EQ(maptiles[0].wide, 40);
}

}  // namespace
