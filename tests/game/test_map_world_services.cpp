// The map world's services in process: walkabout frames and placement, the
// camera modes, hero pathing driven by scripts and by clicks through the
// mouse controls of the map, the on-key script, NPC words outside their
// tables, and the NPC info overlay drawn to an 8-bit picture.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/map_mouse.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "game/caterpillar.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/hero_pathing.h"
#include "game/needs_debug.h"
#include "game/map_screen.h"
#include "game/walkabouts.h"
#include "game/world_map.h"
#include "game/world_seams.h"
#include "game/world_walls.h"
#include "gamedata/general_settings.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/vpages.h"
#include "script/fibres.h"
#include "script/script_data.h"
#include "script/script_stack.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/sprite_slice.h"
#include "storage/reload.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"
#include "support_world.h"

namespace {

class Services : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    close_general_reld();
    saved_workingdir_ = workingdir;
    workingdir = settings_dir_.path() + "/";
    *readmousestate() = MouseInfo{};
  }
  void TearDown() override {
    free_fibre_group();
    close_general_reld();
    workingdir = saved_workingdir_;
    *readmousestate() = MouseInfo{};
    WorldTest::TearDown();
  }
  void write_ints(const std::vector<std::pair<const char*, int>>& nodes) const {
    close_general_reld();
    Reload::Doc* doc = fixtures::new_document("general_data");
    for (auto [path, value] : nodes)
      Reload::SetContentInteger(Reload::Ext::NodeByPath(Reload::DocumentRoot(doc), path, true), value);
    ASSERT_TRUE(fixtures::write_document(settings_dir_.at("general.reld"), doc));
    Reload::FreeDocument(doc);
  }
  // Ticks of pathing and walking until the leader stands and pathing ends.
  void walk(int ticks) {
    for (int t = 0; t < ticks; ++t) {
      if (herow[0].xgo == 0 && herow[0].ygo == 0) hero_pathing_step(0);
      hero_step(0);
    }
  }
  fixtures::TempDir settings_dir_{"qnd_world_services"};
  std::string saved_workingdir_;
};

TEST(WalkaboutFrames, FrameIdsByDirectionAndTheOldSpriteTypeZeroIds) {
  struct Case {
    int dir, frame, spritetype;
    bool new_ids;
    int id;
  } cases[] = {{3, 1, 4, false, 301}, {3, 1, 0, false, 500}, {3, 0, 0, false, 400}, {2, 0, 0, false, 200},
               {2, 1, 0, false, 300}, {3, 1, 0, true, 301},  {0, 1, 0, false, 1},   {1, 0, 4, false, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(walkabout_frame_id(c.dir, c.frame, c.spritetype, c.new_ids), c.id) << c.dir << "," << c.frame;
}

TEST_F(Services, WalkaboutsOnAWrappingMapAndTheReserveSlice) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  setup_game_slices();
  make_map(30, 10, true);
  camera_x = camera_y = 0;
  Slice* container = create_npc_walkabout(-1);
  update_walkabout_pos(container, 580, 40, 0);
  EXPECT_EQ(container->X, -20);
  update_walkabout_pos(container, 300, 40, 6);
  EXPECT_EQ(container->X, 300);
  EXPECT_EQ(LookupSlice(SL_SPRITE, container)->Y, -6);
  DeleteSlice(&container, 0);
  // A hero in slot 6 ends in the reserve slice at (-999, -999), hidden.
  party_at(2, 2);
  gam.hero[6].id = 1;
  gam.hero[6].sl = create_hero_walkabout(6);
  update_walkabout_hero_slices();
  EXPECT_EQ(gam.hero[6].sl->Parent, SliceTable.Reserve);
  EXPECT_EQ(gam.hero[6].sl->X, -999);
  EXPECT_EQ(gam.hero[6].sl->Y, -999);
  EXPECT_FALSE(gam.hero[6].sl->Visible);
  DeleteSlice(&gam.hero[6].sl, 0);
  gam.hero[6].id = -1;
  delete_game_slices();
}

// A walkabout that lost its sprite component, a hero walkabout made with no
// layer to put it in, and a camera told to centre on no slice are faults of
// the program: each shows the (non-fatal) bug screen.
TEST_F(Services, WalkaboutAndCameraFaultsShowTheBugScreen) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  LogCapture log;
  Slice* hero = create_hero_walkabout(0);   // no game slices: no hero layer
  EXPECT_TRUE(log.contains("(BUG) ERROR: HERO_LAYER: NULL layer; gmap(16)=")) << log.text();
  DeleteSlice(&hero, 0);
  setup_game_slices();
  make_map(30, 10, false);
  Slice* container = create_npc_walkabout(-1);
  Slice* sprite = LookupSlice(SL_SPRITE, container);
  DeleteSlice(&sprite, 0);
  set_walkabout_sprite(container, 0, -1);
  set_walkabout_frame(container, 2, 0);
  update_walkabout_pos(container, 40, 40, 0);
  center_camera_on_slice(nullptr);
  for (const char* message : {"SET_WALKABOUT_SPRITE: missing sprite component",
                              "SET_WALKABOUT_FRAME: missing sprite component",
                              "UPDATE_WALKABOUT_POS: missing sprite component", "CENTER_CAMERA_ON_SLICE: NULL slice"})
    EXPECT_TRUE(log.contains(std::string("(BUG) ERROR: ") + message)) << message << "\n" << log.text();
  DeleteSlice(&container, 0);
  delete_game_slices();
}

// After a shop, an inn or the team screen every NPC's walkabout shows its
// definition's picture and palette again. (This world has no walkabout
// pictures, so every picture number reads as 0: the palette shows it.)
TEST_F(Services, NPCWalkaboutsTakeTheirDefinitionsPictureAgain) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  setup_game_slices();
  make_map(10, 10, false);
  const NPCDefPool saved = npcs[0];
  npcs[0].assign(1, NPCDef{});
  npcs[0][0].words[npcd_picture] = 2;
  npcs[0][0].words[npcd_palette] = 1;
  npc[0].id = 1;
  npc[0].pool = 0;
  npc[0].slice = create_npc_walkabout(0);
  Slice* sprite = LookupSlice(SL_SPRITE, npc[0].slice);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(GetSpriteSliceData(sprite)->pal, 1) << "made with its definition's palette";
  ChangeSpriteSlice(sprite, 4, 7, 5);
  EXPECT_EQ(GetSpriteSliceData(sprite)->pal, 5);
  walkabouts_reload_npc_sprites();
  EXPECT_EQ(GetSpriteSliceData(sprite)->pal, 1);
  clear_npc_inst(npc[0]);
  npcs[0] = saved;
  delete_game_slices();
}

TEST_F(Services, CameraPanGlideAndFollow) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  make_map(40, 30);
  camera_x = 100;
  camera_y = 50;
  gen[45] = 2;   // pan right, 0 ticks left
  gen[46] = 1;
  gen[47] = 0;
  gen[48] = 7;
  update_camera();
  EXPECT_EQ(gen[45], -1);
  EXPECT_EQ(camera_x, 100);
  gen[45] = 2;
  gen[47] = 2;
  update_camera();
  EXPECT_EQ(camera_x, 107);
  update_camera();
  EXPECT_EQ(camera_x, 114);
  EXPECT_EQ(gen[45], -1);
  // A glide faster than the distance left lands on the target.
  gen[45] = 3;
  gen[46] = 120;
  gen[47] = 55;
  gen[48] = 4;
  gen[49] = 30;
  update_camera();
  EXPECT_EQ(camera_x, 118);
  EXPECT_EQ(camera_y, 55);
  EXPECT_EQ(gen[49], 0);
  update_camera();
  EXPECT_EQ(camera_x, 120);
  EXPECT_EQ(gen[45], -1);
  // Following a missing NPC stops the camera.
  gen[45] = 1;
  gen[46] = 5;
  update_camera();
  EXPECT_EQ(gen[45], -1);
  EXPECT_EQ(camera_x, 120);
}

TEST_F(Services, TheFreeCameraPansByTheArrowsUntilCancel) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  make_map(40, 30);
  InputState& input = active_input_state();
  const std::vector<Keybind> saved_binds = input.keybinds[0];
  default_keybinds(input.keybinds[0], 1);
  auto keys = [&](std::initializer_list<int> pressed, std::initializer_list<int> held) {
    for (auto& k : input.kb.keys) k = 0;
    for (int sc : held) input.kb.keys[size_t(sc)] = kKeyHeld;
    for (int sc : pressed) input.kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
  };
  gen[45] = 0;
  gen[46] = 7;   // no such rank: the normal camera would stay put
  camera_x = 100;
  camera_y = 50;
  free_camera_on = -1;
  keys({}, {scRight, scShift});
  update_camera();
  EXPECT_EQ(camera_x, 150) << "50 pixels a tick with Shift";
  keys({}, {scUp});
  update_camera();
  EXPECT_EQ(camera_y, 35) << "15 without";
  keys({scEsc}, {});
  update_camera();
  EXPECT_EQ(free_camera_on, 0);
  EXPECT_EQ(debug_notification, "Normal camera restored");
  EXPECT_EQ(debug_notification_ticks, 45);
  keys({}, {scRight});
  update_camera();
  EXPECT_EQ(camera_x, 150) << "the arrows no longer pan";
  keys({}, {});
  input.keybinds[0] = saved_binds;
}

TEST_F(Services, ScriptPathingWalksToATileRoundAWall) {
  party_at(1, 1, 1);
  for (int y = 0; y < 6; ++y) wall_between(3, y, 1);   // a wall with a gap at the bottom rows
  path_hero_to_tile(0, {6, 1}, 0);
  EXPECT_TRUE(hero_is_pathing(0));
  walk(200);
  EXPECT_EQ(herotile(0), (XYPair{6, 1}));
  EXPECT_FALSE(hero_is_pathing(0));
  // A follower's script pathing ends as soon as the caterpillar is on.
  path_hero_to_tile(1, {0, 0}, 0);
  EXPECT_FALSE(hero_is_pathing(1));
  hero_pathing_step(1);
  EXPECT_EQ(hero_paths[1].mode, 0);
}

TEST_F(Services, ClicksThroughTheMouseControlsPathToATileOrAnNPCWithinTheMaximumLength) {
  write_ints({{"/mouse/move_hero", 1}, {"/mouse/move_hero/max_path_length", 5}});
  reset_map_mouse_services();
  party_at(1, 1, 1);
  camera_x = camera_y = 0;
  MouseInfo* mouse = readmousestate();
  mouse->x = 4 * 20 + 5;   // tile (4, 1): 3 steps
  mouse->y = 1 * 20 + 5;
  mouse_click_on_map();
  EXPECT_EQ(hero_paths[0].mode, 2);
  EXPECT_EQ(hero_paths[0].by_mouse, -1);
  walk(40);
  EXPECT_EQ(herotile(0), (XYPair{4, 1}));
  // Eight steps away is beyond the maximum: the leader does not move at all.
  mouse->x = 4 * 20 + 5;
  mouse->y = 9 * 20 - 15;   // tile (4, 8) on a map of 8 rows: clicked off it
  make_map(10, 12);
  mouse->y = 9 * 20 + 5;    // tile (4, 9): 8 steps
  mouse_click_on_map();
  walk(10);
  EXPECT_EQ(herotile(0), (XYPair{4, 1}));
  cancel_hero_pathfinding(0, false);
  // Clicking an NPC two tiles away walks there, then faces and uses it.
  place(0, 0, 6, 1);
  def(0).words[npcd_script] = 5;
  mouse->x = 6 * 20 + 5;
  mouse->y = 1 * 20 + 5;
  mouse_click_on_map();
  EXPECT_EQ(hero_paths[0].mode, 1);
  EXPECT_EQ(hero_paths[0].target_npc, 0);
  walk(30);
  EXPECT_EQ(herotile(0), (XYPair{5, 1}));
  EXPECT_EQ(herodir(0), 1);
  ASSERT_FALSE(mainFibreGroup.empty());
  EXPECT_EQ(mainFibreGroup.back()->trigger_type, "NPC");
}

TEST_F(Services, LeavingTheMapCancelsPathingWithALogLine) {
  LogCapture log;
  party_at(1, 1);
  path_hero_to_tile(0, {5, 5}, 0);
  hero_paths[0].map = current_map_number() + 1;
  check_pathing_targets();
  EXPECT_EQ(hero_paths[0].mode, 0);
  EXPECT_TRUE(log.contains("Cancelled pathing for rank 0 because of changing from map " +
                           std::to_string(current_map_number() + 1) + " to map " +
                           std::to_string(current_map_number())));
}

TEST_F(Services, TheOnKeyScriptFiresOnAKeyOrTheAltKey) {
  party_at(1, 1);
  gmap[15] = 12;
  trigger_onkey_script();
  EXPECT_TRUE(mainFibreGroup.empty());
  readmousestate()->release = 1;   // mouse buttons count only with the mouse options
  trigger_onkey_script();
  EXPECT_TRUE(mainFibreGroup.empty());
  write_ints({{"/mouse/click_keys", 1}});
  trigger_onkey_script();
  ASSERT_EQ(mainFibreGroup.size(), 1u);
  EXPECT_EQ(mainFibreGroup[0]->trigger_type, "on-key");
  EXPECT_EQ(mainFibreGroup[0]->argc, 1);
}

TEST_F(Services, TheOnKeyScriptLeavesTheKeyToAScriptWaitingForIt) {
  party_at(1, 1);
  gmap[15] = 12;
  write_ints({{"/mouse/click_keys", 1}});
  readmousestate()->release = 1;
  ScriptInst waiting;
  waiting.waiting = 1;
  waiting.curkind = tyFunction;
  waiting.curvalue = 9;   // waitforkey
  ScriptInst* const saved = curvm.inst;
  curvm.inst = &waiting;
  trigger_onkey_script();
  EXPECT_TRUE(mainFibreGroup.empty());
  waiting.curvalue = 1;   // wait: the key is free for the on-key script
  trigger_onkey_script();
  EXPECT_EQ(mainFibreGroup.size(), 1u);
  curvm.inst = saved;
}

TEST_F(Services, NPCWordsOutsideTheirTablesReadAsEmpty) {
  party_at(1, 1);
  NPCInst& n = place(0, 0, 4, 4);
  n.pool = 1;   // no global definitions are loaded
  EXPECT_EQ(npc_def_of(n)->words[npcd_movetype], 0);
  n.id = 40;   // beyond the local definitions
  n.pool = 0;
  EXPECT_EQ(npc_def_of(n)->words[npcd_script], 0);
  n.id = 1;
  n.pathing_mode = 1;
  n.target_npc = 5000;
  npc_pathfind_move(n, def(0));
  EXPECT_EQ(n.pathing_mode, 0);
  npc_update();   // no crash with odd words around
  EXPECT_FALSE(usenpc(0, -3));
  EXPECT_FALSE(usenpc(0, 300));
}

TEST_F(Services, TheNPCInfoOverlayLabelsVisibleAndHiddenNPCsAndMarksWalls) {
  gen.resize(std::max<size_t>(gen.size(), gen_length), 0);
  party_at(0, 7);
  place(0, 0, 2, 2);
  place(1, 0, 6, 2).id = -1;   // hidden
  wall_between(2, 2, 1);
  for (int k = 0; k < 60; ++k) uilook[size_t(k)] = 0;
  uilook[13] = 13;
  uilook[5] = 5;
  uilook[15] = 15;
  camera_x = camera_y = 0;
  std::vector<int32_t> font_bits;
  get_default_game_font(font_bits);
  setfont(font_bits);
  Frame* blank = frame_new(320, 200, 1, true);
  const int page = register_page(blank);
  frame_unload(&blank);
  const int saved_dpage = dpage;
  dpage = page;
  clear_page(page, 0);
  draw_npc_info_overlay(true);
  Frame* fr = vpage_frame(page);
  ASSERT_TRUE(fr);
  frame_export_bmp8(settings_dir_.at("overlay.bmp"), fr, master_palette);
  auto count_in = [&](int x0, int y0, int w, int h, uint8_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += fr->image[size_t(y) * size_t(fr->pitch) + size_t(x)] == colour;
    return n;
  };
  EXPECT_GT(count_in(40, 43, 10, 8, 13), 0) << "visible NPC: definition label";
  EXPECT_GT(count_in(40, 51, 10, 8, 15), 0) << "instance number";
  EXPECT_GT(count_in(120, 43, 10, 8, 5), 0) << "hidden NPC in the hidden colour";
  EXPECT_EQ(count_in(120, 43, 10, 8, 13), 0);
  // The wall east of (2, 2) is marked along that edge; the hidden NPC gets none.
  int marks_visible = 0, marks_hidden = 0;
  for (int y = 40; y < 60; ++y) {
    for (int x = 58; x <= 61; ++x) marks_visible += fr->image[size_t(y) * size_t(fr->pitch) + size_t(x)] != 0;
  }
  for (int y = 20; y < 80; ++y)
    for (int x = 100; x < 160; ++x) {
      const uint8_t c = fr->image[size_t(y) * size_t(fr->pitch) + size_t(x)];
      marks_hidden += c != 0 && c != 5 && c != 15;
    }
  EXPECT_GT(marks_visible, 4);
  EXPECT_EQ(marks_hidden, 0);
  dpage = saved_dpage;
  free_page(page);
  EXPECT_TRUE(fixtures::read_file_bytes(settings_dir_.at("overlay.bmp")).size() > 1078);
}

}  // namespace
