// The whole editor as its callers open it: a failed lookup with F6 held,
// and a session of keys on the headless back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_debug_menu.h"
#include "battle/battle_state.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "debug/debug_menu.h"
#include "debug/script_debugger.h"
#include "gamedata/needs_game.h"
#include "fixtures/lumps.h"
#include "gfx/gfxstate.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_search.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_files.h"
#include "slices/slice_context.h"
#include "slices/types/slice_io.h"
#include "support/core_state_hooks.h"
#include "support/game_folder.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kLShift = 42, kRight = 77, kEquals = 13, kM = 50, kN = 49, kV = 47,
              kF6 = 64;

void press_with(int modifier, int key) {
  headless_queue_step({{modifier, true}, {key, true}});
  headless_queue_step({{key, false}, {modifier, false}});
}

class EditorEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_root();
    child = add_child(root, slContainer, 4, 4, 20, 20);
  }
  void TearDown() override {
    DeleteSlice(&root, 0);
    free_slice_clipboard();
  }
  LogCapture log;
  TestScreen screen{400};
  PromptScript prompts;
  Slice* root = nullptr;
  Slice* child = nullptr;
};

TEST_F(EditorEntry, AFailedLookupWithF6HeldOpensTheEditorUntilCancel) {
  real_input.kb.keys[64] = 1;   // F6 held when the lookup fails
  headless_queue_idle(3);
  headless_queue_press(kEsc);
  Slice* found = nullptr;
  EXPECT_NO_THROW(found = LookupSliceOrError(-100018, root, -1, "choice box", 3));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(log.contains("Couldn't find choice box with lookup")) << log.text();
  EXPECT_FALSE(log.contains("edit_slice_tree: not available")) << "the real editor, no stand-in";
  EXPECT_EQ(headless_queued_steps(), 0) << "it ran until the Cancel";
  EXPECT_GE(headless_present_count(), 1);
  EXPECT_EQ(root->Parent, nullptr) << "the tree is given back unlinked";
  EXPECT_EQ(root->FirstChild, child);
  EXPECT_EQ(show_templates, 0);
  EXPECT_TRUE(gfxio_state_stack.empty());
  EXPECT_TRUE(prompts->questions.empty()) << "no file: nothing asked on leaving";
}

TEST_F(EditorEntry, ASessionAddsAndMovesARectangle) {
  // The cursor starts on the root's only child; "=" adds before it.
  prompts->answers = {3};   // Rectangle
  headless_queue_idle(3);   // the editor's set-up reads keys too
  headless_queue_press(kEquals);
  headless_queue_press(kM);
  for (int i = 0; i < 5; ++i) headless_queue_press(kRight);
  press_with(kLShift, kRight);
  headless_queue_press(kEsc);   // back to Pick
  headless_queue_press(kEsc);   // leave
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, 0, "", false, false, child));
  ASSERT_EQ(root->NumChildren, 2) << ::testing::PrintToString(prompts->questions) << log.text();
  Slice* rect = root->FirstChild;
  EXPECT_EQ(rect->SliceType, slRectangle);
  EXPECT_EQ(rect->X, 15);
  EXPECT_EQ(rect->Y, 0);
  EXPECT_EQ(rect->NextSibling, child);
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(EditorEntry, ABareFileNameIsNeverReadFromTheCurrentFolder) {
  fixtures::TempDir dir{"qnd_editor_bare"};
  const std::filesystem::path saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // A copy of the tree under the engine file's name, in the current folder.
  SliceSaveToFile(root, "editor_test_screen.slice");
  const std::string before = read_file(dir.at("editor_test_screen.slice"));
  headless_queue_idle(3);
  headless_queue_press(kV);      // hide the cursor's slice: a change
  headless_queue_press(kEsc);
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, -1, "editor_test_screen.slice", false, true, child));
  std::filesystem::current_path(saved_cwd);
  EXPECT_EQ(child->Visible, 0);
  EXPECT_TRUE(prompts->questions.empty()) << "not the engine's file: nothing to save back";
  EXPECT_EQ(read_file(dir.at("editor_test_screen.slice")), before);
}

TEST_F(EditorEntry, ACollectionCopyIsInsertedAndThePickerClosesCleanlyWhenPickedOrCancelled) {
  fixtures::TempDir dir{"qnd_editor_collection"};
  GameInFolder game{dir.path()};
  // The game's collection 0, which the picker shows first.
  Slice* saved = make_root({slRectangle});
  auto* ctx = new SliceCollectionContext;
  ctx->collection_name = "hud";
  saved->Context = ctx;
  ASSERT_TRUE(SliceSaveToFile(saved, dir.at("slicetree_0_0.reld")));
  DeleteSlice(&saved, 0);

  // "=" and the last entry of the type choice open the picker on a preview
  // root of the editor's own: Enter picks the collection shown, and the
  // second time Cancel leaves it. Either way the picker ends with the
  // preview loaded under that root.
  const int copy_entry = 10;   // after the ten slice types
  prompts->answers = {copy_entry, copy_entry};
  headless_queue_idle(3);
  headless_queue_press(kEquals);
  headless_queue_idle(2);
  headless_queue_press(kEnter);
  headless_queue_idle(2);
  headless_queue_press(kEquals);
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  headless_queue_idle(2);
  headless_queue_press(kEsc);   // leave the editor
  Slice* tree = root;
  EXPECT_NO_THROW(edit_slice_tree(tree, 0, "", false, false, child));
  EXPECT_EQ(headless_queued_steps(), 0);
  ASSERT_EQ(prompts->choice_lists.size(), 2u);
  EXPECT_EQ(prompts->choice_lists[0][size_t(copy_entry)], "Copy of a slice collection...");
  ASSERT_EQ(root->NumChildren, 2) << "one copy: the cancelled pick added nothing";
  Slice* copy = root->FirstChild;
  EXPECT_EQ(copy->NextSibling, child);
  EXPECT_EQ(copy->NumChildren, 1);
  auto* copied = dynamic_cast<SliceCollectionContext*>(copy->Context);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->collection_name, "hud");
}

// The game's own tree as the debug tools hand it to the editor: the map's
// root in SliceTable, with the game's resolution in general data.
class GameTreeEditor : public EditorEntry {
 protected:
  // Whether the last presented page has one colour all over the rectangle.
  static bool uniform(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (headless_pixel_rgb(x, y) != headless_pixel_rgb(x0, y0)) return false;
    return true;
  }
  void SetUp() override {
    EditorEntry::SetUp();
    saved_gen = gen;
    if (gen.size() < 240) gen.resize(240, 0);
    saved_root = SliceTable.Root;
    SliceTable.Root = root;
    editor_view_origin = XYPair{};
  }
  void TearDown() override {
    SliceTable.Root = saved_root;
    gen = saved_gen;
    editor_view_origin = XYPair{};
    EditorEntry::TearDown();
  }
  std::vector<int32_t> saved_gen;
  Slice* saved_root = nullptr;
};

std::array<int, 128> fake_keys{};
int fake_key_bits(int code) { return code >= 0 && code < 128 ? fake_keys[size_t(code)] : 0; }

TEST_F(GameTreeEditor, TheSliceTreeKeysOfTheMapAndOfBattlesGiveTheEditorTheGamesResolution) {
  // A window larger than the game: the editor's view is the game's 320 x 200,
  // not the whole window.
  gen[194] = 320;
  gen[195] = 200;
  BattleState bat;
  BattleSlots bslot;
  Formation form;
  bat.root = root;
  const struct {
    const char* caller;
    std::function<void()> open;
  } callers[] = {
      {"the map's debug menu",
       [] {
         DebugActionQuery query;
         query.captions.emplace();
         query.chosen = "View/edit slice tree (Shft/Ctrl-F4)";
         debug_menu_keys(query);
       }},
      {"the battle's Shift+F4",
       [&] {
         fake_keys.fill(0);
         fake_keys[97] = 1;
         fake_keys[62] = 1 | 2 | 4;
         set_debug_key_source(fake_key_bits);
         battle_debug_keys(nullptr, bat, bslot, form);
         set_debug_key_source(nullptr);
       }},
  };
  for (const auto& c : callers) {
    SCOPED_TRACE(c.caller);
    set_resolution(640, 400);
    ASSERT_EQ(get_resolution().w, 640);
    headless_queue_idle(3);
    headless_queue_press(kEsc);
    c.open();
    EXPECT_EQ(headless_queued_steps(), 0) << "the editor ran until the Cancel";
    ASSERT_EQ(headless_last_page().width, 640);
    // The view's solid fill is the game's 320 x 200 at the top left; beyond
    // it the page's patterned highlight box shows (clear of the rows at the
    // top left and the tool bar at the bottom).
    EXPECT_TRUE(uniform(200, 60, 310, 190));
    EXPECT_FALSE(uniform(330, 60, 630, 190));
    EXPECT_FALSE(uniform(200, 210, 310, 370));
    EXPECT_EQ(root->Parent, nullptr);
  }
  bat.root = nullptr;
}

TEST_F(GameTreeEditor, PanningInTheScriptDebuggersSliceViewLeavesTheGamesRootWhereItWas) {
  root->X = 7;
  root->Y = 3;
  Slice* probe = create_editor_root_slice(true, true);
  const int view_x = probe->X;
  DeleteSlice(&probe, 0);
  // The slice number prompt: blank (no slice) and Enter; then the editor:
  // the Pan tool, five steps right, back to Pick and out.
  headless_queue_idle(2);
  headless_queue_press(kEnter);
  headless_queue_idle(3);
  headless_queue_press(kN);
  for (int i = 0; i < 5; ++i) headless_queue_press(kRight);
  headless_queue_press(kEsc);
  headless_queue_press(kEsc);
  debugger_slice_prompt();
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_EQ(root->X, 7);
  EXPECT_EQ(root->Y, 3);
  EXPECT_EQ(root->Parent, nullptr) << "the tree is given back unlinked";
  EXPECT_EQ(editor_view_origin.x, view_x + 5 * 4) << "the pan moved the editor's view instead";
}

TEST_F(EditorEntry, TheTextPromptsF6OpensAPrivilegedEditorOnItsEngineScreen) {
  // "=" in the editor: its type choice is cancelled; should leaving ask to
  // save the screen back, the answer is No.
  prompts->answers = {-1, 1};
  headless_queue_idle(2);
  headless_queue_press(kF6);
  headless_queue_idle(3);
  headless_queue_press(kEquals);
  headless_queue_idle(1);
  headless_queue_press(kEsc);   // leaves the editor
  headless_queue_idle(1);
  headless_queue_press(kEsc);   // cancels the prompt
  std::string text = "abc";
  EXPECT_FALSE(prompt_for_string(text, "Name?", 10));
  EXPECT_EQ(headless_queued_steps(), 0);
  ASSERT_EQ(prompts->choice_lists.size(), 1u) << log.text();
  const std::vector<std::string>& types = prompts->choice_lists[0];
  EXPECT_NE(std::find(types.begin(), types.end(), "Layout"), types.end())
      << "Layout slices are offered on the engine's own screens";
  EXPECT_EQ(text, "abc");
}

}  // namespace
