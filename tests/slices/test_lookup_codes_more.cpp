// Lookup codes beyond their names: names from the editor's own list, which
// slices may carry which special code, the codes the slice editor offers per
// collection, the author's names file as the editor tidies and writes it,
// and the two operations on every slice carrying a code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "fixtures/sprite_lumps.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/sprite_slice.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/owned_tree.h"
#include "support/test_files.h"

namespace {

Slice* coded(int type, Slice* parent, int code) { return NewSliceByType(type, parent, code); }

// ---- Names from the editor's list ------------------------------------------------

TEST(SliceLookupCodename, TheCallersListBeforeTheGamesFile) {
  fixtures::TempDir dir{"qnd_lookup_names"};
  GameInFolder game(dir.path());
  // A name's zero-based line is its code. The first line is empty because code 0 has no name,
  // which puts fromfile at 1, file2 at 2 and file3 at 3.
  fixtures::write_file_bytes(dir.at("slicelookup.txt"), "\nfromfile\nfile2\nfile3\n");
  LogCapture log;
  // Indexed by code like the file. The empty entry at 2 lets the file's name through, and with
  // four entries the list ends at code 3, so code 4 is found neither here nor in the file.
  const std::vector<std::string> names = {"ignored", "door", "", "chest"};
  struct Case {
    int code;
    bool show_unknown;
    const char* name;
  };
  // show_unknown matters only when no name is found: code 4 then gives Lookup4 or an empty string.
  // Code 0 stays empty even with the flag set. Negative codes can have built-in names: -102010 has
  // one, while -5 has none and takes the numbered form.
  const Case cases[] = {
      {1, true, "door"},           // the list wins over the file
      {2, true, "file2"},          // an empty entry falls back to the file
      {3, true, "chest"},
      {4, true, "Lookup4"},        // beyond both
      {4, false, ""},
      {0, true, ""},               // index 0 of the list is never a name
      {-102010, true, "item itemlist"},
      {-5, true, "Lookup-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SliceLookupCodename(c.code, names, c.show_unknown), c.name);
  }
  EXPECT_EQ(SliceLookupCodename(3, {}, true), "file3");
}

// ---- Kind limits -----------------------------------------------------------------

TEST(SpecialCodeKindLimit, ByTypeAlone) {
  LogCapture log;
  OwnedTree tree(NewSlice());
  struct Case {
    int limit;
    int type;
    bool allowed;
  };
  const Case cases[] = {
      {kindlimitNone, slContainer, false}, {kindlimitNone, slText, false},
      {kindlimitAny, slContainer, true},   {kindlimitAny, slMap, true},
      {kindlimitGrid, slGrid, true},       {kindlimitGrid, slLayout, false},
      {kindlimitSelect, slSelect, true},   {kindlimitSelect, slScroll, false},
      {kindlimitSprite, slSprite, true},   {kindlimitSprite, slRectangle, false},
      {kindlimitText, slText, true},       {kindlimitText, slSprite, false},
      {kindlimitGridOrLayout, slGrid, true}, {kindlimitGridOrLayout, slLayout, true},
      {kindlimitGridOrLayout, slPanel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " type " + std::to_string(c.type));
    EXPECT_EQ(special_code_kindlimit_check(c.limit, c.type, tree.root), c.allowed);
  }
  EXPECT_TRUE(log.error_lines().empty());
}

// The check passes when the slice itself or a slice above it, at whatever distance, carries a
// plank code. The type plays a part only for kindlimitPlankSelectable.
TEST(SpecialCodeKindLimit, PlankLimitsLookAtTheSliceAndItsAncestors) {
  LogCapture log;
  OwnedTree tree(NewSlice());
  Slice* holder = coded(slContainer, tree.root, SL_PLANK_HOLDER);
  // Carries no code, so a check that stopped at the direct parent of text_in_plank would miss the
  // holder above it.
  Slice* middle = coded(slContainer, holder, 0);
  Slice* text_in_plank = coded(slText, middle, 0);
  // Button codes mark a plank too, not just SL_PLANK_HOLDER.
  Slice* button = coded(slRectangle, tree.root, SL_ITEM_TRASHBUTTON);
  Slice* outside = coded(slText, tree.root, 0);
  // A plank code below the slice does not count.
  Slice* above_plank = coded(slContainer, tree.root, 0);
  coded(slContainer, above_plank, SL_ITEM_EXITBUTTON);
  struct Case {
    const char* what;
    int limit;
    int type;
    Slice* slice;
    bool allowed;
  };
  // kindlimitPlank asks only for the place in the tree. kindlimitPlankSelectable asks for the type
  // as well: in the same plank a sprite is refused while text and select pass, and text outside
  // planks is refused although its type fits.
  const Case cases[] = {
      {"text two levels below a plank holder", kindlimitPlank, slText, text_in_plank, true},
      {"any type inside a plank", kindlimitPlank, slMap, text_in_plank, true},
      {"the plank itself", kindlimitPlank, slContainer, holder, true},
      {"a button is a plank", kindlimitPlank, slRectangle, button, true},
      {"no plank ancestor", kindlimitPlank, slText, outside, false},
      {"plank only below", kindlimitPlank, slContainer, above_plank, false},
      {"null slice", kindlimitPlank, slText, nullptr, false},
      {"sprite in a plank", kindlimitPlankSelectable, slSprite, text_in_plank, false},
      {"select in a plank", kindlimitPlankSelectable, slSelect, text_in_plank, true},
      {"text in a plank", kindlimitPlankSelectable, slText, text_in_plank, true},
      {"rectangle button", kindlimitPlankSelectable, slRectangle, button, true},
      {"text outside planks", kindlimitPlankSelectable, slText, outside, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(special_code_kindlimit_check(c.limit, c.type, c.slice), c.allowed);
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(SpecialCodeKindLimit, AnUnknownLimitIsABugAndRefused) {
  for (int limit : {8, -2}) {
    LogCapture log;
    OwnedTree tree(NewSlice());
    EXPECT_FALSE(special_code_kindlimit_check(limit, slContainer, tree.root));
    EXPECT_TRUE(log.contains("Unknown slice lookup code kindlimit constant " +
                             std::to_string(limit)));
  }
}

// ---- Codes offered per collection ----------------------------------------------------

std::vector<std::pair<int, int>> codes_and_limits(const std::vector<SpecialLookupCode>& codes) {
  std::vector<std::pair<int, int>> out;
  for (const SpecialLookupCode& c : codes) out.emplace_back(c.code, c.kindlimit);
  return out;
}

TEST(InitSpecialLookupCodes, EachBuiltInKindInItsOrder) {
  struct Case {
    int kind;
    std::vector<std::pair<int, int>> codes;
  };
  // Each pair is a code and its kind limit. A code may belong to several collections: -102008 is
  // offered for items, status and spells, with the same limit 0 each time.
  const Case cases[] = {
      {collectionItemScreen,
       {{-102010, 1}, {-102011, 0}, {-102012, 0}, {-102013, 0}, {-102008, 0}, {-102014, 5}}},
      {collectionStatusScreen,
       {{-102004, 1}, {-102003, 2}, {-102000, 3}, {-102001, 3}, {-102002, 3}, {-102028, 0},
        {-102005, 0}, {-102006, 0}, {-102007, 0}, {-102009, 0}, {-102008, 0}}},
      {collectionSpellScreen,
       {{-102015, 1}, {-102016, 1}, {-102017, 0}, {-102018, 0}, {-102008, 0}, {-102014, 5}}},
      {collectionVirtualKeyboard,
       {{-102019, 0}, {-102020, 6}, {-102023, 2}, {-102024, 6}, {-102021, 5}, {-102022, 5},
        {-102025, 5}, {-102026, 5}}},
      // Kinds without a list of their own, the battle item menu among them.
      {collectionUser, {}},
      {collectionBattleItemScreen, {}},
      {2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The vector starts with a stale entry to show that the call replaces its content. For kinds
    // without a list this is the point of the check: returning early or appending would leave code
    // 1 behind.
    std::vector<SpecialLookupCode> codes = {{1, "left over", 0}};
    init_special_lookup_codes(codes, c.kind);
    EXPECT_EQ(codes_and_limits(codes), c.codes);
  }
}

TEST(InitSpecialLookupCodes, EntriesCarryTheCodesDisplayNames) {
  std::vector<SpecialLookupCode> codes;
  init_special_lookup_codes(codes, collectionItemScreen);
  std::vector<std::string> names;
  for (const SpecialLookupCode& c : codes) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"item itemlist", "item exitbutton",
                                             "item sortbutton", "item trashbutton",
                                             "plank holder", "plank menu selectable"}));
}

TEST(InitSpecialLookupCodes, AFileOpenedByNameChoosesByItsFileName) {
  struct Case {
    const char* file;
    std::vector<std::pair<int, int>> codes;
  };
  // Only the part after the last slash or backslash is compared, so prompt_for_string.slice gives
  // the same two codes with and without its folder. A file that matches no known name, the empty
  // one included, gets an empty list.
  const Case cases[] = {
      {"data/choose_rpg.slice", {{-100, 0}}},
      {"/opt/quendaro/data/thingbrowser.slice",
       {{-200, 7}, {-102008, 0}, {-102014, 5}, {-205, 0}, {-202, 0}, {-204, 0}, {-206, 0},
        {-203, 6}, {-207, 6}, {-208, 6}}},
      {"C:\\quendaro\\data\\prompt_for_string.slice", {{-300, 6}, {-301, 6}}},
      {"prompt_for_string.slice", {{-300, 6}, {-301, 6}}},
      {"data/Thingbrowser.slice", {}},   // names compare exactly
      {"mine.slice", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<SpecialLookupCode> codes = {{1, "left over", 0}};
    init_special_lookup_codes(codes, -1, c.file);
    EXPECT_EQ(codes_and_limits(codes), c.codes);
  }
  // A built-in kind ignores any file name.
  std::vector<SpecialLookupCode> codes;
  init_special_lookup_codes(codes, collectionSpellScreen, "thingbrowser.slice");
  ASSERT_FALSE(codes.empty());
  // The spell list starts with -102015; had the file name decided, the first code would be -200.
  EXPECT_EQ(codes.front().code, SL_SPELL_LISTLIST);
}

// ---- The author's names file -------------------------------------------------------

TEST(LookupNamesFile, TidyLeavesExactlyOneEmptyNameAfterTheLast) {
  using Names = std::vector<std::string>;
  struct Case {
    Names before;
    Names after;
  };
  // An element's index is its code, so tidying may change only the tail: removing the gap in the
  // fourth row would move b from code 3 to code 2. Element 0 is never a name, which is why a list
  // without names still ends up with two elements, 0 and the empty one at 1.
  const Case cases[] = {
      {{"", "a", "b"}, {"", "a", "b", ""}},          // lengthened
      {{"", "a", "", "", ""}, {"", "a", ""}},        // shortened
      {{"", "a", " \t", "  "}, {"", "a", ""}},       // blank names count as empty
      {{"", "a", "", "b", "x"}, {"", "a", "", "b", "x", ""}},   // gaps stay
      {{"", "a", "", " "}, {"", "a", ""}},           // a blank trailing entry is emptied
      {{""}, {"", ""}},                              // no names: elements 0 and 1
      {{"", "", ""}, {"", ""}},
      {{}, {"", ""}},
  };
  for (const Case& c : cases) {
    Names names = c.before;
    tidy_lookup_names(names);
    EXPECT_EQ(names, c.after);
  }
}

TEST(LookupNamesFile, WrittenEscapedOneNameALineAndReadBackTheSame) {
  fixtures::TempDir dir{"qnd_lookup_names"};
  GameInFolder game(dir.path());
  LogCapture log;
  // Holds the two characters that need escaping and ends with the empty name that tidying leaves.
  // That last entry is written as an empty line and must come back on reading, or the list would
  // shrink from five names to four.
  const std::vector<std::string> names = {"", "door", "two\nlines", "back\\slash", ""};
  const std::string path = slice_lookup_names_path();
  EXPECT_EQ(path, dir.at("slicelookup.txt"));
  ASSERT_TRUE(write_lookup_names(names, path));
  really_close_lazy_files();
  // A name with a line break stays on one line; every line ends in a line feed.
  EXPECT_EQ(read_file(path), "\ndoor\ntwo\\nlines\nback\\\\slash\n\n");

  std::vector<std::string> back;
  load_string_list(back, path);
  EXPECT_EQ(back, names);
  EXPECT_EQ(SpecialLookupCodeName(2), "two\nlines");
}

TEST(LookupNamesFile, NoGameMeansNoNamesFile) {
  LogCapture log;
  // workingdir is shared by the whole program, so it has to be put back for later tests. The
  // checks in between are EXPECTs, which carry on after a failure, so the restoring line is still
  // reached.
  const std::string saved = workingdir;
  workingdir.clear();
  EXPECT_EQ(slice_lookup_names_path(), "");
  // Not the current folder's file either.
  EXPECT_EQ(SpecialLookupCodeName(1, true), "Lookup1");
  workingdir = saved;
}

// ---- Acting on every slice with a code ------------------------------------------------

TEST(HideSlicesByLookupCode, EverySliceOfTheSubtreeRootIncluded) {
  LogCapture log;
  OwnedTree tree(NewSlice());
  Slice* sub = coded(slContainer, tree.root, 7);
  Slice* child = coded(slRectangle, sub, 0);
  // Sits below child, which has no code: a slice that does not match must not end the search of
  // its branch.
  Slice* grandchild = coded(slText, child, 7);
  Slice* other_code = coded(slContainer, sub, 8);
  Slice* outside = coded(slContainer, tree.root, 7);   // sibling of sub, not under it
  // Hidden beforehand so that the later call with false can show that it leaves other codes alone;
  // had it started visible, the check after that call could not tell.
  other_code->Visible = 0;

  hide_slices_by_lookup_code(sub, 7, true);
  EXPECT_EQ(sub->Visible, 0);
  EXPECT_EQ(grandchild->Visible, 0);
  EXPECT_EQ(child->Visible, 1);
  EXPECT_EQ(other_code->Visible, 0);   // untouched
  EXPECT_EQ(outside->Visible, 1);

  hide_slices_by_lookup_code(sub, 7, false);
  EXPECT_EQ(sub->Visible, 1);
  EXPECT_EQ(grandchild->Visible, 1);
  EXPECT_EQ(other_code->Visible, 0);
  EXPECT_TRUE(log.error_lines().empty());
}

// A game of ten walkabout records (20 x 20, 8 frames) and six palettes, so
// that sprite slices can really take record 9 and palette 5.
class WalkaboutGame {
 public:
  // Members are initialised in their declared order, so the folder exists before game_ uses it,
  // and gen is copied to saved_gen_ before the body overwrites it.
  WalkaboutGame() : game_(dir_.path()), saved_gen_(gen) {
    std::string walkabouts;
    for (int r = 0; r < 10; ++r)
      walkabouts += fixtures::pt_record_bytes(
          std::vector<fixtures::Pixels>(8, fixtures::pattern_pixels(20, 20, r, 16)), 20, 20);
    fixtures::write_file_bytes(dir_.at("game.pt4"), walkabouts);
    fixtures::write_file_bytes(dir_.at("game.pal"),
                               fixtures::pal_lump_bytes(std::vector<std::vector<uint8_t>>(
                                   6, std::vector<uint8_t>(16, 1))));
    really_close_lazy_files();
    palette16_fill_cache();
    gen.assign(400, 0);
    gen[kWalkaboutCountWord] = 9;   // the last walkabout record
  }
  // The body runs before the members are destroyed, so the caches are emptied while the game's
  // folder still exists, and no later test can be handed this game's sprites or palettes.
  ~WalkaboutGame() {
    sprite_empty_cache();
    palette16_empty_cache();
    gen = saved_gen_;
  }

 private:
  // Despite its name the word holds the highest record number, 9 for the ten records 0 to 9.
  static constexpr size_t kWalkaboutCountWord = 30;
  fixtures::TempDir dir_{"qnd_lookup_sprites"};
  GameInFolder game_;
  std::vector<int32_t> saved_gen_;
};

TEST(SetSpritesByLookupCode, OnlySpriteSlicesWithTheCodeChange) {
  WalkaboutGame game;
  LogCapture log;
  OwnedTree tree(NewSlice());
  SpriteSliceData dat;
  dat.spritetype = 0;   // a hero picture, never loaded here
  dat.record = 3;
  dat.frame = 2;
  dat.flipHoriz = -1;
  Slice* top = NewSpriteSlice(tree.root, dat);
  top->Lookup = SL_STATUS_WALKABOUT;
  // A match below another match, with an uncoded container in between: changing top must not stop
  // the search under it.
  Slice* nested = NewSpriteSlice(coded(slContainer, top, 0), dat);
  nested->Lookup = SL_STATUS_WALKABOUT;
  Slice* other = NewSpriteSlice(tree.root, dat);
  other->Lookup = SL_STATUS_PORTRAIT;
  // Has the code but no sprite data, so the call must check the type of a slice before writing
  // picture settings to it.
  Slice* rect = coded(slRectangle, tree.root, SL_STATUS_WALKABOUT);

  set_sprites_by_lookup_code(tree.root, SL_STATUS_WALKABOUT, 4, 9, 5);
  for (Slice* sl : {top, nested}) {
    const SpriteSliceData* got = GetSpriteSliceData(sl);
    EXPECT_EQ(got->spritetype, 4);
    EXPECT_EQ(got->record, 9);
    EXPECT_EQ(got->pal, 5);
    EXPECT_EQ(got->frame, 2);        // frame and flips stay
    EXPECT_EQ(got->flipHoriz, -1);
  }
  const SpriteSliceData* untouched = GetSpriteSliceData(other);
  EXPECT_EQ(untouched->spritetype, 0);
  EXPECT_EQ(untouched->record, 3);
  EXPECT_EQ(untouched->pal, -1);
  EXPECT_EQ(rect->SliceType, slRectangle);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(LookupCodeOperations, ANullRootIsReportedAndNothingHappens) {
  LogCapture log;
  // Each call has to report under its own name and return before using the null root; the counts
  // below want exactly one report from each.
  hide_slices_by_lookup_code(nullptr, 1, true);
  set_sprites_by_lookup_code(nullptr, 1, 0, 0, -1);
  // Both at level 8: a bug on the error screen.
  EXPECT_EQ(log.count("(BUG) ERROR: HIDE_SLICES_BY_LOOKUP_CODE: null slice ptr"), 1);
  EXPECT_EQ(log.count("(BUG) ERROR: SET_SPRITES_BY_LOOKUP_CODE: null slice ptr"), 1);
}

}  // namespace
