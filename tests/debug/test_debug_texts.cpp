// The texts of the author's overlays: NPC descriptions, the text box info
// and the tag debugger's rows and keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "core/array_convert.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "core/typedarray.h"
#include "core/typetable.h"
#include "debug/npc_info.h"
#include "debug/tag_debugger.h"
#include "debug/textbox_info.h"
#include "fixtures/game_texts.h"
#include "gamedata/item_tags.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "menus/textbox.h"
#include "gfx/text.h"
#include "gfx/font.h"
#include "core/needs_menus.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Without the colour markup.
std::string plain(const std::string& text) { return std::regex_replace(text, std::regex(R"(\$\{K-?\d+\})"), ""); }

// Gives each test its own lump folder with a tag name file, empty NPC slots and a few blank
// definitions. The texts under test read these through the global lump prefix, gen and the NPC
// tables, so all of them are put back in TearDown.
class DebugTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen_ = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    saved_prefix_ = game_lump_prefix;
    saved_tags_ = tag_bits;
    // The test's name is part of the folder name, so two tests do not write to the same tag name
    // file.
    dir_ = fs::temp_directory_path() / ("debug_texts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    game_lump_prefix = (dir_ / "game").string();
    // Thirteen entries give indexes 0 to 12, which matches the highest named tag stored in gen
    // word 56 below. Names left empty belong to unnamed tags.
    std::vector<std::string> names(13);
    names[7] = "Seven";
    names[12] = "Door unlocked";
    write_file(game_lump_prefix + ".tmn", fixtures::tag_names_bytes(names));
    gen[56] = 12;
    for (int i = 0; i < kMaxNPCInstances; ++i) clear_npc_inst(npc[size_t(i)]);
    // Pool 0 holds the map's own definitions, here IDs 0 and 1; pool 1 holds the global ones, here
    // ID 0. ID 2 in pool 0 is thus the first invalid one.
    npcs[0].assign(2, NPCDef{});
    npcs[1].assign(1, NPCDef{});
  }
  void TearDown() override {
    for (int i = 0; i < kMaxNPCInstances; ++i) clear_npc_inst(npc[size_t(i)]);
    npcs[0].clear();
    npcs[1].clear();
    HeroTagCache.clear();
    ItemTagCache.clear();
    gen = saved_gen_;
    game_lump_prefix = saved_prefix_;
    tag_bits = saved_tags_;
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(dir_, ec);
  }
  std::vector<int32_t> saved_gen_, saved_tags_;
  std::string saved_prefix_;
  fs::path dir_;
};

// Splits at line breaks and keeps whatever follows the last one, even if it is empty: "a\nb\n"
// gives "a", "b" and "". An empty text gives one empty line, so index 0 exists for any input.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  out.push_back(text.substr(start));
  return out;
}

TEST_F(DebugTexts, NpcCopiesSkipDisabledInstancesAndCountPerPool) {
  // Slots: 0 def 0, 1 def 0 disabled, 2 def 0, 3 global def 0, 4 def 1.
  npc[0].id = 1;
  // An instance stores its definition ID plus one, and a negative value means disabled: -1 is
  // definition 0 switched off, 2 is definition 1, and 0 is an empty slot.
  npc[1].id = -1;
  npc[2].id = 1;
  npc[3].id = 1;
  npc[3].pool = 1;
  npc[4].id = 2;
  EXPECT_EQ(lines(plain(describe_npc_info(0)))[0], "Local ID 0 copy 0 npcref -1");
  EXPECT_EQ(lines(plain(describe_npc_info(1)))[0], "Local ID 0 (DISABLED) npcref -2");
  // Slot 1 is disabled and does not count, so slot 2 is copy 1 and not copy 2. The reference is
  // minus the slot number minus one, here -(2 + 1) = -3.
  EXPECT_EQ(lines(plain(describe_npc_info(2)))[0], "Local ID 0 copy 1 npcref -3");
  // Slot 3 has definition ID 0 as well, but in the global pool, so its count starts again at 0.
  EXPECT_EQ(lines(plain(describe_npc_info(3)))[0], "Global ID 0 copy 0 npcref -4");
  EXPECT_EQ(lines(plain(describe_npc_info(4)))[0], "Local ID 1 copy 0 npcref -5");
}

TEST_F(DebugTexts, NpcExtraArrays) {
  struct Case {
    int length;  // -1: no array
    std::string line;
  };
  // An instance without an array is shown as three zeros, which differs from an array of length
  // zero. Beyond ten elements the text stops with dots, so twelve show 0 to 9.
  const std::vector<Case> cases = {
      {-1, "Extra (len 3) [0, 0, 0]"},
      {0, "Extra (len 0) []"},
      {12, "Extra (len 12) [0, 1, 2, 3, 4, 5, 6, 7, 8, 9 ...]"},
  };
  for (const Case& c : cases) {
    // Clearing the slot keeps the array of the previous case from being carried into this one.
    clear_npc_inst(npc[0]);
    npc[0].id = 1;
    if (c.length >= 0) {
      array_new(&npc[0].extra, c.length, 0, &type_table_integer);
      // Each element equals its index, so a wrong order or a skipped element would show in the
      // text.
      for (int i = 0; i < c.length; ++i) set_int_array_elem(&npc[0].extra, i, i);
    }
    EXPECT_EQ(lines(plain(describe_npc_info(0)))[3], c.line) << c.length;
  }
}

TEST_F(DebugTexts, NpcDefinitionTexts) {
  NPCDef& d = npcs[0][1];
  d.words[npcd_picture] = 5;
  d.words[npcd_movetype] = 15;
  d.words[npcd_activation] = 2;
  d.words[npcd_facing] = 1;
  d.words[npcd_pushable] = 7;
  d.words[npcd_tag1] = 12;
  // A tag condition carries its wanted state in the sign: 12 asks for tag 12 on, -7 for tag 7 off.
  d.words[npcd_tag2] = -7;
  d.words[npcd_usetag] = 3;
  // The test sets neither palette nor speed, so the values shown for them come from a fresh
  // NPCDef.
  EXPECT_EQ(plain(describe_npc_def(1, 0)),
            "NPC Type: Pic 5 Pal -1 Speed 4 MOVETYPE: Chase You (Pathfinding), ACTIVATION: Step On, FACE: "
            "Face Player, PUSH: Left Only APPEAR: tag 12=ON tag 7=OFF Onetime-use flag 3");
  // Broken data is shown, never used as an index.
  d.words[npcd_movetype] = 99;
  d.words[npcd_pushable] = -1;
  d.words[npcd_activation] = 3;
  d.words[npcd_facing] = 3;
  const std::string broken = plain(describe_npc_def(1, 0));
  for (const char* part : {"MOVETYPE: Invalid 99", "ACTIVATION: Invalid 3", "FACE: Invalid 3", "PUSH: Invalid -1"})
    EXPECT_NE(broken.find(part), std::string::npos) << part;

  EXPECT_EQ(describe_npc_def(2, 0), "NPC Type ID invalid (not loaded)!");
  // Stored ID 9 means definition 8, which is not loaded. The description has to report that
  // without reading past the two definitions.
  npc[0].id = 9;
  const std::vector<std::string> text = lines(plain(describe_npc_info(0)));
  EXPECT_EQ(text[1], "NPC Type ID invalid (not loaded)!");
  EXPECT_EQ(text[2].substr(0, 10), "NPC Inst: ") << "the instance still follows";
}

TEST_F(DebugTexts, NpcFlagsAndPathing) {
  NPCInst& n = npc[0];
  n.id = 1;
  // Tiles are 20 pixels wide, so 45,61 lies on tile 45 / 20 = 2 and 61 / 20 = 3.
  n.x = 45;
  n.y = 61;
  n.dir = 3;
  // Both fields state a negative, so -1 here appears in the text as "AI: NO" and, for the next
  // one, as "Obstruction: NO".
  n.suspend_move = -1;
  n.not_obstruction = -1;
  n.pathing_mode = 1;
  n.target_npc = 4;
  n.stop_beside = -1;
  n.path_wait = 2;
  n.still_ticks = 3;
  n.stop_after_still_ticks = 9;
  const std::vector<std::string> text = lines(plain(describe_npc_info(0)));
  // Pathing adds the cooldown line, which makes seven lines in place of six.
  ASSERT_EQ(text.size(), 7u);
  EXPECT_EQ(text[2], "NPC Inst: At 45,61 Z 0 tile 2,3 dir W");
  EXPECT_EQ(text[4], "AI: NO Usable: YES Walls: YES Obstruction: NO");
  EXPECT_EQ(text[5], "XYgo: 0,0 Pathing: to NPC 4 stop when reached: YES");
  EXPECT_EQ(text[6], "Cooldown: 2 Stillticks: 3, Stops after: 9");
  // In mode 2 the target is a point and not an NPC. stop_beside is still -1, yet its text must go,
  // since it is shown just for an NPC target.
  n.pathing_mode = 2;
  n.dest_x = 7;
  n.dest_y = 8;
  EXPECT_EQ(lines(plain(describe_npc_info(0)))[5], "XYgo: 0,0 Pathing: to 7,8");
}

TEST_F(DebugTexts, TagConditionsAndCaptions) {
  // A zero condition returns the text handed in by the caller, whereas 1 and -1 ignore it and read
  // as never and always.
  EXPECT_EQ(tag_condition_text(0, "NEVER", 1000), "NEVER");
  EXPECT_EQ(tag_condition_text(1, "x", 1000), "NEVER");
  EXPECT_EQ(tag_condition_text(-1, "x", 1000), "ALWAYS");
  EXPECT_EQ(tag_condition_text(-12, "x", 1000), "IF TAG 12=OFF (Door unlocked)");
  // Conditions 0 and 1 cannot come true, so they give no caption. For -1 the name stands alone,
  // because there is no tag worth showing.
  EXPECT_EQ(conditional_tag_caption(0, "Battle"), "");
  EXPECT_EQ(conditional_tag_caption(1, "Battle"), "");
  EXPECT_EQ(conditional_tag_caption(-1, "Money"), "[Money] ");
  EXPECT_EQ(conditional_tag_caption(7, "Door"), "[Door:tag7 ON] ");
}

TEST_F(DebugTexts, TextboxInfoExample) {
  TextBox box;
  // A box that does nothing afterwards gives its title alone, without the heading for actions.
  // Speaker -1 means that no NPC slot is known.
  EXPECT_EQ(textbox_debug_info_text(box, 4, -1, 320), "Text box 4");
  box.next_box = 5;
  box.next_condition = 12;
  box.battle_condition = -7;
  box.money_condition = -1;
  box.door_condition = 1;
  box.restore_music = 1;
  // The slot is disabled but still names its speaker: -4 is definition 3, and slot 2 has reference
  // -3.
  npc[2].id = -4;
  EXPECT_EQ(textbox_debug_info_text(box, 4, 2, 320),
            "Text box 4\nSpeaker: NPC ref -3 (ID 3)\nActions afterwards:\n"
            "IF TAG 12=ON (Door unlocked): box 5\n[Battle:tag7 OFF] [Money] [Restore music] ");
}

TEST_F(DebugTexts, LongTagNameIsCutToFit) {
  std::vector<std::string> names(13);
  names[12] = "A very long tag name";
  // Replaces the name file written by SetUp, whose name for tag 12 is short enough to fit.
  write_file(game_lump_prefix + ".tmn", fixtures::tag_names_bytes(names));
  setfont(std::vector<int32_t>(1024, 0));
  // The font's characters are 8 pixels wide: 120 pixels leave 14 characters
  // with the closing parenthesis.
  const std::string text = tag_condition_text(12, "", 120);
  EXPECT_LE(textwidth(text), 120);
  EXPECT_EQ(text.back(), ')');
  EXPECT_NE(text.find("..."), std::string::npos);
  // The cut falls inside the tag's name, so the condition itself stays readable.
  EXPECT_EQ(text.substr(0, 11), "IF TAG 12=O");
}

TEST_F(DebugTexts, TagDebuggerRowsAndAutosetTags) {
  HeroTagCache.assign(2, HeroTags{});
  HeroTagCache[1].alive_tag = 7;
  // The second value is the tag that the check sets, so hero 1 contributes tag 9 besides tag 7.
  HeroTagCache[1].checks.push_back(TagRangeCheck{0, 9, 0, 0});
  ItemTagCache.assign(1, ItemTags{});
  ItemTagCache[0].is_equipped_tag = 11;
  // Words 35 and 82 are the highest hero and item IDs. With 1 and 0, heroes 0 and 1 and item 0 are
  // searched; entries in the caches above that are passed over.
  gen[35] = 1;
  gen[82] = 0;
  EXPECT_TRUE(tag_is_autoset(7));
  // The sign is ignored, so a condition that wants the tag off is recognised as well.
  EXPECT_TRUE(tag_is_autoset(-9));
  EXPECT_TRUE(tag_is_autoset(11));
  EXPECT_FALSE(tag_is_autoset(12));
  EXPECT_FALSE(tag_is_autoset(0));
  gen[35] = 0;
  EXPECT_FALSE(tag_is_autoset(7)) << "heroes above word 35 do not count";

  gen[35] = 1;
  set_tag(7, 1);
  EXPECT_EQ(tag_debugger_row_text(0), "0 -Reserved Tag");
  EXPECT_EQ(tag_debugger_row_text(7), "7 +Seven [AUTOSET]");
  EXPECT_EQ(tag_debugger_row_text(12), "12 -Door unlocked");
  // Row 13 lies one past the highest named tag in word 56 and marks the end of the names.
  EXPECT_EQ(tag_debugger_row_text(13), "13 -[NO MORE NAMED TAGS]");
  EXPECT_EQ(tag_debugger_size(1, 480), 6);
}

TEST_F(DebugTexts, TagDebuggerKeys) {
  constexpr int kEquals = 13, kTab = 15, kEnd = 79;
  KeyboardState& kb = active_input_state().kb;
  // Plays one tick as a user would: old keys out, held ones in, new presses last, and the array
  // emptied again so that the next tick starts clean.
  auto tick = [&](std::initializer_list<int> pressed, std::initializer_list<int> held = {}) {
    for (auto& k : kb.keys) k = 0;
    for (int sc : held) kb.keys[size_t(sc)] = kKeyHeld;
    for (int sc : pressed) kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
    tag_debugger(-1);
    for (auto& k : kb.keys) k = 0;
  };
  // The cursor lives in state that outlasts a call, so it is set to the first row before the keys
  // are tried.
  MenuState& state = tag_debugger_state();
  state.pt = 0;
  state.top = 0;
  tick({kTab});
  EXPECT_EQ(tag_is_on(0), 0) << "tag 0 cannot be changed";
  // End goes to the last named tag, 12, and not to the end of all tags.
  tick({kEnd});
  EXPECT_EQ(state.pt, 12);
  tick({kTab});
  EXPECT_EQ(tag_is_on(12), -1);
  tick({kTab});
  EXPECT_EQ(tag_is_on(12), 0);
  tick({kEquals}, {scCtrl});
  EXPECT_EQ(tag_is_on(12), -1) << "Ctrl and = set the tag";
  EXPECT_EQ(state.pt, 12) << "with Ctrl the cursor stays";
  tick({kEquals});
  EXPECT_EQ(state.pt, 13) << "= alone moves down";
}

}  // namespace
