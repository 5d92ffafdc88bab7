// Hero definitions from "heroes.reld" and the old ".dt0" lump, their
// defaults and logged damage, hero names and hand positions, hero battle
// formations, and the global definition-node document.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/game_data.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "gamedata/hero_defs.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"

using namespace Reload;

namespace {

// The fields that both stored forms hold.
void expect_same_dt0_fields(const HeroDef& got, const HeroDef& want) {
  // Left out here are exp_mult, the counter attacks, the tag checks and the two battle flags,
  // which expect_same_hero compares on top. A test that loads from ".dt0" has to check such a
  // field by itself.
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.battle_pic, want.battle_pic);
  EXPECT_EQ(got.battle_pal, want.battle_pal);
  EXPECT_EQ(got.walk_pic, want.walk_pic);
  EXPECT_EQ(got.walk_pal, want.walk_pal);
  EXPECT_EQ(got.portrait_pic, want.portrait_pic);
  EXPECT_EQ(got.portrait_pal, want.portrait_pal);
  EXPECT_EQ(got.default_level, want.default_level);
  EXPECT_EQ(got.default_weapon, want.default_weapon);
  EXPECT_EQ(got.stats_at_zero, want.stats_at_zero);
  EXPECT_EQ(got.stats_at_max, want.stats_at_max);
  // Slots are compared one at a time so that a failure names its list and slot, as in "1/2".
  for (int l = 0; l < hero_spell_lists; ++l) {
    for (int s = 0; s < hero_spell_slots; ++s) {
      EXPECT_EQ(got.spell_lists[size_t(l)][size_t(s)].attack,
                want.spell_lists[size_t(l)][size_t(s)].attack) << l << "/" << s;
      EXPECT_EQ(got.spell_lists[size_t(l)][size_t(s)].learned,
                want.spell_lists[size_t(l)][size_t(s)].learned) << l << "/" << s;
    }
  }
  EXPECT_EQ(got.elementals, want.elementals);
  EXPECT_EQ(got.bits, want.bits);
  EXPECT_EQ(got.list_names, want.list_names);
  EXPECT_EQ(got.list_types, want.list_types);
  EXPECT_EQ(got.have_tag, want.have_tag);
  EXPECT_EQ(got.alive_tag, want.alive_tag);
  EXPECT_EQ(got.leader_tag, want.leader_tag);
  EXPECT_EQ(got.active_tag, want.active_tag);
  EXPECT_EQ(got.max_name_length, want.max_name_length);
  EXPECT_EQ(got.hand_a, want.hand_a);
  EXPECT_EQ(got.hand_b, want.hand_b);
}

// The node in reld is not compared, so two definitions with different ids or menus still count as
// the same here. Tests that care about the node check it separately.
void expect_same_hero(const HeroDef& got, const HeroDef& want) {
  expect_same_dt0_fields(got, want);
  EXPECT_EQ(got.exp_mult, want.exp_mult);
  EXPECT_EQ(got.elemental_counter_attacks, want.elemental_counter_attacks);
  EXPECT_EQ(got.nonelemental_counter_attack, want.nonelemental_counter_attack);
  EXPECT_EQ(got.stat_counter_attacks, want.stat_counter_attacks);
  // The loop below indexes both vectors by the size of got, so unequal sizes must stop here.
  // ASSERT leaves only this helper: the two flags at the end go unchecked and the calling test
  // carries on.
  ASSERT_EQ(got.checks.size(), want.checks.size());
  for (size_t i = 0; i < got.checks.size(); ++i) {
    EXPECT_EQ(got.checks[i].kind, want.checks[i].kind);
    EXPECT_EQ(got.checks[i].tag, want.checks[i].tag);
    EXPECT_EQ(got.checks[i].min, want.checks[i].min);
    EXPECT_EQ(got.checks[i].max, want.checks[i].max);
  }
  EXPECT_EQ(got.default_auto_battle, want.default_auto_battle);
  EXPECT_EQ(got.skip_victory_dance, want.skip_victory_dance);
}

// Names come back in document order, so a comparison also pins the order of the children.
std::vector<std::string> child_names(Node* node) {
  std::vector<std::string> out;
  for (Node* c = FirstChild(node); c; c = NextSibling(c)) out.push_back(NodeName(c));
  return out;
}

// Each test runs in its own temporary game folder with a known gen and hero record size. SetUp
// counts the children of the global document's root and TearDown counts them again, so every test
// built on this fixture also checks that its definitions released their nodes.
class HeroDefs : public ::testing::Test {
 protected:
  void SetUp() override {
    game.emplace(dir.path());
    // gen is process-wide state that the tests change freely, so the whole vector is copied before
    // the first change and put back in TearDown.
    saved_gen = gen;
    // With 9 as the highest id, -1 and 10 are the nearest ids outside the range, and the
    // out-of-bounds test uses just those two.
    gen[35] = 9;    // heroes 0..9
    gen[89] = 64;   // elements
    // 858 bytes are 429 two-byte words. Tests that need a shorter record call this again before
    // they load.
    set_record_bytes(858);
    // The root may already have children when a test starts, so counts are checked against this
    // number and not against zero.
    global_nodes_before = NumChildren(DocumentRoot(global_reload_doc()));
  }
  void TearDown() override {
    // Every definition of the test has gone: none of their nodes stay.
    EXPECT_EQ(NumChildren(DocumentRoot(global_reload_doc())), global_nodes_before);
    gen = saved_gen;
    // Without this, the next test could still work with the record sizes of this test's
    // "binsize.bin".
    clear_record_sizes_cache();
    game.reset();
  }
  // Only entry 10, the hero record size, differs from the current sizes. The cache is cleared
  // after the file is written, so that the next load sees the new size.
  void set_record_bytes(int16_t bytes) {
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[10] = bytes;
    write("binsize.bin", fixtures::word_bytes(sizes));
    clear_record_sizes_cache();
  }
  void write(const std::string& name, const std::string& bytes) {
    really_close_lazy_files();   // a lump is replaced under the same name
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  // "heroes.reld" holding the given heroes; edit (when given) changes the
  // document before it is written.
  void write_heroes(const std::vector<std::pair<int, const HeroDef*>>& heroes,
                    void (*edit)(Doc*) = nullptr) {
    // Nodes are stored in the order of the list, not by id, which lets a test place hero 4 before
    // hero 3.
    Doc* doc = fixtures::new_document("heroes");
    for (const auto& [id, hero] : heroes) fixtures::append_hero_node(DocumentRoot(doc), id, *hero);
    if (edit) edit(doc);
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), doc));
    FreeDocument(doc);
  }
  // A hero node built by fill under "heroes.reld" id 0, read back.
  HeroDef read_node(void (*fill)(Node* hero)) {
    // fill is a plain function pointer, so the lambdas passed in cannot capture anything. All they
    // need must be built inside them.
    Doc* doc = fixtures::new_document("heroes");
    Node* node = appendchildnode(DocumentRoot(doc), "hero", 0);
    fill(node);
    HeroDef hero;
    load_hero_from_reload(hero, node, 0);
    // The source document is gone before the caller looks at the result. The hero must therefore
    // hold its own copy of the node, since tests go on to read hero.reld.
    FreeDocument(doc);
    return hero;
  }
  // The file is read afresh on each call and holds everything logged so far in the test, so a
  // match may stem from an earlier load. Give each expected message a distinct id or name.
  std::string log() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  bool logged(const std::string& part) const { return log().find(part) != std::string::npos; }

  // Declared before game, so it is destroyed after it: the folder outlives the game that uses it.
  fixtures::TempDir dir{"qnd_heroes"};
  std::optional<GameInFolder> game;
  std::vector<int32_t> saved_gen;
  int global_nodes_before = 0;
};

// ---- The record and the global document ------------------------------------------------

TEST_F(HeroDefs, NewDefinitionHasItsDefaultsAndMenus) {
  HeroDef hero(7);
  EXPECT_EQ(hero.name, "");
  EXPECT_EQ(hero.battle_pal, -1);
  EXPECT_EQ(hero.walk_pal, -1);
  EXPECT_EQ(hero.portrait_pal, -1);
  EXPECT_EQ(hero.default_level, 0);
  // The comparison is exact and 0.2 has no exact binary form, so the field has to hold the double
  // value. A float 0.2f would not compare equal.
  EXPECT_EQ(hero.exp_mult, 0.2);
  for (float e : hero.elementals) EXPECT_EQ(e, 1.0f);
  ASSERT_NE(hero.reld.get(), nullptr);
  EXPECT_EQ(NodeName(hero.reld), "hero");
  EXPECT_EQ(GetInteger(hero.reld), 7);
  // The node hangs directly under the global root. The leak checks rely on this, because they
  // count only the root's direct children.
  EXPECT_EQ(NodeParent(hero.reld), DocumentRoot(global_reload_doc()));
  EXPECT_EQ(NumChildren(GetChildByName(hero.reld, "battle_menus")), 6);
}

TEST_F(HeroDefs, CopiesOwnTheirNodeAndNothingLeaks) {
  Node* root = DocumentRoot(global_reload_doc());
  {
    // The node count is followed through copy, copy assignment, move and move assignment. The
    // inner scope ends before the last check, so that all four destructors have run by then.
    HeroDef a(1);
    HeroDef b = a;
    // Equal content at different addresses shows a deep copy. With a shared node, both destructors
    // would release the same one.
    EXPECT_NE(b.reld.get(), a.reld.get());
    EXPECT_TRUE(Ext::CompareNodes(a.reld, b.reld));
    HeroDef c(2);
    // The node with id 2 that c held must be freed when the copy of id 1 takes its place, or the
    // count below would be one too high.
    c = b;
    EXPECT_EQ(GetInteger(c.reld), 1);
    // The move hands over c's node, so c no longer accounts for one in the count below.
    HeroDef d = std::move(c);
    EXPECT_EQ(GetInteger(d.reld), 1);
    // The node with id 1 in d gives way to the one with id 3, and the temporary ends with the
    // statement. That leaves one node each for a, b and d, which makes the baseline plus 3.
    d = HeroDef(3);
    EXPECT_EQ(GetInteger(d.reld), 3);
    EXPECT_EQ(NumChildren(root), global_nodes_before + 3);   // a, b, d
  }
  EXPECT_EQ(NumChildren(root), global_nodes_before);
}

TEST_F(HeroDefs, GlobalNodeCopiesAndNewNodes) {
  Doc* doc = fixtures::new_document("x");
  Node* src = appendchildnode(DocumentRoot(doc), "thing", 5);
  appendchildnode(src, "inner", "text");
  // The owner releases the node at the end of the test. A bare pointer would leave the copy under
  // the global root and fail the count in TearDown.
  OwnedGlobalNode copy;
  copy.reset(global_reload_node_copy(src));
  // Freed before the checks, so the copy cannot lean on the source document for its value or its
  // children.
  FreeDocument(doc);
  EXPECT_EQ(NodeDoc(copy), global_reload_doc());
  EXPECT_EQ(GetInteger(copy), 5);
  EXPECT_EQ(GetChildString(copy, "inner"), "text");
  EXPECT_EQ(global_reload_node_copy(nullptr), nullptr);
  OwnedGlobalNode fresh;
  fresh.reset(new_global_reload_node("empty"));
  EXPECT_EQ(NodeName(fresh), "empty");
  EXPECT_EQ(NumChildren(fresh), 0);
  EXPECT_EQ(NodeName(DocumentRoot(global_reload_doc())), "");
}

// ---- "heroes.reld" --------------------------------------------------------------------

TEST_F(HeroDefs, WholeHeroFromTheDocumentKeepsItsNode) {
  const HeroDef want = fixtures::sample_hero(3);
  const HeroDef other = fixtures::sample_hero(4);
  // Hero 4 is stored first, so a load that went by position instead of by the node's id would
  // return the wrong hero for 3.
  write_heroes({{4, &other}, {3, &want}});
  HeroDef got;
  loadherodata(got, 3);
  expect_same_hero(got, want);
  EXPECT_EQ(GetInteger(got.reld), 3);
  EXPECT_EQ(NodeDoc(got.reld), global_reload_doc());
  EXPECT_EQ(NumChildren(GetChildByName(got.reld, "battle_menus")), 6);
  EXPECT_TRUE(HasChild(got.reld, "stat_options"));
  EXPECT_EQ(getheroname(3, true), "Hero3");
  // Hero 4 was never loaded into a HeroDef here, so the hand positions have to come from the
  // stored data by id.
  EXPECT_EQ(get_hero_hand_pos(4, 0), other.hand_a);
  EXPECT_EQ(get_hero_hand_pos(4, 1), other.hand_b);
  // Only hands 0 and 1 exist. Any caller passing 2 gets a zero position and a line in the log, not
  // a failure.
  EXPECT_EQ(get_hero_hand_pos(4, 2), XYPair{});
  EXPECT_TRUE(logged("get_hero_hand_pos: invalid hand 2"));
  // The sample hero fills its node with known names only. A new node written by the fixture but
  // unknown to the loader would show up here.
  EXPECT_FALSE(logged("unexpected node"));
}

TEST_F(HeroDefs, MissingNodesGiveTheirDefaults) {
  HeroDef hero = read_node([](Node* node) {
    appendchildnode(node, "name", "Bare");
    Node* appearance = appendchildnode(node, "appearance");
    appendchildnode(appendchildnode(appearance, "battle"), "pic", 4);   // no pal, no hands
  });
  EXPECT_EQ(hero.name, "Bare");
  EXPECT_EQ(hero.max_name_length, 0);
  // A missing default_level reads as -1, while a newly made HeroDef has 0. The two cases must stay
  // distinct, so expected values for a loaded hero have to set -1 by hand.
  EXPECT_EQ(hero.default_level, -1);
  EXPECT_EQ(hero.exp_mult, 0.2);
  EXPECT_EQ(hero.battle_pic, 4);
  EXPECT_EQ(hero.battle_pal, -1);
  EXPECT_EQ(hero.walk_pal, -1);
  EXPECT_EQ(hero.portrait_pal, -1);
  EXPECT_EQ(hero.hand_a, XYPair{});
  EXPECT_EQ(hero.bits, (std::array<int32_t, 3>{}));
  EXPECT_TRUE(hero.checks.empty());
  for (float e : hero.elementals) EXPECT_EQ(e, 1.0f);
  EXPECT_EQ(hero.nonelemental_counter_attack, 0);
  // The kept node is the stored one, which has no menus of its own.
  EXPECT_EQ(child_names(hero.reld), (std::vector<std::string>{"name", "appearance"}));
}

TEST_F(HeroDefs, ReadingReplacesEverythingOfTheOldDefinition) {
  // The definition starts full of sample values, so a field that the load forgot to reset would
  // differ from the expected one.
  HeroDef hero = fixtures::sample_hero(2);
  Doc* doc = fixtures::new_document("heroes");
  Node* node = appendchildnode(DocumentRoot(doc), "hero", 5);
  appendchildnode(node, "name", "Fresh");
  load_hero_from_reload(hero, node, 5);
  FreeDocument(doc);
  // The expected hero is a new definition with id 5 plus the two things reading changes: the
  // stored name, and the level that is -1 when its node is missing.
  expect_same_hero(hero, [] {
    HeroDef want(5);
    want.name = "Fresh";
    want.default_level = -1;
    return want;
  }());
}

TEST_F(HeroDefs, SpellListsEdgeCases) {
  HeroDef hero = read_node([](Node* node) {
    appendchildnode(node, "name", "Mage");
    Node* lists = appendchildnode(node, "spell_lists");
    Node* list = appendchildnode(lists, "list", 1);
    appendchildnode(list, "name", "Both");
    // List 1 carries both use_lmp and random and ends up as type 2. List 3 has use_lmp alone and
    // becomes type 1, and the lists without either stay 0.
    appendchildnode(list, "use_lmp");
    appendchildnode(list, "random");
    Node* spells = appendchildnode(list, "spells");
    Node* spell = appendchildnode(spells, "spell", 2);
    // Attacks are stored from zero but kept plus one, so that 0 can mean an empty slot: 8 becomes
    // 9. The learn level is shifted in the same way, 4 becoming 5 in list 3.
    appendchildnode(spell, "attack", 8);
    appendchildnode(spell, "itemlearn");
    appendchildnode(spell, "learnlev", 5);
    // Slots 24 and -1 lie on either side of the valid range. Each is reported and skipped, and
    // reading goes on with the next node.
    appendchildnode(appendchildnode(spells, "spell", 24), "attack", 1);
    appendchildnode(appendchildnode(spells, "spell", -1), "attack", 1);
    appendchildnode(spells, "charm");
    Node* lmp = appendchildnode(lists, "list", 3);
    appendchildnode(lmp, "use_lmp");
    appendchildnode(appendchildnode(appendchildnode(lmp, "spells"), "spell", 0), "learnlev", 4);
    // Lists run from 0 to 3, so 4 is the first one out of range.
    appendchildnode(appendchildnode(lists, "list", 4), "name", "Beyond");
    appendchildnode(lists, "book");
  });
  EXPECT_EQ(hero.list_types, (std::array<int32_t, 4>{0, 2, 0, 1}));
  EXPECT_EQ(hero.list_names[1], "Both");
  EXPECT_EQ(hero.spell_lists[1][2].attack, 9);
  EXPECT_EQ(hero.spell_lists[1][2].learned, 0) << "itemlearn wins over learnlev";
  EXPECT_EQ(hero.spell_lists[3][0].attack, 0) << "a spell without an attack is empty";
  EXPECT_EQ(hero.spell_lists[3][0].learned, 5);
  EXPECT_TRUE(logged("out-of-bounds spell slot 24"));
  EXPECT_TRUE(logged("out-of-bounds spell slot -1"));
  EXPECT_TRUE(logged("out-of-bounds spell list 4 for hero Mage"));
  // The whole message is matched, with its number and node path, so changing either in the
  // loader's log text breaks this test.
  EXPECT_TRUE(logged("loading:1947, in load_hero_from_reload: unexpected node list:/spells/charm"));
  EXPECT_TRUE(logged("loading:1952, in load_hero_from_reload: unexpected node _ch1://book"));
}

TEST_F(HeroDefs, TagsChecksAndCounterAttacksOutOfRange) {
  HeroDef hero = read_node([](Node* node) {
    appendchildnode(node, "name", "Tank");
    Node* tags = appendchildnode(node, "tags");
    appendchildnode(tags, "is_leader", 40);
    Node* checks = appendchildnode(tags, "checks");
    Node* job = appendchildnode(checks, "range");
    // A range of an unsupported kind is logged and dropped, not stored as an empty entry. That is
    // why the level check after it ends up at index 0.
    appendchildnode(job, "kind", "job");
    appendchildnode(job, "tag", 50);
    Node* level = appendchildnode(checks, "range");
    appendchildnode(level, "kind", "level");
    appendchildnode(level, "tag", 51);
    appendchildnode(level, "min", 2);
    appendchildnode(level, "max", 9);
    Node* counters = appendchildnode(node, "counterattacks");
    Node* elemental = appendchildnode(counters, "elemental");
    // Element 64 is the first past 0..63 and comes before a valid one, so the test also shows that
    // a bad entry does not end the loop. The valid attack 6 is kept as 7.
    appendchildnode(appendchildnode(elemental, "element", 64), "attack", 1);
    appendchildnode(appendchildnode(elemental, "element", 0), "attack", 6);
    Node* stats = appendchildnode(counters, "statdamage");
    // The stat array has 12 entries, so 12 is just past its end and -3 lies before its start. The
    // array must stay all zero.
    appendchildnode(appendchildnode(stats, "stat", 12), "attack", 1);
    appendchildnode(appendchildnode(stats, "stat", -3), "attack", 1);
  });
  EXPECT_EQ(hero.leader_tag, 40);
  // The lines below index checks[0], so an empty vector has to stop the test here.
  ASSERT_EQ(hero.checks.size(), 1u);
  EXPECT_EQ(hero.checks[0].kind, tag_check_level);
  EXPECT_EQ(hero.checks[0].tag, 51);
  EXPECT_EQ(hero.checks[0].min, 2);
  EXPECT_EQ(hero.checks[0].max, 9);
  EXPECT_EQ(hero.elemental_counter_attacks[0], 7);
  EXPECT_EQ(hero.stat_counter_attacks, (std::array<int32_t, 12>{}));
  EXPECT_TRUE(logged("load_hero_from_reload: Unsupported hero tag check range kind \"job\" for Tank"));
  EXPECT_TRUE(logged("out-of-bounds elemental 64 for hero Tank counter attacks"));
  EXPECT_TRUE(logged("out-of-bounds stat 12 for hero Tank counter attacks"));
  EXPECT_TRUE(logged("out-of-bounds stat -3 for hero Tank counter attacks"));
}

TEST_F(HeroDefs, UnexpectedNodesAreLoggedAtEveryLevel) {
  HeroDef hero = read_node([](Node* node) {
    appendchildnode(node, "name", "Odd");
    // One unknown node is placed at each level the loader walks: the hero itself, appearance,
    // tags, checks, and the counterattacks with their three groups.
    appendchildnode(node, "mystery");
    appendchildnode(appendchildnode(node, "appearance"), "hat");
    Node* tags = appendchildnode(node, "tags");
    appendchildnode(tags, "is_sad");
    appendchildnode(appendchildnode(tags, "checks"), "window");
    Node* counters = appendchildnode(node, "counterattacks");
    Node* nonelemental = appendchildnode(counters, "nonelemental");
    // Stored attack 2 is kept as 3, which shows that the unknown sibling after it does not spoil
    // the value already read.
    appendchildnode(nonelemental, "attack", 2);
    appendchildnode(nonelemental, "power");
    appendchildnode(appendchildnode(counters, "elemental"), "fire");
    appendchildnode(appendchildnode(counters, "statdamage"), "luck");
    appendchildnode(counters, "magic");
    appendchildnode(node, "default_weapon", 6);   // reading goes on after them all
  });
  EXPECT_EQ(hero.nonelemental_counter_attack, 3);
  EXPECT_EQ(hero.default_weapon, 6);
  const char* lines[] = {
      "loading:2010, in load_hero_from_reload: unexpected node parent:/mystery",
      "loading:1915, in load_hero_from_reload: unexpected node _ch1://hat",
      "loading:1979, in load_hero_from_reload: unexpected node _ch1://is_sad",
      "loading:1978, in load_hero_from_reload: unexpected node _ch5://window",
      "loading:1983, in load_hero_from_reload: unexpected node _ch7://power",
      "loading:1994, in load_hero_from_reload: unexpected node _ch7://fire",
      "loading:2005, in load_hero_from_reload: unexpected node _ch7://luck",
      "loading:2006, in load_hero_from_reload: unexpected node _ch1://magic",
  };
  for (const char* line : lines) EXPECT_TRUE(logged(line)) << line;
}

TEST_F(HeroDefs, ElementalsOutOfRangeNameTheHero) {
  HeroDef hero = read_node([](Node* node) {
    appendchildnode(node, "name", "Imp");
    Node* elements = appendchildnode(node, "elements");
    // Element 63 is the last valid one and 64 the first invalid one. The value 0.5 is exact in a
    // float, so it can be compared with EXPECT_EQ.
    appendchildnode(appendchildnode(elements, "element", 63), "damage", 0.5);
    appendchildnode(appendchildnode(elements, "element", 64), "damage", 0.5);
  });
  EXPECT_EQ(hero.elementals[63], 0.5f);
  EXPECT_TRUE(logged("out-of-bounds elemental 64 for hero 0: Imp"));
}

// ---- ".dt0" -------------------------------------------------------------------------------

TEST_F(HeroDefs, OldRecordWhenTheDocumentLacksTheHero) {
  const HeroDef zero = fixtures::sample_hero(0);
  const HeroDef want = fixtures::sample_hero(2);
  // A record's place in the lump is its hero id, so a default hero fills place 1 to bring the
  // wanted one to place 2.
  write("game.dt0", fixtures::hero_dt0_record(zero) + fixtures::hero_dt0_record(HeroDef(1)) +
                        fixtures::hero_dt0_record(want));
  // The first pass has no "heroes.reld" at all. The second has one that holds only hero 0, so hero
  // 2 must still be taken from the lump.
  for (bool with_document : {false, true}) {
    if (with_document) write_heroes({{0, &zero}});
    HeroDef got;
    loadherodata(got, 2);
    expect_same_dt0_fields(got, want);
    EXPECT_EQ(got.exp_mult, 0.2) << "not in the old record";
    EXPECT_TRUE(got.checks.empty());
    EXPECT_EQ(GetInteger(got.reld), 2);
    // The old record yields no node of its own, so the hero keeps the fresh one with its six
    // default menus.
    EXPECT_EQ(NumChildren(GetChildByName(got.reld, "battle_menus")), 6);
  }
  EXPECT_EQ(getheroname(0, false), "Hero0");
}

TEST_F(HeroDefs, OldRecordsOutOfBoundsOrMissing) {
  write("game.dt0", fixtures::hero_dt0_record(fixtures::sample_hero(0)));
  for (int id : {-1, 10}) {
    // Sample values are put in first, to show that even a refused id leaves a clean new definition
    // and not the old content.
    HeroDef hero = fixtures::sample_hero(6);
    load_hero_from_old_dt0(hero, dir.at("game.dt0"), id);
    EXPECT_TRUE(logged("load_hero_from_old_dt0: out of bounds record " + std::to_string(id)));
    expect_same_hero(hero, HeroDef(id));
  }
  // Hero 5 lies past the end of the lump, and a missing lump holds none.
  const std::string before = log();
  // Id 5 is within 0..9, so it passes the bounds check and the load comes up short only because
  // there is no data. That case gives defaults without a log line.
  for (const std::string& file : {dir.at("game.dt0"), dir.at("none.dt0")}) {
    HeroDef hero;
    load_hero_from_old_dt0(hero, file, 5);
    expect_same_hero(hero, HeroDef(5));
  }
  EXPECT_EQ(log(), before) << "nothing is reported";
}

TEST_F(HeroDefs, ShortOldRecordsKeepDefaultsBeyondTheirEnd) {
  // 636-byte records (318 words) end inside the elementals: eight of them fit.
  set_record_bytes(636);
  HeroDef want = fixtures::sample_hero(1);
  // Multiples of 0.125 are exact in a float, so values can be compared directly. Element 3, for
  // example, is 0.375.
  for (int e = 0; e < 64; ++e) want.elementals[size_t(e)] = 0.125f * float(e);
  write("game.dt0", fixtures::hero_dt0_record(HeroDef(0), 636) +
                        fixtures::hero_dt0_record(want, 636));
  HeroDef got;
  loadherodata(got, 1);
  EXPECT_EQ(got.hand_b, want.hand_b);
  for (int e = 0; e < 8; ++e) EXPECT_EQ(got.elementals[size_t(e)], want.elementals[size_t(e)]);
  for (int e = 8; e < 64; ++e) EXPECT_EQ(got.elementals[size_t(e)], 1.0f) << e;

  // A record size that cuts the name keeps a new definition's values.
  set_record_bytes(20);
  // The name field takes a length word and 16 character words, 34 bytes in all, so a 20-byte
  // record ends inside it. The record is made from a sample hero, so any value taken from it would
  // stand out from the defaults.
  write("game.dt0", fixtures::hero_dt0_record(want, 20));
  // got still holds hero 1 from the load above, so this also checks that its values are cleared.
  loadherodata(got, 0);
  expect_same_hero(got, HeroDef(0));
}

TEST_F(HeroDefs, OldRecordElementCountIsBounded) {
  HeroDef want = fixtures::sample_hero(0);
  // Element 10 differs from the default in the record. With a count of 10 only elements 0..9 are
  // read, so this one has to stay 1.0.
  want.elementals[10] = 3.0f;
  write("game.dt0", fixtures::hero_dt0_record(want));
  struct Case {
    int count;
    // The count is limited to 0..64: -5 reads nothing, and 500 reads 64 without running past the
    // array.
    int read;   // elements taken from the record
  } cases[] = {{10, 10}, {0, 0}, {-5, 0}, {500, 64}};
  for (const Case& c : cases) {
    // The lump is written once and stays the same. Only the element count changes between the
    // cases.
    gen[89] = c.count;
    HeroDef got;
    load_hero_from_old_dt0(got, dir.at("game.dt0"), 0);
    for (int e = 0; e < 64; ++e)
      EXPECT_EQ(got.elementals[size_t(e)], e < c.read ? want.elementals[size_t(e)] : 1.0f)
          << c.count << " " << e;
  }
}

TEST_F(HeroDefs, OldRecordStringsAreClampedToTheirFields) {
  std::string record = fixtures::hero_dt0_record(HeroDef(0));
  record[0] = char(40);   // name length 40 in a field of 16
  // Each character takes one word with its code in the low byte, and word 0 is the length.
  // Character i is therefore at byte 2 + 2 * i, which puts the last one, "p", at byte 32. A length
  // of 40 must stop there and not run into the next field.
  for (int i = 0; i < 16; ++i) record[size_t(2 + 2 * i)] = char('a' + i);
  // Both bytes 0xFF make the signed word -1, which has to read as an empty name.
  record[2 * 243] = char(0xFF), record[2 * 243 + 1] = char(0xFF);   // list 0 length -1
  record[2 * 254] = char(3);                                          // list 1 length 3
  // The word here is 0x0178. Only its low byte 0x78 is the character, so the name still begins
  // with "x".
  record[2 * 255] = 'x', record[2 * 255 + 1] = 1;                     // high byte ignored
  record[2 * 256] = 'y', record[2 * 257] = 'z';
  write("game.dt0", record);
  HeroDef got;
  load_hero_from_old_dt0(got, dir.at("game.dt0"), 0);
  EXPECT_EQ(got.name, "abcdefghijklmnop");
  EXPECT_EQ(got.list_names[0], "");
  EXPECT_EQ(got.list_names[1], "xyz");
}

// ---- Names --------------------------------------------------------------------------------

TEST_F(HeroDefs, HeroNamesWithAndWithoutDefaults) {
  HeroDef named = fixtures::sample_hero(1);
  HeroDef unnamed = fixtures::sample_hero(3);
  unnamed.name = "";
  write_heroes({{1, &named}, {3, &unnamed}});
  EXPECT_EQ(getheroname(1, true), "Hero1");
  // The substitute name has a space before the number, which tells it apart from the sample's own
  // "Hero3".
  EXPECT_EQ(getheroname(3, true), "Hero 3");
  EXPECT_EQ(getheroname(3, false), "");
  EXPECT_EQ(getheroname(-2, true), "Hero -2");
  EXPECT_EQ(getheroname(-2, false), "");
  // A negative id must be caught before any load, since load_hero_from_old_dt0 would log it as out
  // of bounds.
  EXPECT_FALSE(logged("out of bounds record -2")) << "a negative id loads nothing";
}

// ---- "heroform.reld" ----------------------------------------------------------------------

class HeroFormations : public HeroDefs {
 protected:
  // As with heroes, fill cannot capture. Open lazy files are closed first because a test may
  // already have loaded from this name.
  void write_forms(void (*fill)(Node* root)) {
    Doc* doc = fixtures::new_document("heroforms");
    fill(DocumentRoot(doc));
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_document(dir.at("heroform.reld"), doc));
    FreeDocument(doc);
  }
  // Slot i stands at x = 16 + 8 * i and y = 40 + 20 * i with its own number as marker, so slot 2
  // is at 32, 80 with marker 2.
  static void expect_defaults(const HeroFormation& f) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(f.slots[size_t(i)].marker, i);
      EXPECT_EQ(f.slots[size_t(i)].x, 16 + 8 * i);
      EXPECT_EQ(f.slots[size_t(i)].y, 40 + 20 * i);
    }
  }
};

TEST_F(HeroFormations, DefaultsWhenTheFileOrFormationIsMissing) {
  HeroFormation formation;
  // Values that match no default are set, so the load has to reset the slot even though there is
  // no "heroform.reld" yet.
  formation.slots[2] = {9, 9, 9};
  load_hero_formation(formation, 2);
  expect_defaults(formation);
  // The file now exists but holds only formation 1, so asking for 2 must give the defaults and
  // take nothing from its neighbour.
  write_forms([](Node* root) {
    Node* form = appendchildnode(root, "form", 1);
    appendchildnode(appendchildnode(appendchildnode(form, "slot", 0), "stance", 0), "x", 5);
  });
  load_hero_formation(formation, 2);
  expect_defaults(formation);
}

TEST_F(HeroFormations, StancesAndDamage) {
  write_forms([](Node* root) {
    appendchildnode(root, "form", 0);
    Node* form = appendchildnode(root, "form", 3);
    Node* slot0 = appendchildnode(form, "slot", 0);
    // Reading stance 0 of a slot sets its marker to -1, which is how the checks below tell a
    // stored slot from a default one.
    Node* stance = appendchildnode(slot0, "stance", 0);
    appendchildnode(stance, "x", 100);
    appendchildnode(stance, "y", -20);
    Node* slot2 = appendchildnode(form, "slot", 2);
    // Only y is stored, so x stays at the default for slot 2, 16 + 8 * 2 = 32.
    appendchildnode(appendchildnode(slot2, "stance", 0), "y", 7);   // x kept
    Node* slot3 = appendchildnode(form, "slot", 3);
    // Stance 0 is the only one accepted. Stance 1 is logged and its x of 1 ignored, so slot 3
    // keeps marker 3 and x 40.
    appendchildnode(appendchildnode(slot3, "stance", 1), "x", 1);
    appendchildnode(slot3, "pose");
    // Formations have slots 0..3, so 4 is reported and nothing is stored for it.
    appendchildnode(appendchildnode(form, "slot", 4), "stance", 0);
    appendchildnode(form, "row");
    // This comes after the matching formation and must still be logged, so the loader cannot stop
    // at the first match.
    appendchildnode(root, "layout");
    // A second formation of the same number is not read.
    appendchildnode(appendchildnode(appendchildnode(root, "form", 3), "slot", 1), "stance", 0);
  });
  HeroFormation f;
  load_hero_formation(f, 3);
  EXPECT_EQ(f.slots[0].marker, -1);
  EXPECT_EQ(f.slots[0].x, 100);
  EXPECT_EQ(f.slots[0].y, -20);
  // The second formation 3 has a stance 0 for slot 1, which would have set the marker to -1. A
  // marker of 1 shows that it was left unread.
  EXPECT_EQ(f.slots[1].marker, 1);
  EXPECT_EQ(f.slots[2].marker, -1);
  EXPECT_EQ(f.slots[2].x, 32);
  EXPECT_EQ(f.slots[2].y, 7);
  EXPECT_EQ(f.slots[3].marker, 3);
  EXPECT_EQ(f.slots[3].x, 40);
  const char* lines[] = {
      "form 3 slot 3 nonzero stance is not allowed (1)",
      "loading:5860, in load_hero_formation: unexpected node slot:/pose",
      "form 3 slot 4 is invalid",
      "loading:5865, in load_hero_formation: unexpected node form:/row",
      "loading:5868, in load_hero_formation: unexpected node heroforms:/layout",
  };
  for (const char* line : lines) EXPECT_TRUE(logged(line)) << line;
}

}  // namespace
