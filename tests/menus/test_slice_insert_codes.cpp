// Insert codes in the Text slices of engine screens: the tree walk keeps
// each text's placeholders, skips plank holders, and the screens' handlers
// answer their own codes and leave the rest as written.
#include <gtest/gtest.h>

#include <string>

#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "gamedata/global_strings.h"
#include "menus/slice_insert_codes.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/gamedata_state_hooks.h"
#include "support/log_capture.h"

namespace {

// With a null parent the slice belongs to no tree, and the caller has to delete it.
Slice* add_text(Slice* parent, const std::string& s) {
  TextSliceData dat;
  dat.s = s;
  return NewTextSlice(parent, dat);
}
std::string text_of(Slice* t) { return GetTextSliceData(t)->s; }

// Answers "WORD" with "word" and "LOOP" with a placeholder of its own.
void lower_word(const std::string& code, std::string& replacement, void*, void*, void*) {
  // The comparison is case-sensitive and an unmatched code leaves replacement untouched, which is
  // why "${word}" stays as written in the tests below.
  if (code == "WORD") replacement = "word";
  if (code == "LOOP") replacement = "${WORD}";
}

// Every slice a test hangs under root goes with it in TearDown, so only slices made outside that
// tree need their own DeleteSlice.
class InsertCodes : public ::testing::Test {
 protected:
  void TearDown() override { DeleteSlice(&root, 0); }
  Slice* root = NewSlice(nullptr);
};

TEST_F(InsertCodes, TheWalkKeepsPlaceholdersAndSkipsPlankHolders) {
  Slice* a = add_text(root, "a ${WORD} b ${WORD}");
  Slice* box = NewSlice(root);
  Slice* nested = add_text(box, "${word} ${LOOP}");
  Slice* holder = NewSlice(root);
  // The lookup code alone marks this container as a plank holder. Its child holds the same
  // placeholder that is expanded elsewhere, so an unchanged text shows that the walk did not go
  // in.
  holder->Lookup = SL_PLANK_HOLDER;
  Slice* in_plank = add_text(holder, "${WORD}");
  Slice* plain = add_text(root, "no codes");
  // An empty text has no expectation of its own; the walk just has to get past it.
  add_text(root, "");
  // The second pass shows that expansion starts from the stored original. Working from the
  // displayed text, it would find the "${WORD}" that LOOP left behind and turn it into "word".
  for (int pass = 0; pass < 2; ++pass) {
    expand_slice_text_insert_codes(root, lower_word);
    EXPECT_EQ(text_of(a), "a word b word") << pass;
    EXPECT_EQ(text_of(nested), "${word} ${WORD}") << "a replacement is not scanned again";
    EXPECT_EQ(text_of(in_plank), "${WORD}") << "planks are left to their own expansion";
    EXPECT_EQ(text_of(plain), "no codes");
  }
  // The displayed text has changed by now, while s_orig still holds the placeholders for the next
  // expansion.
  EXPECT_EQ(GetTextSliceData(a)->s_orig, "a ${WORD} b ${WORD}");
  // The root itself is not expanded.
  Slice* text_root = add_text(nullptr, "${WORD}");
  expand_slice_text_insert_codes(text_root, lower_word);
  EXPECT_EQ(text_of(text_root), "${WORD}");
  // This slice was made without a parent, so the fixture's TearDown does not reach it.
  DeleteSlice(&text_root, 0);
}

// A closing brace counts only from the second character of the name on. In "${W}${WORD}" the brace
// after W is therefore passed over, the name becomes "W}${WORD", the handler does not know it, and
// the whole text stays.
TEST(InsertCodeScan, EdgesOfTheScan) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"${WORD}", "word"},
      {"x${W}y", "x${W}y"},                 // one character: no "}" far enough
      {"${W}${WORD}", "${W}${WORD}"},       // the name runs to the next far "}"
      {"${WORD", "${WORD"},                 // no closing brace ends the scan
      {"${WORD}${WORD", "word${WORD"},
      {"${OTHER}", "${OTHER}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand_insert_codes(c.text, lower_word, nullptr, nullptr, nullptr), c.expected)
        << c.text;
}

TEST(InsertCodeScan, NullSliceIsReported) {
  // The capture has to exist before the call so that it sees the message.
  LogCapture log;
  expand_slice_text_insert_codes(nullptr);
  EXPECT_TRUE(log.contains("EXPAND_SLICE_TEXT_INSERT_CODES: null slice ptr"));
}

TEST(InsertCodeScan, PromptCodeInAnyCase) {
  const std::string prompt = "Your name?";
  std::string r = "${PROMPT}";
  // The handler is called directly here, with r preset to the full placeholder as the value to
  // keep when the code is not answered. The prompt travels as an untyped pointer, hence the cast.
  expand_prompt_insert_codes("prompt", r, const_cast<std::string*>(&prompt), nullptr, nullptr);
  EXPECT_EQ(r, prompt);
  r = "${OTHER}";
  expand_prompt_insert_codes("OTHER", r, const_cast<std::string*>(&prompt), nullptr, nullptr);
  EXPECT_EQ(r, "${OTHER}");
}

class StatusCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hero slot 0 and the gold are globals shared with other tests, so both are saved before
    // anything is changed.
    saved_hero = gam.hero[0];
    saved_gold = gold;
    game = std::make_unique<GameInFolder>(dir.path());
    // The expected labels, such as "Level" and "Def", are the defaults, so no custom global
    // strings may remain.
    clear_global_strings();
    HeroState& h = gam.hero[0];
    h = HeroState{};
    h.id = 0;
    h.name = "Alma";
    h.lev = 7;
    // More experience than needed makes the difference negative: 100 - 120 gives the "-20"
    // expected of EXPNEED, with no clamping to 0.
    h.exp_cur = 120;
    h.exp_next = 100;
    // Each number tells its set and its stat: 25 can only be the current value of stat 5, and 41
    // the maximum of stat 11.
    for (int s = 0; s < kHeroStats; ++s) {
      h.base[size_t(s)] = 10 + s;
      h.cur[size_t(s)] = 20 + s;
      h.max[size_t(s)] = 30 + s;
    }
    // LMP codes count from 1, so LMP1 reads the first entry and LMP8 the last; 0 and 9 fall
    // outside and stay unexpanded.
    h.levelmp = {1, 2, 3, 4, 5, 6, 7, 8};
    gold = 25;
    // Hero 0 hides stat 2 (ATK) from the displays.
    Reload::Doc* doc = fixtures::new_document("heroes");
    Reload::Node* hero = fixtures::append_hero_node(Reload::DocumentRoot(doc), 0,
                                                     fixtures::sample_hero(0));
    Reload::Node* options = Reload::GetChildByName(hero, "stat_options");
    // A stat_options node that the sample hero already has is reused, so the hero does not end up
    // with two.
    if (!options) options = Reload::appendchildnode(hero, "stat_options");
    // The inner call returns the new "stat" node with the value 2, and "hide" becomes its child.
    Reload::appendchildnode(Reload::appendchildnode(options, "stat", int64_t{2}), "hide");
    ASSERT_TRUE(Reload::SerializeBin(dir.at("heroes.reld"), doc));
    Reload::FreeDocument(doc);
  }
  void TearDown() override {
    gam.hero[0] = saved_hero;
    gold = saved_gold;
    game.reset();
  }
  std::string expand(const std::string& text, int32_t slot = 0) {
    // The handler gets the slot through a pointer to this function's own copy, which lives until
    // the expansion returns.
    return expand_insert_codes(text, expand_status_screen_insert_codes, &slot, nullptr, nullptr);
  }
  fixtures::TempDir dir{"qnd_status_codes"};
  std::unique_ptr<GameInFolder> game;
  HeroState saved_hero;
  int32_t saved_gold = 0;
};

TEST_F(StatusCodes, HeroValuesByCode) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"${HERONAME} ${LEVLABEL} ${LEV}", "Alma Level 7"},
      {"${EXPNEED}", "-20"},
      {"${hpcur}/${HPMAX} ${MPBASE}", "20/30 11"},
      {"${DODGECUR} ${HITXMAX}", "25 41"},
      {"${ATKCUR}", "${ATKCUR}"},           // hidden by the hero's stat options
      {"${LMP1}${LMP8} ${LMP0} ${LMP9}", "18 ${LMP0} ${LMP9}"},
      {"${MONEY}", "$25"},                 // "# $" reads "$#"
      {"${HPLABEL}", "HP"},
      {"${NOPE}", "${NOPE}"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
  EXPECT_EQ(expand("${HERONAME}", 5), "${HERONAME}") << "an empty slot answers nothing";
}

TEST_F(StatusCodes, StatPlankCodes) {
  // The plank handler takes the stat as its second argument. For stat 4 the fixture's values are
  // 20 + 4, 30 + 4 and 10 + 4, giving 24/34 (14).
  int32_t slot = 0, stat = 4;
  EXPECT_EQ(expand_insert_codes("${LABEL}: ${CUR}/${MAX} (${BASE})",
                                expand_status_stat_insert_codes, &slot, &stat, nullptr),
            "Def: 24/34 (14)");
}

TEST(ItemCodes, EmptySlotsAndTheScreensOwnWords) {
  const std::vector<InventorySlot> saved = inventory;
  // With four unused slots, slot 2 is in range but empty, while 99 below lies past the end.
  inventory.assign(4, InventorySlot{});
  int32_t slot = 2;
  EXPECT_EQ(expand_insert_codes("[${ITEM}][${NUM}]", expand_item_plank_insert_codes, &slot,
                                nullptr, nullptr),
            "[][]")
      << "an empty slot";
  slot = 99;
  EXPECT_EQ(expand_insert_codes("[${ITEM}]", expand_item_plank_insert_codes, &slot, nullptr,
                                nullptr),
            "[]")
      << "a slot past the inventory";
  clear_global_strings();
  // ITEM and DESC are codes this screen knows, so with no item they become empty text, whereas the
  // unknown HP keeps its placeholder.
  EXPECT_EQ(expand_insert_codes("${EXIT} ${SORT} ${TRASH} [${ITEM}] [${DESC}] ${HP}",
                                expand_item_screen_insert_codes, nullptr, nullptr, nullptr),
            "DONE AUTOSORT TRASH [] [] ${HP}");
  // The checks above are all EXPECT, so a failed one still lets the shared inventory be restored
  // here.
  inventory = saved;
}

}  // namespace
