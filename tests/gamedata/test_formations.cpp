// Formation sets, the "attack.bin" half of attack records, enemy sprite
// sizes, the play-time copies of the enemy and formation lumps, and hero
// battle menus.
#include "gamedata/formations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_game.h"
#include "fixtures/battle_lumps.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "fixtures/sprite_lumps.h"
#include "gamedata/hero_defs.h"
#include "gamedata/names.h"
#include "gamedata/record_sizes.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

using namespace Reload;

// Names in document order, so comparing the list also checks the order and that nothing extra is
// there.
std::vector<std::string> child_names(Node* node) {
  std::vector<std::string> out;
  for (Node* c = FirstChild(node); c; c = NextSibling(c)) out.push_back(NodeName(c));
  return out;
}

// Points the global paths at a temporary directory and puts a binsize.bin there, so that the
// loaders under test find the lumps each test writes. File handles and cached sprites and record
// sizes outlive a single load, and have to be dropped whenever the files beneath them change.
class Formations : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir = workingdir;
    saved_tmpdir = tmpdir;
    workingdir = dir.path() + "/";
    tmpdir = dir.path() + "/tmp/";
    // The play-time copies are written here, so the directory has to exist before a test runs.
    ASSERT_EQ(makedir(tmpdir), 0);
    game_lump_prefix = dir.at("game");
    // Comes after the paths are set, because it writes a file and resets the size cache. 632 bytes
    // are 316 words, the record length the attack tests use.
    set_attack_bin_bytes(632);
  }
  void TearDown() override {
    sprite_empty_cache();
    // Open files are closed while the directory still exists; dir is destroyed only after
    // TearDown.
    really_close_lazy_files();
    clear_record_sizes_cache();
    game_lump_prefix.clear();
    workingdir = saved_workingdir;
    tmpdir = saved_tmpdir;
  }
  void set_attack_bin_bytes(int16_t bytes) {
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[0] = bytes;
    write("binsize.bin", fixtures::word_bytes(sizes));
    // Without this a size read earlier would go on being used and the new binsize.bin would have
    // no effect.
    clear_record_sizes_cache();
  }
  void write(const std::string& name, const std::string& bytes) {
    // A lump loaded earlier in the test may still be held open, so it is closed before its file is
    // replaced.
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }

  fixtures::TempDir dir{"qnd_formations"};
  LogCapture log;
  std::string saved_workingdir, saved_tmpdir;
};

TEST_F(Formations, FormationSetWords) {
  // Formations are stored one up with 0 for none: 3 loads as 2, 12 as 11, and the zeros between
  // them as -1.
  std::vector<int16_t> stored(20, 0);
  stored[0] = 3;
  stored[19] = 12;
  write("game.efs", fixtures::record_bytes(25, {fixtures::formation_set_words(1, 0, {1}),
                                                fixtures::formation_set_words(40, -7, stored)}));
  FormationSet set;
  // Set numbers start at 1, so set 2 is the second record.
  loadformationset(set, 2);
  EXPECT_EQ(set.frequency, 40);
  EXPECT_EQ(set.tag, -7) << "word 21";
  EXPECT_EQ(set.formations[0], 2);
  for (int i = 1; i < 19; ++i) EXPECT_EQ(set.formations[size_t(i)], -1) << i;
  EXPECT_EQ(set.formations[19], 11);

  // 255 is still a valid number, so nothing is refused; the missing record counts as zeros, and a
  // stored 0 becomes formation -1.
  loadformationset(set, 255);   // past the end of the lump: an empty set
  EXPECT_EQ(set.frequency, 0);
  EXPECT_EQ(set.formations[0], -1);
}

TEST_F(Formations, FormationSetNumberOutOfRange) {
  write("game.efs", fixtures::record_bytes(25, {fixtures::formation_set_words(9, 4, {2})}));
  // The numbers just outside 1 to 255, and a negative one. The set is given values first, to show
  // that a refused number leaves them in place.
  for (int number : {0, 256, -1}) {
    FormationSet set;
    set.frequency = 77;
    set.formations[0] = 5;
    loadformationset(set, number);
    EXPECT_EQ(set.frequency, 77) << number;
    EXPECT_EQ(set.formations[0], 5) << number;
    EXPECT_TRUE(log.contains("LOADFORMATIONSET: invalid formation set " + std::to_string(number)));
  }
}

TEST_F(Formations, AttackBinRecord) {
  std::vector<int16_t> second(316, 0);
  // Each word tells its own position, so a record read from the wrong offset shows up at once.
  for (int i = 0; i < 316; ++i) second[size_t(i)] = int16_t(1000 + i);
  write("attack.bin", fixtures::record_bytes(316, {{}, second}));

  std::vector<int32_t> whole(316, -1);
  load_attack_bin_record(whole, 1);
  EXPECT_EQ(whole[0], 1000);
  EXPECT_EQ(whole[315], 1315);

  // The array's size limits the read: ten entries take words 0 to 9, the last being 1009.
  std::vector<int32_t> short_array(10, -1);
  load_attack_bin_record(short_array, 1);
  EXPECT_EQ(short_array[9], 1009) << "what fits is kept";

  // The joined record takes its words 40 and up from here.
  write("game.dt6", fixtures::record_bytes(40, {{}, {5, 6}}));
  // 40 words from game.dt6 followed by 316 from attack.bin, so joined[40] is word 0 of the
  // attack.bin record.
  std::vector<int32_t> joined(40 + 316, -1);
  read_attack_record(joined, 1);
  EXPECT_EQ(joined[0], 5);
  EXPECT_EQ(joined[40], 1000);

  // A record size of 0 says the game has no attack.bin records, even though the file is still
  // there.
  set_attack_bin_bytes(0);
  std::vector<int32_t> untouched(316, -1);
  load_attack_bin_record(untouched, 1);
  EXPECT_EQ(untouched[0], -1) << "no attack.bin records in this game";
  // joined still holds 1000 at index 40 from the read above, so the 0 expected there shows that
  // the second half is cleared and not just skipped.
  read_attack_record(joined, 1);
  EXPECT_EQ(joined[1], 6);
  EXPECT_EQ(joined[40], 0) << "only words 0..39 are read";
}

TEST_F(Formations, EnemySpriteSize) {
  // Record 7 of each old enemy sprite lump, so that the picture is found.
  for (int type : {1, 2, 3}) {
    const SpriteTypeInfo& info = sprite_type_info(type);
    std::string bytes;
    for (int r = 0; r < 8; ++r)
      bytes += fixtures::pt_record_bytes({fixtures::Pixels(size_t(info.width * info.height), 1)},
                                         info.width, info.height);
    write("game.pt" + std::to_string(type), bytes);
  }
  // The sizes come from this play-time copy; no game.dt1 is written in this test. The second
  // number of each enemy picks the sprite type, one up: 0 gives type 1 and 2 gives type 3. The 5
  // of the last enemy matches no type.
  write("tmp/dt1.tmp", fixtures::record_bytes(372, {fixtures::enemy_words(3, 0),
                                                    fixtures::enemy_words(7, 2),
                                                    fixtures::enemy_words(1, 5)}));
  const SpriteTypeInfo& small = sprite_type_info(1);
  const SpriteTypeInfo& large = sprite_type_info(3);
  // If the two types had the same width, the checks below could not tell a right choice from a
  // wrong one.
  ASSERT_NE(small.width, large.width);
  XYPair size = get_enemy_sprite_size(1);
  EXPECT_EQ(size.w, large.width);
  EXPECT_EQ(size.h, large.height);
  size = get_enemy_sprite_size(0);
  EXPECT_EQ(size.w, small.width);
  EXPECT_EQ(size.h, small.height);

  // Damaged or missing records: nothing is loaded.
  for (int enemy : {2, -1}) {
    size = get_enemy_sprite_size(enemy);
    EXPECT_EQ(size.w, 0) << enemy;
    EXPECT_EQ(size.h, 0) << enemy;
  }
}

TEST_F(Formations, BattleDataCopies) {
  write("game.dt1", "enemies");
  write("game.for", "formations");
  copy_battle_data_to_tmp();
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("tmp/dt1.tmp")), "enemies");
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("tmp/for.tmp")), "formations");

  // A game without formations must not inherit the last play's changes.
  write("tmp/for.tmp", "changed by a script");
  // The copy in tmp is now stale and its source gone, so copying again has to delete it as well as
  // skip the lump.
  ASSERT_TRUE(killfile(dir.at("game.for")));
  copy_battle_data_to_tmp();
  EXPECT_FALSE(real_isfile(dir.at("tmp/for.tmp")));
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("tmp/dt1.tmp")), "enemies");
}

TEST_F(Formations, DefaultBattleMenus) {
  // Constructing the hero is enough to build its node; the menus are made without a separate call.
  HeroDef hero(5);
  Node* node = hero.reld;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(NodeName(node), "hero");
  EXPECT_EQ(GetInteger(node), 5);
  EXPECT_EQ(child_names(node), (std::vector<std::string>{"battle_menus", "stat_options"}));
  EXPECT_EQ(NumChildren(GetChildByName(node, "stat_options")), 0);

  struct Want {
    std::string kind;
    int64_t value;
  };
  const std::vector<Want> want{{"weapon", 0}, {"spells", 0}, {"spells", 1}, {"spells", 2},
                               {"spells", 3}, {"items", 0}};
  Node* menus = GetChildByName(node, "battle_menus");
  // Stops the test on a wrong count, so that the walk below does not run past the last menu.
  ASSERT_EQ(NumChildren(menus), int(want.size()));
  Node* menu = FirstChild(menus);
  for (const Want& w : want) {
    EXPECT_EQ(NodeName(menu), "menu");
    // The kind is given by the name of the child under "kind", and its value says which one, such
    // as spell list 0 to 3.
    Node* kind = FirstChild(GetChildByName(menu, "kind"));
    EXPECT_EQ(NodeName(kind), w.kind);
    EXPECT_EQ(GetInteger(kind), w.value) << w.kind;
    menu = NextSibling(menu);
  }

  // Made again, the node is replaced, not added to.
  Node* root = DocumentRoot(global_reload_doc());
  const int kept = NumChildren(root);
  // node, menus and menu point into the node replaced here, so from now on only hero.reld is used.
  create_default_battle_menus(hero, 9);
  EXPECT_EQ(NumChildren(root), kept);
  EXPECT_EQ(GetInteger(hero.reld), 9);
}

TEST_F(Formations, BattleMenuKinds) {
  Doc* doc = CreateDocument();
  Node* menus = createnode(doc, "battle_menus");
  setrootnode(doc, menus);
  add_battle_menu_node(menus, "attack", 12);
  add_battle_menu_node(menus, "items", 4);
  add_battle_menu_node(menus, "skip", 3);
  Node* attack = GetChildByName(FirstChild(menus), "kind");
  EXPECT_EQ(child_names(attack), std::vector<std::string>{"attack"});
  // The value is kept for an attack, while the 4 passed for items is dropped.
  EXPECT_EQ(GetChildInteger(attack, "attack"), 12);
  Node* items = FirstChild(GetChildByName(NextSibling(FirstChild(menus)), "kind"));
  EXPECT_EQ(GetNodeType(items), rltNull) << "no value for items";
  Node* other = GetChildByName(NextSibling(NextSibling(FirstChild(menus))), "kind");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(NumChildren(other), 0) << "an unknown kind leaves kind empty";
  // Without a parent nothing is made and the result is null.
  EXPECT_EQ(add_battle_menu_node(nullptr, "weapon", 0), nullptr);
  FreeDocument(doc);
}

}  // namespace
