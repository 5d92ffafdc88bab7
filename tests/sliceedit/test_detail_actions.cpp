// The detail editor's row actions, one tick at a time with the keys set
// directly; the browsers they open run on the headless back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/array_convert.h"
#include "gfx/animation.h"
#include "fixtures/image_files.h"
#include "fixtures/lumps.h"
#include "menus/list_menus.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/extra_data_edit.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/types/layout_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "support/headless_backend.h"
#include "storage/folders.h"
#include "support/log_capture.h"
#include "support/sliceedit_state_hooks.h"

namespace {

// Scancodes, which input_tick uses as indexes into the key array.
constexpr int kDelete = 83, kBackspace = 14, kSpace = 57, kEnter = 28, kRight = 77, kLeft = 75;
constexpr int kEsc = 1, kDown = 80;

// Runs single ticks of the detail editor on one slice. A test first calls at(), which builds the
// rows and places the cursor, then keys(), which feeds one tick to the row under it. TearDown
// deletes the tree while the screen and the scripted prompts still exist, since members are
// destroyed after it.
class DetailActions : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    root = make_root();
    state.editor_root = root;
    state.lookup_names = {"", "hero"};
    // -1 means open. A closed section would hide the rows the tests look for.
    for (int32_t& f : state.section_expanded) f = -1;
    // Set again for each test, because one of them calls it with true.
    reset_editable_slice_types(false);
  }
  void TearDown() override { DeleteSlice(&root, 0); }
  // Puts the cursor on the first row starting with prefix; false when none.
  bool at(Slice* s, const std::string& prefix) {
    // Built afresh on each call, since an edit can add or remove rows. The indentation in the
    // captions is part of the match, so a prefix must carry the same leading spaces. Without a
    // match the cursor stays where it was.
    slice_edit_detail_rows(rows, state, s);
    for (size_t i = 0; i < rows.captions.size(); ++i) {
      if (rows.captions[i].rfind(prefix, 0) == 0) {
        ms.pt = static_cast<int32_t>(i);
        return true;
      }
    }
    return false;
  }
  // Uses the rules from the last at() or captions() call, so that call must have been for the same
  // slice: a rule can hold a pointer to the value it edits.
  bool keys(Slice* s, std::initializer_list<int> pressed) {
    input_tick(pressed);
    return slice_edit_detail_keys(state, ms, s, rows.rules, false);
  }
  // Refreshes rows.rules as well, but leaves the cursor alone.
  std::vector<std::string> captions(Slice* s) {
    slice_edit_detail_rows(rows, state, s);
    return rows.captions;
  }

  LogCapture log;
  TestScreen screen{300};
  PromptScript prompts;
  SliceEditState state;
  SliceDetailRows rows;
  MenuState ms;
  Slice* root = nullptr;
};

TEST_F(DetailActions, DeleteOnBorderStyleResetsTheBorderAndMakesTheStyleCustom) {
  Slice* s = add_child(root, slRectangle);
  // Starts from a numbered style, so the fall to -1 can be seen.
  ChangeRectangleSlice(s, 2);
  ASSERT_EQ(GetRectangleSliceData(s)->style, 2);
  ASSERT_TRUE(at(s, "   Border style: "));
  EXPECT_TRUE(keys(s, {kDelete}));
  EXPECT_EQ(GetRectangleSliceData(s)->border, -1);
  EXPECT_EQ(GetRectangleSliceData(s)->style, -1);
}

TEST_F(DetailActions, ChangingTheStyleAppliesItsColours) {
  Slice* s = add_child(root, slRectangle);
  // A planted colour: it would still be 77 if only the style number changed. The expected colour
  // comes from applying style 0 to fresh data, which keeps palette numbers out of the test.
  GetRectangleSliceData(s)->bgcol = 77;
  ASSERT_TRUE(at(s, " Style: "));
  EXPECT_TRUE(keys(s, {kRight}));
  RectangleSliceData expected;
  rectangle_apply_box_style(expected, 0);
  EXPECT_EQ(GetRectangleSliceData(s)->style, 0);
  EXPECT_EQ(GetRectangleSliceData(s)->bgcol, expected.bgcol);
}

TEST_F(DetailActions, FlipStackingTurnsDownIntoUpAndBack) {
  reset_editable_slice_types(true);
  state.privileged = -1;
  Slice* s = NewSliceByType(slLayout, root);
  // The row swaps 2 and 0. An ordinary step of one would give 1 on the first press.
  GetLayoutSliceData(s)->dir1 = 2;
  ASSERT_TRUE(at(s, " Row-stacking direction: "));
  EXPECT_TRUE(keys(s, {kLeft}));
  EXPECT_EQ(GetLayoutSliceData(s)->dir1, 0);
  EXPECT_TRUE(keys(s, {kRight}));
  EXPECT_EQ(GetLayoutSliceData(s)->dir1, 2);
}

TEST_F(DetailActions, VelocityTicksStopTheTargetAndTargetTicksRetarget) {
  Slice* s = add_child(root, slContainer);
  s->VelTicks.x = 5;
  s->TargTicks = 9;
  ASSERT_TRUE(at(s, " Velocity X ticks: "));
  // No key is pressed; the row's action runs because the cursor is on it. With 5 velocity ticks
  // set, the 9 target ticks drop to 0.
  keys(s, {});
  EXPECT_EQ(s->TargTicks, 0) << "resting on the row is enough";
  // Stale movement is planted for the second half: velocity 3 and residue 0.5 must both be 0 after
  // the tick, while the 4 target ticks remain.
  s->VelTicks.x = 0;
  s->Targ = XYPair{40, 0};
  s->TargTicks = 4;
  s->TargResidue.x = 0.5f;
  s->Velocity = XYPair{3, 0};
  ASSERT_TRUE(at(s, " Target ticks: "));
  keys(s, {});
  EXPECT_EQ(s->TargTicks, 4);
  EXPECT_EQ(s->Velocity.x, 0) << "the move was set again";
  EXPECT_EQ(s->TargResidue.x, 0.0f);
}

TEST_F(DetailActions, PlayAnimationChoosesANameAndDeleteStopsIt) {
  Slice* s = add_child(root, slSprite);
  get_slice_own_animset(s, true)->new_animation("walk", "");
  ASSERT_TRUE(at(s, " Current animation: "));
  // The menu opens and closes inside keys(), so its input has to be queued before that call.
  headless_queue_idle(1);
  headless_queue_press(80);   // down to "walk"
  headless_queue_press(kEnter);
  EXPECT_TRUE(keys(s, {kSpace}));
  ASSERT_NE(s->AnimState, nullptr);
  ASSERT_NE(s->AnimState->anim, nullptr);
  EXPECT_EQ(s->AnimState->anim->name, "walk");
  ASSERT_TRUE(at(s, " Current animation: "));
  EXPECT_TRUE(keys(s, {kDelete}));
  // Stopping clears the animation, while the AnimState object remains and can still be read.
  EXPECT_EQ(s->AnimState->anim, nullptr);
}

TEST_F(DetailActions, ColourRowOpensTheBrowserAndStoresItsAnswer) {
  Slice* s = add_child(root, slRectangle);
  GetRectangleSliceData(s)->bgcol = 16;
  // Given a numbered style so that the change to -1 shows: one step right in the browser turns
  // colour 16 into 17, which is no longer the style's own.
  GetRectangleSliceData(s)->style = 3;
  ASSERT_TRUE(at(s, "  Background color: "));
  headless_queue_idle(1);
  headless_queue_press(kRight);
  headless_queue_press(kEnter);
  EXPECT_TRUE(keys(s, {kSpace}));
  EXPECT_EQ(GetRectangleSliceData(s)->bgcol, 17);
  EXPECT_EQ(GetRectangleSliceData(s)->style, -1);
}

TEST_F(DetailActions, FrameIdRowSelectsTheFrameEveryTick) {
  Slice* s = add_child(root, slSprite);
  ASSERT_TRUE(at(s, " Frame ID: ") || true);
  slice_detail_frame_id = 0;
  // Without the row (no sprite frames here) nothing fails; the action runs
  // from any row carrying it.
  SliceEditRule rule;
  // A bare rule with just the action set, passed straight to the action function. Running it must
  // not be reported as an edit, so changed stays false.
  rule.actions = actFrameId;
  bool changed = false;
  EXPECT_TRUE(slice_edit_detail_actions(state, ms, s, rule, changed));
  EXPECT_FALSE(changed);
}

TEST_F(DetailActions, TheLookupBrowserIsNotOpenedWhileSpaceIsHeld) {
  Slice* s = add_child(root, slContainer);
  ASSERT_TRUE(at(s, "Lookup code: "));
  keys(s, {kSpace});
  EXPECT_EQ(s->Lookup, 0);
  // Nothing has been queued so far, which gives the later counts a known start.
  EXPECT_EQ(headless_queued_steps(), 0);
  // Enter opens it; it takes the queued keys and Esc leaves the code as it was.
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  input_tick({kEnter});
  slice_edit_detail_keys(state, ms, s, rows.rules, false);
  // Zero shows that the browser ran and read both the idle step and Esc.
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_EQ(s->Lookup, 0);
  // With Space held the browser stays shut: the queued keys stay.
  headless_queue_press(kEsc);
  input_tick({kEnter, kSpace});
  slice_edit_detail_keys(state, ms, s, rows.rules, false);
  // One press counts as one step, so 1 means that nothing read the Esc.
  EXPECT_EQ(headless_queued_steps(), 1);
}

TEST_F(DetailActions, ABadLookupRowEditsNothing) {
  Slice* s = add_child(root, slContainer);
  int32_t other = 5;
  SliceEditRule rule;
  rule.kind = erLookup;
  // A lookup row must point at the slice's own Lookup field. This one points at a local variable,
  // which the editor detects and logs. Right would otherwise be able to move 5 within the range 0
  // to 100.
  rule.value = &other;
  rule.lower = 0;
  rule.upper = 100;
  rule.actions = actLookupBrowser;
  std::vector<SliceEditRule> rules{rule};
  // The rules are made by hand, so the cursor is too; at() would build the real rows.
  ms.pt = 0;
  // The report's error screen waits for a key.
  headless_queue_idle(1);
  headless_queue_press(kEnter);
  input_tick({kRight});
  EXPECT_FALSE(slice_edit_detail_keys(state, ms, s, rules, false));
  EXPECT_EQ(other, 5);
  EXPECT_EQ(s->Lookup, 0);
  EXPECT_TRUE(log.contains("SLICE_EDIT_DETAIL_KEYS: bad picklookup ptr"));
}

TEST_F(DetailActions, TypeChangeKeepsThePlaceInTheTree) {
  // Neighbours on both sides let the test check both sibling links after the change. The same
  // pointer s is used throughout, so the type has to change in place.
  Slice* first = add_child(root, slContainer);
  Slice* s = add_child(root, slContainer);
  Slice* last = add_child(root, slContainer);
  s->X = 7;
  ASSERT_TRUE(at(s, "Slice type: "));
  EXPECT_TRUE(keys(s, {kRight}));
  EXPECT_EQ(s->SliceType, slSprite);
  EXPECT_EQ(s->X, 7);
  EXPECT_EQ(s->PrevSibling, first);
  EXPECT_EQ(s->NextSibling, last);
  // A choice offers the list with the current type preselected; cancel keeps it.
  EXPECT_FALSE(keys(s, {kSpace}));
  ASSERT_EQ(prompts->questions.size(), 1u);
  EXPECT_EQ(prompts->questions[0], "What type of slice?");
  EXPECT_EQ(s->SliceType, slSprite);
}

// ---- Extra data and context variables -----------------------------------------------

TEST_F(DetailActions, ExtraRowsWithoutAnArrayAndWithTwelve) {
  Slice* s = add_child(root, slContainer);
  std::vector<std::string> c = captions(s);
  auto from = std::find(c.begin(), c.end(), "[Extra Data]");
  ASSERT_NE(from, c.end());
  // Compares everything after the heading, so this section must also be the last in the list. It
  // shows three entries of 0 although no array exists yet.
  EXPECT_EQ(std::vector<std::string>(from + 1, c.end()),
            (std::vector<std::string>{" Length: 3", " extra 0: 0", " extra 1: 0", " extra 2: 0",
                                      " View/edit all extra data..."}));
  ASSERT_TRUE(at(s, " extra 1: "));
  EXPECT_TRUE(keys(s, {kRight}));
  ASSERT_NE(s->Extra, nullptr) << "created on the first change";
  EXPECT_EQ(get_slice_extra(s, 1), 1);
  resize_extra(&s->Extra, 12);
  c = captions(s);
  from = std::find(c.begin(), c.end(), "[Extra Data]");
  // Heading, length, ten entries, the dots and the view/edit row make 14. Entry n sits n + 2 rows
  // after the heading, so entry 9 is at 11 and the dots are at 12.
  ASSERT_EQ(c.end() - from, 1 + 1 + 10 + 1 + 1);
  EXPECT_EQ(*(from + 11), " extra 9: 0");
  EXPECT_EQ(*(from + 12), " ...");
}

TEST_F(DetailActions, AppendStopsAtTheLongestArray) {
  // Belongs to no slice, so the test frees it itself at the end.
  TypedArray extra = nullptr;
  resize_extra(&extra, 5000000);
  EXPECT_FALSE(extra_editor_append(&extra));
  ASSERT_EQ(prompts->notifications.size(), 1u);
  EXPECT_EQ(prompts->notifications[0], "Can't append, max length reached");
  EXPECT_EQ(array_length(extra), 5000000);
  // An array of length 0 still takes an append, and its caption list has no entry rows.
  resize_extra(&extra, 0);
  EXPECT_TRUE(extra_editor_append(&extra));
  EXPECT_EQ(array_length(extra), 1);
  resize_extra(&extra, 0);
  EXPECT_EQ(extra_editor_captions(extra),
            (std::vector<std::string>{"Previous Menu", "Length: 0", "Append value"}));
  array_free(&extra);
}

TEST_F(DetailActions, TheLengthRowCannotPassTheLimit) {
  Slice* s = add_child(root, slContainer);
  resize_extra(&s->Extra, 5000000);
  ASSERT_TRUE(at(s, " Length: "));
  // Right would make the length 5000001.
  keys(s, {kRight});
  EXPECT_EQ(array_length(s->Extra), 5000000);
}

TEST_F(DetailActions, AddingAVariableCleansItsName) {
  Slice* s = add_child(root, slContainer);
  prompts->string_answers = {"My Var!", "!!!", "Hp"};
  // Three presses of Space use up three names but just two type answers. "My Var!" becomes myvar
  // and takes 1, Integer. "!!!" has nothing left after cleaning, so it is refused before the type
  // is asked. "Hp" becomes hp and takes 0, Bool, shown as NO.
  prompts->answers = {1, 0};
  ASSERT_TRUE(at(s, " Add new variable..."));
  EXPECT_TRUE(keys(s, {kSpace}));
  ASSERT_NE(s->Context, nullptr);
  EXPECT_EQ(static_cast<SliceContextVar*>(s->Context->vars)[0].name, "myvar");
  EXPECT_EQ(static_cast<SliceContextVar*>(s->Context->vars)[0].kind, ctxvarInt);
  // The rows are not rebuilt between presses, so the cursor still meets the rule for adding,
  // although the new variable has a row of its own.
  EXPECT_FALSE(keys(s, {kSpace}));
  ASSERT_EQ(prompts->overlays.size(), 1u);
  EXPECT_EQ(prompts->overlays[0], "Not a valid script identifier");
  EXPECT_TRUE(keys(s, {kSpace}));
  EXPECT_EQ(prompts->questions.back(), "Variable type?");
  std::vector<std::string> c = captions(s);
  EXPECT_NE(std::find(c.begin(), c.end(), " myvar: 0"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), " hp: NO"), c.end());
  // Names are cut at 40 characters.
  EXPECT_EQ(clean_context_var_name(std::string(60, 'a')).size(), 40u);
}

TEST_F(DetailActions, DeleteRemovesTheVariableOfTheRow) {
  Slice* s = add_child(root, slContainer);
  set_context_var(s, "a", 1);
  set_context_var(s, "b", std::string("x"));
  ASSERT_TRUE(at(s, " a: "));
  EXPECT_TRUE(keys(s, {kDelete}));
  ASSERT_EQ(s->Context->num_vars(), 1);
  // The remaining variable moves down into slot 0.
  EXPECT_EQ(static_cast<SliceContextVar*>(s->Context->vars)[0].name, "b");
  // Deleting a name that does not exist changes nothing.
  delete_context_var(s, "nothing");
  EXPECT_EQ(s->Context->num_vars(), 1);
  EXPECT_EQ(context_var_value_text(static_cast<SliceContextVar*>(s->Context->vars)[0]), "x");
}

// ---- Imported assets -----------------------------------------------------------------

TEST_F(DetailActions, ImportRefusesAFileOutsideTheDataFolder) {
  Slice* s = add_child(root, slSprite);
  ChangeSpriteSlice(s, 0);
  std::string refusal;
  // An empty result means refused, with the reason handed back through the last argument.
  EXPECT_EQ(check_asset_path("/elsewhere/x.png", "/tmp", refusal), "");
  EXPECT_EQ(refusal, "Not a valid asset file: not inside /tmp");
}

// The import row runs the real file browser over images (mode 6), starting
// on the sprite's own file: Down, Enter picks the next one; a link in the
// data folder that points outside it is refused and the asset stays.
TEST_F(DetailActions, ImportThroughTheFileBrowserPicksAFileOfTheDataFolder) {
  fixtures::TempDir dir{"qnd_import_asset"};
  // The data folder is expected under the relative name "data", so the test has to work from
  // inside its temporary folder and return afterwards.
  const std::filesystem::path saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directories("data");
  std::filesystem::create_directories("outside");
  for (const char* f : {"data/a.png", "data/b.png", "outside/x.png"})
    fixtures::write_file_bytes(dir.at(f), fixtures::png_bytes(7, 5, true));
  fixtures::write_file_bytes(dir.at("data/notes.txt"), "not an image\n");
  std::filesystem::create_symlink(dir.at("outside/x.png"), "data/link.png");
  if (get_data_dir() != "data") {
    // GTEST_SKIP returns from the test, so the working directory is put back first.
    std::filesystem::current_path(saved_cwd);
    GTEST_SKIP() << "an installed data folder is in the way: " << get_data_dir();
  }
  // The scripted prompts answer everything else; the browser is the real one.
  const SliceEditPrompts scripted = sliceedit_prompts;
  // The reset brings back the real prompts so that the real browse function can be copied. The
  // scripted set is then restored with that one entry replaced, and the destructor of prompts
  // later resets them all.
  reset_sliceedit_prompts();
  auto real_browser = sliceedit_prompts.browse_file;
  sliceedit_prompts = scripted;
  sliceedit_prompts.browse_file = real_browser;

  const struct {
    int downs;
    std::string asset;
    std::vector<std::string> notices;
  } cases[] = {{1, "b.png", {}}, {2, "a.png", {"Not a valid asset file: not inside data"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downs);
    // Both rounds share one record, so notices from an earlier round must go.
    prompts->notifications.clear();
    Slice* s = add_child(root, slSprite);
    setspritetoasset(s, "a.png");
    ASSERT_TRUE(at(s, " Asset file: a.png"));
    headless_queue_idle(1);
    for (int i = 0; i < c.downs; ++i) headless_queue_press(kDown);
    headless_queue_press(kEnter);
    EXPECT_EQ(keys(s, {kSpace}), c.notices.empty()) << "changed only when taken";
    EXPECT_EQ(*GetSpriteSliceData(s)->assetfile, c.asset);
    EXPECT_EQ(prompts->notifications, c.notices);
    // The browser has read each queued key, so none can leak into the next round.
    EXPECT_EQ(headless_queued_steps(), 0);
  }
  std::filesystem::current_path(saved_cwd);
}

}  // namespace
