// Saving back, export, the rules of a collection kind, the clipboard, the
// collection picker and the lookup-code browser's rows and names file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "fixtures/lumps.h"
#include "sliceedit/collection_picker.h"
#include "sliceedit/lookup_browser.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/support_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/slice_io.h"
#include "support/game_folder.h"
#include "support/test_files.h"

namespace {

// The tests run the editor's file and clipboard functions on a root with two children, inside a
// temporary folder that is also the open game's folder. Prompts are scripted: a test queues
// answers or file names, calls the function, then reads which questions and notices it raised.
// Whether a file was written is mostly judged by comparing it with the tree in memory, so many
// tests change a position first to make the two differ. The clipboard and the autotest flag are
// global and are cleared after each test.
class EditorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The readers report a corrupt or unwritable file on an error screen,
    // which must not wait for a key here.
    autotest_mode = true;
    root = make_root();
    add_child(root, slRectangle, 1, 2, 3, 4);
    add_child(root, slText);
    state.editor_root = root;
    state.collection_kind = 0;
  }
  // autotest_mode and the clipboard outlive the fixture. Left as they were, they would carry over
  // into the next test.
  void TearDown() override {
    autotest_mode = false;
    DeleteSlice(&root, 0);
    free_slice_clipboard();
  }
  // Writes the tree as it stands now. A later change to root makes it differ from this file until
  // it is saved again.
  std::string saved(const std::string& name) {
    const std::string path = dir.at(name);
    SliceSaveToFile(root, path);
    return path;
  }

  // Members are built in the order they are declared, so the folder exists before game takes its
  // path, and it is removed after game is gone.
  fixtures::TempDir dir{"qnd_sliceedit_files"};
  GameInFolder game{dir.path()};
  TestScreen screen;
  PromptScript prompts;
  SliceEditState state;
  Slice* root = nullptr;
};

TEST_F(EditorFiles, ATreeDiffersFromAMissingCorruptOrChangedFileOnly) {
  const std::string path = saved("same.slice");
  EXPECT_FALSE(slice_tree_differs_from_file(root, path));
  root->FirstChild->X = 99;
  EXPECT_TRUE(slice_tree_differs_from_file(root, path));
  // A file that is missing or cannot be read counts as different, so the editor would offer to
  // save instead of losing the tree.
  EXPECT_TRUE(slice_tree_differs_from_file(root, dir.at("missing.slice")));
  // The escape \x02 ends before "garbage" because g is not a hex digit.
  write_file(dir.at("corrupt.slice"), "RELD\x01\x02garbage");
  EXPECT_TRUE(slice_tree_differs_from_file(root, dir.at("corrupt.slice")));
  EXPECT_TRUE(slice_tree_differs_from_file(root, ""));
}

TEST_F(EditorFiles, LeavingAChangedEngineScreenAsksOnceAndSaves) {
  state.collection_file = saved("screen.slice");
  // At -1 the tree is compared with its file on leaving, and a question follows only if they
  // differ.
  state.unchanged = -1;
  EXPECT_TRUE(slice_editor_save_before_leaving(state, root));
  EXPECT_TRUE(prompts->questions.empty()) << "unchanged: nothing asked";
  root->FirstChild->X = 42;
  // No answer is queued, so the prompt counts as cancelled.
  EXPECT_FALSE(slice_editor_save_before_leaving(state, root)) << "cancel stays in the editor";
  ASSERT_EQ(prompts->questions.size(), 1u);
  const std::string& q = prompts->questions[0];
  EXPECT_EQ(q.rfind("Slice collection modified.\nSave before leaving, overwriting ", 0), 0u) << q;
  // The end of the question is compared apart from the rest because the folder part of the path
  // varies: "screen.slice?" has 13 characters.
  EXPECT_EQ(q.substr(q.size() - 13), "screen.slice?") << q;
  // Answer 0 is the choice that saves, as the comparison below confirms.
  prompts->answers = {0};
  EXPECT_TRUE(slice_editor_save_before_leaving(state, root));
  EXPECT_FALSE(slice_tree_differs_from_file(root, state.collection_file)) << "saved";
}

TEST_F(EditorFiles, AnInstanceOfItsFileIsNeverOfferedForSaving) {
  state.collection_file = saved("screen.slice");
  // With 0 here the changed tree is not held against the file at all, so leaving succeeds without
  // a question.
  state.unchanged = 0;
  root->FirstChild->X = 42;
  EXPECT_TRUE(slice_editor_save_before_leaving(state, root));
  EXPECT_TRUE(prompts->questions.empty());
}

TEST_F(EditorFiles, AFailedSaveIsANoticeAndTheTreeStays) {
  // A folder stands where the file should go: the write must fail.
  state.collection_file = dir.at("taken.slice");
  std::filesystem::create_directories(state.collection_file);
  state.unchanged = -1;
  prompts->answers = {0};
  // Leaving goes ahead even though the write failed, so the notice is the sign the user gets.
  EXPECT_TRUE(slice_editor_save_before_leaving(state, root));
  ASSERT_EQ(prompts->notifications.size(), 1u);
  EXPECT_EQ(prompts->notifications[0].rfind("Could not write ", 0), 0u);
  EXPECT_EQ(root->NumChildren, 2);
  EXPECT_TRUE(std::filesystem::is_directory(state.collection_file));
}

TEST_F(EditorFiles, ExportIntoTheFileFolderAsksBeforeOverwritingAnother) {
  state.collection_file = saved("menu.slice");
  // The name is typed without an extension and export adds ".slice".
  prompts->file_names = {"copy"};
  ASSERT_TRUE(slice_editor_export(state, root));
  EXPECT_EQ(prompts->file_folders[0], dir.path());
  // A finished export makes the new file the editor's current one, and later saves and exports are
  // measured against it.
  EXPECT_EQ(state.collection_file, dir.at("copy.slice"));
  EXPECT_EQ(state.unchanged, -1);
  EXPECT_FALSE(slice_tree_differs_from_file(root, dir.at("copy.slice")));
  // The same path again: no question.
  prompts->file_names = {"copy"};
  EXPECT_TRUE(slice_editor_export(state, root));
  EXPECT_TRUE(prompts->questions.empty());
  // Another existing file: asked, and No writes nothing.
  prompts->file_names = {"menu"};
  // The tree is changed so that a wrongly written menu.slice would show: had it been overwritten,
  // it would match the tree again.
  root->FirstChild->X = 77;
  EXPECT_FALSE(slice_editor_export(state, root));
  EXPECT_EQ(prompts->questions, std::vector<std::string>{"That already exists, overwrite?"});
  EXPECT_TRUE(slice_tree_differs_from_file(root, dir.at("menu.slice")));
  // A refused overwrite also leaves the current file where it was.
  EXPECT_EQ(state.collection_file, dir.at("copy.slice"));
}

// Only a ".." part of the typed name is refused; dots elsewhere and a
// folder below the start folder are names like any other.
TEST_F(EditorFiles, ExportRefusesOnlyNamesWithADotDotPart) {
  state.collection_file = saved("menu.slice");
  // The folder exists before the loop, so that "sub/name" has somewhere to be written.
  std::filesystem::create_directories(dir.at("sub"));
  struct Case {
    std::string name;
    bool written;
  };
  // The name is judged part by part. "v1..2" and "..hidden" merely contain two dots, while
  // "a/../b" has a part that is exactly "..". A backslash separates parts as well, so "sub\..\y"
  // is refused on every platform.
  for (const Case& c : {Case{"v1..2", true}, Case{"..hidden", true}, Case{"sub/name", true},
                        Case{"../x", false}, Case{"a/../b", false}, Case{"..", false},
                        Case{"sub\\..\\y", false}, Case{"sub/..", false}}) {
    SCOPED_TRACE(c.name);
    // Notices pile up across calls, so the list is emptied for the exact comparison below.
    prompts->notifications.clear();
    prompts->file_names = {c.name};
    EXPECT_EQ(slice_editor_export(state, root), c.written);
    EXPECT_EQ(std::filesystem::exists(dir.at(c.name + ".slice")), c.written);
    if (!c.written) {
      EXPECT_EQ(prompts->notifications, std::vector<std::string>{"Not a valid file name: " + c.name});
    }
  }
  // The folder above the temporary one is checked too, since that is where "../x" would have
  // landed.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../x.slice"));
  prompts->file_names = {""};
  EXPECT_FALSE(slice_editor_export(state, root)) << "cancelled";
}

TEST_F(EditorFiles, TenRuleProblemsListSixLinesAndEllipsis) {
  // The set of editable types is kept outside the fixture, so a test that depends on it sets it
  // first.
  reset_editable_slice_types(false);
  for (int i = 0; i < 10; ++i) add_child(root, slContainer)->Protect = 1;
  std::string report;
  int count = 0;
  // Each protected container is one problem and all ten are counted, but the report stops after
  // six lines, each ending in a newline, and closes with "...". The false argument asks for a
  // check without repairs.
  EXPECT_EQ(check_slice_tree_rules(root, {}, report, false, count), 10);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 6);
  EXPECT_EQ(report.substr(report.size() - 4), "\n...");
  EXPECT_NE(report.find(" is protected\n"), std::string::npos);
  EXPECT_EQ(root->LastChild->Protect, 1) << "checking changes nothing";
}

TEST_F(EditorFiles, CleaningRepairsTypesCodesAndProtection) {
  reset_editable_slice_types(false);
  Slice* layout = add_child(root, slLayout);
  layout->Lookup = SL_ITEM_ITEMLIST;
  layout->Protect = 1;
  std::string report;
  int count = 0;
  clean_slice_tree_rules(layout, {}, report, true, count);
  // Three repairs for one slice: its type, its lookup code and its protection. The total is added
  // up through the reference, so a caller sets it to 0 before a new run.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(layout->SliceType, slContainer);
  EXPECT_EQ(layout->Lookup, 0);
  EXPECT_EQ(layout->Protect, 0);
  EXPECT_NE(report.find("is a disallowed slice type"), std::string::npos);
  EXPECT_NE(report.find("has invalid lookup code"), std::string::npos);
  // A code the kind allows, and any positive code, pass.
  Slice* ok = add_child(root, slContainer);
  ok->Lookup = 5;
  count = 0;
  report.clear();
  EXPECT_EQ(check_slice_tree_rules(ok, {{SL_ROOT, "root", 0}}, report, false, count), 0);
}

TEST_F(EditorFiles, PastedSlicesAreCleanedUnlessPrivileged) {
  reset_editable_slice_types(false);
  Slice* special = add_child(root, slRectangle);
  special->Lookup = SL_ITEM_ITEMLIST;
  slice_editor_copy(state, special, root);
  slice_editor_paste(state, nullptr, root);
  // The pasted copy is cleaned, not the clipboard. The privileged paste further down brings the
  // special code back from the same copy.
  EXPECT_EQ(root->LastChild->Lookup, 0);
  ASSERT_EQ(prompts->notifications.size(), 1u);
  EXPECT_EQ(prompts->notifications[0].rfind("Some slices in the clipboard had disallowed data", 0), 0u);
  state.privileged = -1;
  slice_editor_paste(state, nullptr, root);
  EXPECT_EQ(root->LastChild->Lookup, SL_ITEM_ITEMLIST);
  // Still the one notice from the first paste: a privileged paste raises none.
  EXPECT_EQ(prompts->notifications.size(), 1u);
}

TEST_F(EditorFiles, ACopyOfTheRootPastesItsChildrenInOrder) {
  Slice* target = add_child(root, slEllipse);
  // Passing null copies the root's children, which at this point are the rectangle, the text and
  // target itself.
  slice_editor_copy(state, nullptr, root);
  EXPECT_EQ(prompts->overlays.back(), "Copied slice tree");
  slice_editor_paste(state, target, root);
  std::vector<int> types;
  for (Slice* s = root->FirstChild; s; s = s->NextSibling) types.push_back(s->SliceType);
  // The three copies go in before target, so the copied ellipse is fifth and target is last.
  EXPECT_EQ(types, (std::vector<int>{slRectangle, slText, slRectangle, slText, slEllipse, slEllipse}));
  free_slice_clipboard();
  EXPECT_EQ(slice_clipboard, nullptr);
  slice_editor_paste(state, nullptr, root);   // nothing to paste
  EXPECT_EQ(root->NumChildren, 6);
}

TEST_F(EditorFiles, TheCollectionPickerMarksAMissingCollectionBlank) {
  CollectionPickerMenu picker;
  // No file for collection 3 has been written.
  picker.shown_id = 3;
  picker.rebuild();
  ASSERT_EQ(picker.menu.size(), 3u);
  EXPECT_EQ(picker.menu[0], "Cancel");
  EXPECT_EQ(picker.menu[1], "ID: 3 (blank)");
  EXPECT_EQ(picker.menu[2], " Name: ");
  // The name row is there to be read, so the cursor must not be able to rest on it.
  EXPECT_EQ(picker.selectable[2], 0);
  // A collection that exists shows its name.
  Slice* saved_tree = make_root();
  auto* ctx = new SliceCollectionContext;
  ctx->collection_name = "shop";
  saved_tree->Context = ctx;
  SliceSaveToFile(saved_tree, dir.at("slicetree_0_4.reld"));
  // With the tree freed, the name shown below can come only from the file. The 4 in the file's
  // name is the collection's ID.
  DeleteSlice(&saved_tree, 0);
  picker.shown_id = 4;
  picker.rebuild();
  EXPECT_EQ(picker.menu[1], "ID: 4");
  EXPECT_EQ(picker.menu[2], " Name: shop");
  // Cancel on the Cancel row leaves the caller's -1.
  picker.state.pt = 0;
  input_tick({28});
  picker.each_tick();
  EXPECT_EQ(picker.want_close, -1);
  EXPECT_EQ(picker.picked_id, -1);
  // No new tick comes in between, so the same key press now acts on the ID row. want_close has to
  // be put back by hand because Cancel has just set it.
  picker.state.pt = 1;
  picker.want_close = 0;
  picker.each_tick();
  EXPECT_EQ(picker.picked_id, 4);
  EXPECT_EQ(picker.tooltip, "ENTER/CLICK to pick");
}

TEST_F(EditorFiles, LookupBrowserRowsWithAndWithoutASlice) {
  state.lookup_names = {"", "hero", "menu_box"};
  init_special_lookup_codes(state.special_codes, collectionItemScreen);
  Slice* s = add_child(root, slGrid);
  // Reduces the items to their captions, so whole lists can be compared at once.
  auto text = [](const LookupBrowserRows& rows) {
    std::vector<std::string> out;
    for (auto& item : rows.items) out.push_back(item.text);
    return out;
  };
  const auto without = text(lookup_browser_rows(state, nullptr, state.lookup_names, 2));
  // The last argument above is the chosen code, here 2, and the mark \x1a replaces the leading
  // space on its row. The escape ends before "menu_box" because m is not a hex digit; a name
  // beginning with a to f would need a split string. Without a slice there is no "None" row and no
  // special codes.
  EXPECT_EQ(without, (std::vector<std::string>{"Previous Menu...", "User Defined Lookup Codes",
                                               " hero", "\x1amenu_box"}));
  const auto with = text(lookup_browser_rows(state, s, state.lookup_names, 0));
  EXPECT_EQ(with[1], "\x1aNone");
  EXPECT_EQ(with[2], "Special Lookup Codes");
  // At -1 the browser adds a section with the special codes of every kind.
  state.collection_kind = -1;
  const auto all = lookup_browser_rows(state, s, state.lookup_names, 0);
  bool found_all = false;
  for (auto& item : all.items) found_all |= item.text == "All Special Lookup Codes";
  EXPECT_TRUE(found_all);
}

TEST_F(EditorFiles, NamesAreTidiedAndSavedEscapedThroughATempFile) {
  std::vector<std::string> names = {"junk", "one", "two\nlines", "  ", "", ""};
  ASSERT_TRUE(lookup_browser_save_names(names));
  // Entry 0 is not a name and is blanked. Entries of spaces count as empty, and the empty ones at
  // the end shrink to one, so six entries become four.
  EXPECT_EQ(names, (std::vector<std::string>{"", "one", "two\nlines", ""}));
  // The line break inside a name is written as a backslash and n. Each entry thus keeps one line,
  // and the line number keeps matching the code.
  EXPECT_EQ(read_file(dir.at("slicelookup.txt")), "\none\ntwo\\nlines\n\n");
  EXPECT_FALSE(std::filesystem::exists(dir.at("slicelookup.txt.tmp")));
}

TEST_F(EditorFiles, RenamingAUserCodeSavesTheNamesOutsideATestPlay) {
  std::vector<std::string> names = {"", "hero"};
  int32_t code = 1, typing = 0;
  double typed_at = 0;
  // The second argument is typed text, which goes onto the end of the name that code 1 stands for.
  input_tick({}, "x");
  EXPECT_TRUE(lookup_code_grabber(code, names, typing, typed_at, 0, 100));
  input_tick({});
  EXPECT_EQ(names[1], "herox");
  EXPECT_EQ(typing, -1);
  // The saved list has the blank entry 0, the new name and one empty entry at the end, in the
  // tidied form of the test above.
  EXPECT_EQ(read_file(dir.at("slicelookup.txt")), "\nherox\n\n");
}

}  // namespace
