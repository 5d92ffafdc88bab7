/*
 * Builds the caption lists for three menus that edit general bits, and opens those menus. The game
 * and battle lists are rows of a bit number and a caption, mixed with headings, while the
 * compatibility list is an array whose index is the bit. Each edit function builds its list anew
 * and passes it to general_bitsets_menu. The battle and compatibility lists depend on words in
 * gen, so a changed battle mode or resolution shows up the next time a menu is opened.
 */
#include "debug/general_bitsets.h"

#include "core/needs_gamedata.h"
#include "debug/debug_tools.h"

namespace {
constexpr int kGenBattleMode = 192, kGenResolutionX = 194, kGenResolutionY = 195;
// Gives 0 for a word gen does not have, so an empty gen yields the active-time rows and no 320x200
// row.
int32_t gen_word(int k) { return k >= 0 && size_t(k) < gen.size() ? gen[size_t(k)] : 0; }
}  // namespace

// Each number is the bit its caption stands for, and -1 marks blank lines and headings. Rows can
// change places freely, but a changed number ties the caption to another bit. Bits 29 and 52 are
// listed by battle_bitset_items too, with the same captions, so a rewording belongs in both
// places.
std::vector<BitsetItem> general_bitset_items() {
  return {{-1, ""},
          {-1, " Hero Experience, Levels and Stats"},
          {2, "!Restore HP on levelup"},
          {3, "!Restore MP on levelup"},
          {4, "!Inns revive dead heroes"},
          {31, "Don't reset max stats after OOB attack"},
          {30, "!Divide experience between heroes"},
          {19, "Dead heroes gain share of experience"},
          {43, "Cap minimum stats at zero"},
          {46, "!Negative-damage harmtiles can cure above max HP"},
          {29, "Ignore extra Hits stat"},
          {52, "Ignore MP~ stat"},
          {62, "!Allow wasting out-of-battle cures"},
          {-1, ""},
          {-1, " Hero Party"},
          {1, "Enable caterpillar party"},
          {41, "Keep caterpillar length the same when speed changes"},
          {42, "Heroes use Walk in Place animation while idle"},
          {5, "Hero swapping always available"},
          {20, "Locked heroes can't be re-ordered"},
          {-1, ""},
          {-1, " Starting or Loading Games"},
          {11, "Skip title screen"},
          {12, "Skip load screen"},
          {40, "!Stop music before starting/loading game"},
          {44, "Hide empty save slots at the bottom of the save/load menus"},
          {-1, ""},
          {-1, " Misc"},
          {8, "!Enable debugging keys"},
          {10, "Permit double-triggering of scripts"},
          {18, "!Save gameover/loadgame script IDs"},
          {15, "Default passability disabled by default"},
          {47, "!Map joystick controls to keyboard keys for scripts"},
          {53, "!Map joystick (left) stick to dpad"}};
}

// Rows are only ever appended, so the order of the steps is the order on screen: display options,
// general options, then the rows of the current battle mode.
std::vector<BitsetItem> battle_bitset_items() {
  std::vector<BitsetItem> items = {{-1, ""},
                                   {-1, " Battle Display Options"},
                                   {6, "!Show ready-meter"},
                                   {7, "!Show health meter"},
                                   {49, "Show MP meter"},
                                   {14, "Disable hero cursor"},
                                   {38, "Never show script timers during battles"}};
  // One dimension above its limit is enough: 640x200 adds the row, 320x200 does not.
  if (gen_word(kGenResolutionX) > 320 || gen_word(kGenResolutionY) > 200)
    items.push_back({56, "!Battles display at 320x200"});
  for (BitsetItem item : std::vector<BitsetItem>{{60, "Hide battle menu while targeting attacks"},
                                                 {-1, ""},
                                                 {-1, " General Options"},
                                                 {26, "0 damage when immune to attack elements"},
                                                 {29, "Ignore extra Hits stat"},
                                                 {52, "Ignore MP~ stat"},
                                                 {55, "Turncoat & defector always treat self as an ally"},
                                                 {-1, ""}})
    items.push_back(item);
  // Any mode but 0 gets the turn-based rows, whereas backcompat_bitset_names asks for exactly 1
  // before it names bit 50.
  if (gen_word(kGenBattleMode) == 0) {
    items.push_back({-1, " Active-Time Battle Options"});
    // The mouse setting changes the wording only; both captions belong to bit 17.
    items.push_back({17, get_general_reld_bool("/mouse/mouse_battles")
                             ? "!Hold ESC key or right-click to run from battle"
                             : "!Hold ESC key to run from battle"});
    for (BitsetItem item : std::vector<BitsetItem>{{13, "Pause on all battle menus & targeting"},
                                                   {0, "Pause on Spells & Items menus"},
                                                   {35, "Pause when targeting attacks"},
                                                   {23, "Battle menus wait for attack animations"},
                                                   {21, "Attack captions pause ready meters"},
                                                   {22, "!Randomize initial ready meters"}})
      items.push_back(item);
  } else {
    items.push_back({-1, " Turn-based Battle Options"});
    items.push_back({48, "!Press ESC to cancel/change a hero's attack"});
    items.push_back({51, "Don't break Speed ties randomly"});
  }
  return items;
}

// The position is the bit number, so this list has no headings and its order is fixed. None of the
// bits named here occurs in the other two lists. Together the three cover 0 to 62 except 45, which
// has no caption; check all three before giving a number to a new bit.
std::vector<std::string> backcompat_bitset_names() {
  std::vector<std::string> names(112);
  names[9] = "Simulate old levelup bonus-accretion bug";
  names[16] = "Simulate pushable NPC obstruction bug";
  names[24] = "!Disable better scancodes for scripts";
  names[25] = "Simulate old fail vs element resist bit";
  names[27] = "!Don't recreate map slices when changing maps";
  names[28] = "!Harm tiles ignore non-caterpillar heroes";
  names[32] = "!Limit maximum tags to 999";
  names[33] = "Simulate Bug #430 script wait skips";
  names[34] = "!showtextbox is delayed";
  names[36] = "Old attack positioning at bottom-left of target";
  names[37] = "Wrap map layers over edge of Crop maps";
  names[39] = "Draw Backdrop slice above Script Layer";
  // In other modes the name stays empty, which keeps bit 50 off the list.
  if (gen_word(kGenBattleMode) == 1) names[50] = "!Non-turn attack delays can also cause turn delays";
  names[54] = "!Disable cost checking for autotarget spells in random spell lists";
  names[57] = "Use old direction key tiebreaking";
  names[58] = "Ignore key repeats for confirm, cancel, and menu";
  names[59] = "Always allow key repeat for confirm in battles";
  names[61] = "!Maintain backcompat for old walktall script";
  return names;
}

void edit_general_bitsets() { general_bitsets_menu(general_bitset_items(), "general_game_bitsets"); }
void edit_battle_bitsets() { general_bitsets_menu(battle_bitset_items(), "general_battle_bitsets"); }
void edit_backcompat_bitsets() {
  // Passes plain strings where the two functions above pass BitsetItems, so a bit is known only by
  // its position.
  general_bitsets_menu(backcompat_bitset_names(), "share_general_game_backcompat_bitsets");
}
