// Slice collections: a game's own collections by id from its working folder,
// the built-in screens' trees from the program's data folder or the files
// built into the program, what each built-in tree holds for its screen, and
// the failures (no file, a corrupt file, a part that does not load, an
// unknown kind).
#include "slices/slice_collections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/os.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/slice_io.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "storage/embed.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/owned_tree.h"
#include "support/test_files.h"

namespace {

using fixtures::slice_node;

// Null for a null slice and also for one whose Context is of another kind or missing, since
// dynamic_cast passes null through. One ASSERT_NE on the result therefore covers all of these
// before a test reads the context.
SliceCollectionContext* collection_context(Slice* sl) {
  return sl ? dynamic_cast<SliceCollectionContext*>(sl->Context) : nullptr;
}

// The order of the members matters: game takes its path from dir, so dir has to be built first.
// Destruction runs the other way round, so the log and the game are gone before the folder object
// is.
class SliceCollectionTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return dir.at(name); }
  // Writes one document into the game's folder and then closes the lazily held files, so that a
  // load that follows starts from what is now on disk. A failed ASSERT_TRUE leaves only this
  // helper: the failure is recorded, but the calling test runs on.
  void write_collection(const std::string& name, const fixtures::DocNode& top) {
    ASSERT_TRUE(fixtures::write_slice_file(at(name), top));
    really_close_lazy_files();
  }

  fixtures::TempDir dir{"qnd_collections"};
  GameInFolder game{dir.path()};
  LogCapture log;
};

TEST(SliceCollectionKinds, NamesOfTheBuiltInKinds) {
  // Numbers without a built-in screen give an empty string, not null. That goes for 0, for a gap
  // such as 2 and for a negative number. The numbers are spelled out here, not taken from the
  // constants, so renumbering a kind shows up as a failure.
  const struct {
    int kind;
    const char* name;
  } cases[] = {{0, ""},
               {1, "item_screen"},
               {2, ""},
               {3, "status_screen"},
               {5, "spell_screen"},
               {21, "virtual_keyboard_screen"},
               {40, "battle_item_screen"},
               {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(slice_collection_kind_name(c.kind), c.name) << c.kind;
}

// ---- The game's own collections ------------------------------------------------------

TEST_F(SliceCollectionTest, AGameCollectionIsReadByIdFromTheWorkingFolder) {
  // The file name is slicetree_0_ and then the id, so this is collection 7. Collection 8 beside it
  // differs in type and width: had the id been ignored and that file read, the checks for a
  // Rectangle 40 wide would fail.
  write_collection("slicetree_0_7.reld",
                   slice_node({{"type", "Rectangle"}, {"w", 40}, {"vis", -1},
                               {"collection_name", "hud"}},
                              {slice_node({{"type", "Text"}, {"lookup", 3}, {"s", "hi"}})}));
  write_collection("slicetree_0_8.reld", slice_node({{"type", "Container"}, {"w", 8}}));

  OwnedTree tree(LoadSliceCollection(collectionUser, 7));
  ASSERT_NE(tree.root, nullptr);
  // The loaded tree stands on its own, attached to nothing.
  EXPECT_EQ(tree.root->Parent, nullptr);
  EXPECT_EQ(tree.root->SliceType, slRectangle);
  EXPECT_EQ(tree.root->Width, 40);
  ASSERT_NE(LookupSlice(3, tree.root, slText), nullptr);
  SliceCollectionContext* context = collection_context(tree.root);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->collection_id, 7);
  EXPECT_EQ(context->collection_name, "hud");
  // The description is "Collection" followed by the id and the name, each only if there is one. Id
  // 7 with the name hud gives all three parts.
  EXPECT_EQ(context->description(), "Collection 7 hud");
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceCollectionTest, ATopNodeWithoutANameKeepsNoneAndSavesNone) {
  // Id 0 is an ordinary collection id, so it still appears in the description below. Only the
  // missing name is left out, with no blank after the number.
  write_collection("slicetree_0_0.reld", slice_node({{"type", "Container"}, {"w", 8}}));
  OwnedTree tree(LoadSliceCollection(collectionUser, 0));
  ASSERT_NE(tree.root, nullptr);
  ASSERT_NE(collection_context(tree.root), nullptr);
  EXPECT_EQ(collection_context(tree.root)->collection_name, "");
  EXPECT_EQ(collection_context(tree.root)->description(), "Collection 0");

  // Saving writes into a node, so an empty one is made the root of a new document in memory. The
  // check is for no collection_name child at all, which is stricter than a child holding an empty
  // string.
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* node = Reload::createnode(doc, "");
  Reload::setrootnode(doc, node);
  SliceSaveToNode(tree.root, node);
  EXPECT_EQ(Reload::GetChildByName(node, "collection_name"), nullptr);
  Reload::FreeDocument(doc);
}

TEST_F(SliceCollectionTest, AMissingGameCollectionIsNullWithoutAMessage) {
  // The folder holds a collection, only not the one asked for, so it is the id that fails to
  // match.
  write_collection("slicetree_0_7.reld", slice_node({{"type", "Container"}}));
  EXPECT_EQ(LoadSliceCollection(collectionUser, 6), nullptr);
  // The third argument decides what becomes of a file that does not load. With no file there is
  // nothing to keep, so the answer is null with the argument left out and with false, and neither
  // call logs an error.
  EXPECT_EQ(LoadSliceCollection(collectionUser, 6, false), nullptr);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(SliceCollectionsWithoutAGame, NoWorkingFolderMeansNoGameCollection) {
  // A file of that name in the current folder is not the game's.
  fixtures::TempDir cwd{"qnd_collections_cwd"};
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end, before the temporary folder object is destroyed. After the switch only EXPECT checks are
  // used, so a failed one still reaches the line that restores it.
  const std::string saved_cwd = os_get_cwd();
  ASSERT_TRUE(fixtures::write_slice_file(cwd.at("slicetree_0_1.reld"),
                                         slice_node({{"type", "Container"}})));
  std::filesystem::current_path(cwd.path());
  LogCapture log;
  EXPECT_EQ(LoadSliceCollection(collectionUser, 1), nullptr);
  EXPECT_TRUE(log.error_lines().empty());
  really_close_lazy_files();
  std::filesystem::current_path(saved_cwd);
}

TEST_F(SliceCollectionTest, ACorruptFileIsKeptAsAnEmptyTreeOnlyWhenAsked) {
  // The file exists and begins with RELD, but what follows is plain text. This is the difference
  // from a missing file, which gives null. The bytes are written directly, not through
  // write_collection, so the lazy files have to be closed here as well.
  fixtures::write_file_bytes(at("slicetree_0_3.reld"), "RELD this is not a document");
  really_close_lazy_files();

  // With true the caller gets a usable root, a Container without children, in place of null.
  OwnedTree kept(LoadSliceCollection(collectionUser, 3, true));
  ASSERT_NE(kept.root, nullptr);
  EXPECT_EQ(kept.root->Parent, nullptr);
  EXPECT_EQ(kept.root->SliceType, slContainer);
  EXPECT_EQ(kept.root->NumChildren, 0);

  EXPECT_EQ(LoadSliceCollection(collectionUser, 3, false), nullptr);
}

TEST_F(SliceCollectionTest, APartlyLoadedTreeIsKeptAsFarAsItWasRead) {
  write_collection("slicetree_0_4.reld",
                   slice_node({{"type", "Container"}},
                              {slice_node({{"type", "Rectangle"}, {"lookup", 1}}),
                               slice_node({{"type", "Gadget"}, {"lookup", 2}}),
                               slice_node({{"type", "Text"}, {"lookup", 3}})}));
  OwnedTree kept(LoadSliceCollection(collectionUser, 4, true));
  ASSERT_NE(kept.root, nullptr);
  // The child of unknown type is not dropped and does not end the reading: it keeps its place and
  // its lookup code 2, and the Text after it is loaded too. That makes three children, not one or
  // two.
  EXPECT_EQ(kept.root->NumChildren, 3);
  EXPECT_NE(LookupSlice(1, kept.root, slRectangle), nullptr);
  EXPECT_NE(LookupSlice(2, kept.root, slContainer), nullptr);   // the bad one as a Container
  EXPECT_NE(LookupSlice(3, kept.root, slText), nullptr);
  EXPECT_TRUE(log.contains("Could not load slice: unknown type Gadget"));

  // Without keep on error the whole tree goes (the sanitizer sees any leak).
  EXPECT_EQ(LoadSliceCollection(collectionUser, 4, false), nullptr);
}

// ---- Built-in kinds --------------------------------------------------------------------

TEST_F(SliceCollectionTest, ABuiltInKindIgnoresTheIdAndTheGamesFiles) {
  // A game cannot replace a built-in screen's tree, whatever id is asked for.
  for (const char* name : {"slicetree_1_7.reld", "slicetree_1_0.reld", "slicetree_0_7.reld"})
    write_collection(name, slice_node({{"type", "Container"}, {"lookup", 99}}));

  // Each of the three files carries lookup code 99, so finding 99 in the tree would show that one
  // of them had been read. Id 7 is asked for because two of the names end in it.
  OwnedTree tree(LoadSliceCollection(collectionItemScreen, 7));
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(LookupSlice(99, tree.root), nullptr);
  EXPECT_NE(LookupSlice(SL_ITEM_ITEMLIST, tree.root, slGrid), nullptr);
  ASSERT_NE(collection_context(tree.root), nullptr);
  // A built-in tree has id -1 even though 7 was passed in, and a negative id is left out of the
  // description.
  EXPECT_EQ(collection_context(tree.root)->collection_id, -1);
  EXPECT_EQ(collection_context(tree.root)->description(), "Collection");
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(SliceCollectionTest, TheProgramsDataFolderComesBeforeTheBuiltInFile) {
  // app_dir is global and outlives this test, so its value is kept to be put back below.
  const std::string saved_app_dir = app_dir;
  std::filesystem::create_directories(at("data/sourceslices"));
  // The file for a built-in kind is named default_, the kind's name, then .slice, with no id in
  // it. Lookup code 5 marks this copy, so the test can tell it from the built-in one.
  write_collection("data/sourceslices/default_status_screen.slice",
                   slice_node({{"type", "Container"}, {"lookup", 5}, {"collection_name", "mine"}}));
  app_dir = dir.path() + "/";
  {
    OwnedTree tree(LoadSliceCollection(collectionStatusScreen));
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.root->Lookup, 5);
    // The id is -1 here too, so the name follows the word directly.
    EXPECT_EQ(collection_context(tree.root)->description(), "Collection mine");
    // Other kinds still come from the program.
    OwnedTree item(LoadSliceCollection(collectionItemScreen));
    EXPECT_NE(LookupSlice(SL_ITEM_ITEMLIST, item.root), nullptr);
  }
  app_dir = saved_app_dir;
  really_close_lazy_files();
}

TEST_F(SliceCollectionTest, AnUnknownKindIsABugAndNull) {
  for (int kind : {2, 4, 41, -1}) {
    // A capture for each round, so a message logged for an earlier kind cannot satisfy the check
    // for a later one.
    LogCapture own_log;
    EXPECT_EQ(LoadSliceCollection(kind, 0), nullptr) << kind;
    EXPECT_TRUE(own_log.contains("Unknown slice collection kind " + std::to_string(kind)))
        << kind;
  }
}

// ---- What the built-in trees hold --------------------------------------------------------

struct Needed {
  int code;
  int type;   // -1: any
};

// Every slice its screen looks up by code, with the type it needs.
void expect_codes(Slice* root, const std::vector<Needed>& needed) {
  // A type of -1 goes straight to LookupSlice and matches any type. EXPECT lets the loop carry on,
  // so one run reports every code that is missing or of the wrong type.
  for (const Needed& n : needed)
    EXPECT_NE(LookupSlice(n.code, root, n.type), nullptr)
        << SpecialLookupCodeName(n.code) << " of type " << n.type;
}

// The list's template: a plank holder to clone one row from.
void expect_plank_template(Slice* list) {
  // Callers may hand over the result of a lookup unchecked, as the spell screen test does; a list
  // that was not found fails here.
  ASSERT_NE(list, nullptr);
  Slice* templ = LookupSlice(SL_PLANK_HOLDER, list);
  ASSERT_NE(templ, nullptr) << SpecialLookupCodeName(list->Lookup);
  // Finding the holder somewhere below the list is not enough: it has to be a direct child, and
  // flagged as a template.
  EXPECT_EQ(templ->Parent, list);
  EXPECT_EQ(templ->Template, 1);
}

std::vector<std::string> texts_under(Slice* root) {
  std::vector<std::string> out;
  // The walk begins with root itself, so a text slice passed as root is counted too. A null root
  // gives an empty list.
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root))
    if (sl->SliceType == slText) out.push_back(GetTextSliceData(sl)->s);
  return out;
}

// The whole string has to match, not a part of it: a slice holding "${ITEM} x" would not count as
// "${ITEM}".
bool holds_text(Slice* root, const std::string& text) {
  for (const std::string& s : texts_under(root))
    if (s == text) return true;
  return false;
}

TEST_F(SliceCollectionTest, TheItemScreenTree) {
  OwnedTree tree(LoadSliceCollection(collectionItemScreen));
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->Width, 530);
  EXPECT_EQ(tree.root->Height, 268);
  EXPECT_EQ(tree.root->Fill, 1);
  expect_codes(tree.root, {{SL_ITEM_ITEMLIST, slGrid},
                           {SL_ITEM_EXITBUTTON, -1},
                           {SL_ITEM_SORTBUTTON, -1},
                           {SL_ITEM_TRASHBUTTON, -1},
                           {SL_ITEM_DESCRIPTION_BOX, slRectangle}});
  Slice* list = LookupSlice(SL_ITEM_ITEMLIST, tree.root);
  expect_plank_template(list);
  Slice* templ = LookupSlice(SL_PLANK_HOLDER, list);
  // The tree holds the placeholders as they are written, unexpanded, and so the tests compare
  // against the raw "${...}" text.
  EXPECT_TRUE(holds_text(templ, "${ITEM}"));
  EXPECT_TRUE(holds_text(templ, "${NUM}"));
  // Each label is searched for under its own button and not from the root, so two swapped labels
  // would fail.
  const struct {
    int code;
    const char* text;
  } buttons[] = {{SL_ITEM_EXITBUTTON, "${EXIT}"},
                 {SL_ITEM_SORTBUTTON, "${SORT}"},
                 {SL_ITEM_TRASHBUTTON, "${TRASH}"}};
  for (const auto& b : buttons) {
    Slice* button = LookupSlice(b.code, tree.root);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(holds_text(button, b.text)) << b.text;
    // Restyled with the plank's state like an item plank.
    EXPECT_NE(LookupSlice(SL_PLANK_MENU_SELECTABLE, button, slRectangle), nullptr);
  }
  EXPECT_TRUE(holds_text(LookupSlice(SL_ITEM_DESCRIPTION_BOX, tree.root), "${DESC}"));
}

TEST_F(SliceCollectionTest, TheBattleItemMenuTree) {
  OwnedTree tree(LoadSliceCollection(collectionBattleItemScreen));
  ASSERT_NE(tree.root, nullptr);
  // The battle menu is a tree of its own but marks its list with the same code as the item screen.
  Slice* list = LookupSlice(SL_ITEM_ITEMLIST, tree.root, slGrid);
  expect_plank_template(list);
  EXPECT_TRUE(holds_text(LookupSlice(SL_PLANK_HOLDER, list), "${ITEM}"));
}

TEST_F(SliceCollectionTest, TheStatusScreenTree) {
  OwnedTree tree(LoadSliceCollection(collectionStatusScreen));
  ASSERT_NE(tree.root, nullptr);
  // The portrait, walkabout and battle slices have to be sprites, as their sprite data is read
  // further down. For the HIDE_IF codes any type will do.
  expect_codes(tree.root, {{SL_STATUS_PAGE_SELECT, slSelect},
                           {SL_STATUS_STATLIST, slGrid},
                           {SL_STATUS_PORTRAIT, slSprite},
                           {SL_STATUS_WALKABOUT, slSprite},
                           {SL_STATUS_BATTLESPRITE, slSprite},
                           {SL_STATUS_HIDE_IF_NO_HP, -1},
                           {SL_STATUS_HIDE_IF_NO_MP, -1},
                           {SL_STATUS_HIDE_IF_NO_LMP, -1},
                           {SL_STATUS_HIDE_IF_MAX_LEV, -1},
                           {SL_STATUS_HIDE_IF_NO_PORTRAIT, -1}});
  Slice* stats = LookupSlice(SL_STATUS_STATLIST, tree.root);
  expect_plank_template(stats);
  EXPECT_TRUE(holds_text(stats, "${LABEL}"));
  // The sprites are of the kinds the screen gives them.
  const struct {
    int code;
    int spritetype;
  } sprites[] = {{SL_STATUS_PORTRAIT, 8}, {SL_STATUS_WALKABOUT, 4}, {SL_STATUS_BATTLESPRITE, 0}};
  for (const auto& s : sprites)
    EXPECT_EQ(GetSpriteSliceData(LookupSlice(s.code, tree.root))->spritetype, s.spritetype);
  // A lower bound, so pages can be added without changing this test.
  EXPECT_GE(LookupSlice(SL_STATUS_PAGE_SELECT, tree.root)->NumChildren, 2);
}

TEST_F(SliceCollectionTest, TheSpellScreenTree) {
  OwnedTree tree(LoadSliceCollection(collectionSpellScreen));
  ASSERT_NE(tree.root, nullptr);
  expect_codes(tree.root, {{SL_SPELL_LISTLIST, slGrid},
                           {SL_SPELL_SPELLLIST, slGrid},
                           {SL_SPELL_HIDE_IF_NO_LIST, -1},
                           {SL_SPELL_CANCELBUTTON, -1}});
  expect_plank_template(LookupSlice(SL_SPELL_LISTLIST, tree.root));
  expect_plank_template(LookupSlice(SL_SPELL_SPELLLIST, tree.root));
}

TEST_F(SliceCollectionTest, TheTouchKeyboardTree) {
  OwnedTree tree(LoadSliceCollection(collectionVirtualKeyboard));
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->Width, 320);
  EXPECT_EQ(tree.root->Height, 200);
  expect_codes(tree.root, {{SL_VIRTUAL_KEYBOARD_ENTRYTEXT, slText},
                           {SL_VIRTUAL_KEYBOARD_SELECT, slSelect},
                           {SL_VIRTUAL_KEYBOARD_SHIFT, -1},
                           {SL_VIRTUAL_KEYBOARD_SYMBOLS, -1},
                           {SL_VIRTUAL_KEYBOARD_DEL, -1},
                           {SL_VIRTUAL_KEYBOARD_ENTER, -1}});
  EXPECT_TRUE(holds_text(tree.root, "${PROMPT}"));

  // Pages 0 normal, 1 Shift, 2 Symbols, with 29, 29 and 31 keys; each key's
  // text child holds its character.
  Slice* pages = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, tree.root);
  // An ASSERT, because the loop below takes children 0 to 2 by index.
  ASSERT_EQ(pages->NumChildren, 3);
  const struct {
    int keys;
    // A sample of the page's characters, not the full set: 7 of the 29 on page 0. The blank at the
    // end stands for a key as well, and on the last page the escaped backslash is a single
    // character.
    std::string some;
  } expected[] = {{29, "qazm/. "}, {29, "QAZM/. "}, {31, "1@*,_\\. "}};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    Slice* page = SliceChildByIndex(pages, p);
    std::string chars;
    int keys = 0;
    // Each search passes in the key found last and goes on from there; null starts at the
    // beginning of the page. The loop ends when no further key turns up, so the count covers keys
    // at any depth.
    for (Slice* key = nullptr; (key = LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTON, page, -1, key));) {
      ++keys;
      Slice* label = LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, key, slText);
      ASSERT_NE(label, nullptr);
      // One byte for each label, so chars gains exactly one character for every key counted.
      ASSERT_EQ(GetTextSliceData(label)->s.size(), 1u);
      chars += GetTextSliceData(label)->s;
    }
    EXPECT_EQ(keys, expected[p].keys);
    // Only presence is checked, so the keys may be arranged in any order.
    for (char c : expected[p].some)
      EXPECT_NE(chars.find(c), std::string::npos) << "'" << c << "'";
  }
}

// ---- The built-in files are our generator's output ---------------------------------------

TEST(BuiltInCollectionFiles, AreWhatTheGeneratorWritesNow) {
  fixtures::TempDir dir{"qnd_default_collections"};
  // The generator writes into out below the temporary folder, so the files in the source tree are
  // left alone.
  const CommandRun r = run_enginetool(dir.path(), "default-collections out");
  ASSERT_TRUE(r.started) << "ENGINETOOL is not set";
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The kinds are listed by hand: a new built-in screen is compared only once it is added here.
  for (int kind : {collectionItemScreen, collectionStatusScreen, collectionSpellScreen,
                   collectionVirtualKeyboard, collectionBattleItemScreen}) {
    // The same name serves for both sides. The status screen, for example, gives
    // default_status_screen.slice, looked up under sourceslices/ in the program and under out/ in
    // the temporary folder.
    const std::string name = "default_" + slice_collection_kind_name(kind) + ".slice";
    SCOPED_TRACE(name);
    const EmbeddedFile* built_in = embedded_file_lookup("sourceslices/" + name);
    ASSERT_NE(built_in, nullptr);
    const std::string generated = read_file(dir.at("out/" + name));
    // Stops at an output that is empty, before the comparison. That one covers the full stored
    // length, so zero bytes inside the file count as well.
    ASSERT_FALSE(generated.empty());
    // A mismatch means the generator changed: run it again into
    // src/storage/embedded/sourceslices (see tests/tools/enginetool/collections_cmds.cpp).
    EXPECT_EQ(generated, std::string(reinterpret_cast<const char*>(built_in->data),
                                     built_in->length));
  }
}

}  // namespace
