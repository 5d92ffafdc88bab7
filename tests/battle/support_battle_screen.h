// A battle of the demo game set up in this process without its loop (Ann
// and Bo against formation 0's Slime), for tests of what the battle screen
// shows: the state and slot records, the scene with its UI layer, and a
// 320 x 200 page to draw on.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/battle_slices.h"
#include "battle/battle_ui.h"
#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "gamedata/formations.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/vpages.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/class_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/text_slice.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"
#include "support/open_game_data.h"


// Fixture that holds one battle ready to draw. gtest builds a new object for each test, but the
// game state it sets up is global, so whatever SetUp opens or installs has to be undone in
// TearDown before the next test starts.
class BattleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    log_dir = dir.path() + "/";
    debug_in_startup = false;
    tmpdir = create_temp_dir();
    // tmpdir already ends in a separator, unlike dir.path(), which gets one added above. The
    // working folder lies inside it, so removing tmpdir at the end covers both.
    workingdir = tmpdir + "playing.tmp/";
    open_game_data(dir.at("demo.rpgdir"));
    copy_battle_data_to_tmp();
    reset_game_state_records();
    clean_inventory(inventory);
    load_spec_tag_caches();
    setup_game_slices();
    recreate_map_slices(0);
    addhero(0, 0, -1, -1, 0);
    addhero(1, 1, -1, -1, 0);
    reseed_random(3);
    load_master_and_uicolors(gen[78]);
    palette16_reload_cache();
    setfont(game_font_bits);
    hooks.headless = true;
    battle_hooks = &hooks;
    clear_attack_queue();
    // The global only borrows the state that bat owns. TearDown sets it back to null before the
    // fixture's members are destroyed.
    current_battle = bat.get();
    setup_battle_state(*bat, *bslot);
    battle_setup(0, *bat, *bslot, *defs, form);
    // A plain pointer: defs stays the owner and has to live as long as the battle uses it.
    bat->herodefs = defs.get();
    // This global outlives a single test. The hugely negative value wipes the time an earlier test
    // may have left there.
    battle_ui_last_report = -1e300;
    page = allocatepage(320, 200, 8);
  }
  // The page and the slice tree go first, while the battle globals still point at live objects.
  // The game's slices and general data are closed before the folder they were set up from is
  // removed.
  void TearDown() override {
    free_page(page);
    DeleteSlice(&bat->root, 0);
    current_battle = nullptr;
    battle_hooks = nullptr;
    palette16_empty_cache();
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }

  Slice* ui() { return LookupSlice(SL_BATTLE_UI_LAYER, bat->root); }
  // Info column 0 (ready meters and names) or 1 (HP).
  Slice* column(int n) {
    // Both columns carry the same lookup code, so they are told apart by search order. Each pass
    // searches on from the previous match: column(1) needs one pass. If an area is missing, the
    // loop stops and null is returned.
    Slice* area = LookupSlice(SL_BATTLE_HERO_INFO_AREA, bat->root);
    for (int i = 0; i < n && area; ++i) area = LookupSlice(SL_BATTLE_HERO_INFO_AREA, bat->root, -1, area);
    return area;
  }
  Slice* box(int col, int i) { return SliceChildByIndex(column(col), i); }
  static std::string text_of(Slice* s) {
    TextSliceData* t = s ? GetTextSliceData(s) : nullptr;
    return t ? t->s : "<none>";
  }
  // The slice must be a text slice, as its data is read without a check.
  static int32_t text_colour(Slice* s) { return GetTextSliceData(s)->col; }
  // The fill colour of a meter's bar and the panel's share.
  static int32_t bar_colour(Slice* meter, int32_t panel_code) {
    // The panel's first child has to be the rectangle that forms the bar; its background colour is
    // the fill.
    Slice* panel = LookupSlice(panel_code, meter);
    return GetRectangleSliceData(panel->FirstChild)->bgcol;
  }
  static double bar_share(Slice* meter, int32_t panel_code) {
    return GetPanelSliceData(LookupSlice(panel_code, meter))->percent;
  }
  // Sprites and UI are brought up to date from the battle state before the tree is drawn, so a
  // test can change bat or bslot and call this again to see the effect.
  std::vector<uint8_t> draw() {
    clear_page(page, 0);
    update_combatant_sprites(*bat, *bslot);
    update_battle_ui(*bat, *bslot);
    DrawSlice(bat->root, page);
    Frame* f = vpage_frame(page);
    // Setting QND_BATTLE_PNG to a file name also saves the picture there, for looking at it by
    // eye.
    if (const char* out = std::getenv("QND_BATTLE_PNG")) frame_export_png(f, out, master_palette);
    std::vector<uint8_t> px;
    // Rows are read through the frame's pitch, which may differ from the width. The result is
    // packed without gaps: pixel (5, 2) is at 2 * 320 + 5 = 645.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
    return px;
  }

  fixtures::TempDir dir{"qnd_battle_screen"};
  BattleHooks hooks;
  std::unique_ptr<BattleState> bat = std::make_unique<BattleState>();
  std::unique_ptr<BattleSlots> bslot = std::make_unique<BattleSlots>();
  std::unique_ptr<BattleHeroDefs> defs = std::make_unique<BattleHeroDefs>();
  Formation form;
  int page = -1;
};

