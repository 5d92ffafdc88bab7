// Hidden hero stats by the definition's stat options, and integer settings
// going to the game's file only when it already has the key.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/hero_defs.h"
#include "menus/equip_screen.h"
#include "menus/hero_stat_options.h"
#include "core/needs_game.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "game/game_state.h"
#include "storage/reload.h"
#include "storage/settings.h"
#include "fixtures/lumps.h"
#include "support/game_state_hooks.h"
#include "support/test_files.h"

namespace {

using namespace Reload;

TEST(HeroStatHidden, OnlyStatsWithAHideNode) {
  HeroDef def;
  EXPECT_FALSE(hero_stat_hidden(def, 0)) << "no document";
  def.reld.reset(new_global_reload_node("hero"));
  Node* options = appendchildnode(def.reld, "stat_options");
  appendchildnode(appendchildnode(options, "stat", int64_t{3}), "hide");
  appendchildnode(options, "stat", int64_t{5});   // listed, not hidden
  struct Case { int stat; bool hidden; };
  for (const Case& c : {Case{3, true}, Case{5, false}, Case{0, false}, Case{-1, false}})
    EXPECT_EQ(hero_stat_hidden(def, c.stat), c.hidden) << c.stat;
}

// The equip and status screens ask by party slot: the hero's definition is
// read from the game, and a "hide" node with no value hides the stat there
// too, as it does in battle.
TEST(HeroStatHidden, ThePartyScreensAskTheDefinitionByTheSameRule) {
  fixtures::TempDir dir{"qnd_stat_hidden"};
  const std::string saved_dir = workingdir;
  workingdir = dir.path() + "/";
  Doc* doc = fixtures::new_document("heroes");
  Node* hero = fixtures::append_hero_node(DocumentRoot(doc), 0, fixtures::sample_hero(0));
  Node* options = GetChildByName(hero, "stat_options");
  if (!options) options = appendchildnode(hero, "stat_options");
  appendchildnode(appendchildnode(options, "stat", int64_t{3}), "hide");
  ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), doc));
  FreeDocument(doc);
  reset_game_state_records();
  gam.hero[0].id = 0;
  EXPECT_TRUE(hero_stat_hidden_for(0, 3));
  EXPECT_FALSE(hero_stat_hidden_for(0, 2));
  EXPECT_FALSE(hero_stat_hidden_for(1, 3)) << "an empty slot hides nothing";
  reset_game_state_records();
  workingdir = saved_dir;
}

// The settings writer ends lines with CR LF; only the lines matter here.
std::string lines_of(const std::string& path) {
  std::string text = read_file(path);
  std::erase(text, '\r');
  return text;
}

class ConfigInt : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_global = global_config_file;
    saved_game = game_config_file;
    global_config_file = dir.path() + "/global.ini";
    game_config_file = dir.path() + "/game.ini";
  }
  void TearDown() override {
    global_config_file = saved_global;
    game_config_file = saved_game;
  }
  fixtures::TempDir dir{"qnd_config_int"};
  std::string saved_global, saved_game;
};

TEST_F(ConfigInt, GameFileWhenItHasTheKeyElseGlobalAdded) {
  write_file(game_config_file, "gfx.zoom = 2\n");
  write_config_int("gfx.zoom", 4);
  write_config_int("gfx.resolution_w", -320);
  EXPECT_EQ(lines_of(game_config_file), "gfx.zoom = 4\n");
  EXPECT_EQ(lines_of(global_config_file), "gfx.resolution_w = -320\n");
  game_config_file.clear();
  write_config_int("gfx.zoom", 3);
  EXPECT_EQ(lines_of(global_config_file), "gfx.resolution_w = -320\ngfx.zoom = 3\n");
}

}  // namespace
