// Passes over many definitions held in memory: the hero document read and
// written once (HeroesDocument) and the UI colours of many palettes stored
// with the settings document written once. Each writes the same bytes as
// storing one record at a time, which loads and writes its files per record.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "fixtures/demo_game.h"
#include "fixtures/documents.h"
#include "fixtures/game_data.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "gamedata/general_settings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/heroes_document.h"
#include "gamedata/other_writers.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/settings.h"
#include "support/game_folder.h"

namespace {

// The files of a game folder after change ran in it: the folder holds the
// given lumps, binsize.bin of the current sizes and the fix bit of current
// hero elementals, and gen[35] (last hero) and gen[79] (last palette) as given.
std::vector<std::string> files_after(const std::vector<fixtures::Lump>& lumps, int32_t last_hero,
                                     int32_t last_palette, const std::vector<std::string>& read,
                                     const std::function<void()>& change) {
  fixtures::TempDir dir{"qnd_def_passes"};
  for (const fixtures::Lump& lump : lumps) fixtures::write_file_bytes(dir.at(lump.name), lump.data);
  fixtures::write_file_bytes(dir.at("binsize.bin"), fixtures::word_bytes(fixtures::current_binsize));
  std::vector<std::string> out;
  {
    GameInFolder game(dir.path());
    const std::vector<int32_t> saved_gen = gen;
    gen.assign(500, 0);
    gen[35] = last_hero;
    gen[79] = last_palette;
    gen[89] = 64;
    clear_record_sizes_cache();
    clear_stored_fixbits();
    setfixbit(15, true);   // the hero elementals are of the current form
    close_general_reld();
    change();
    close_general_reld();
    really_close_lazy_files();
    gen = saved_gen;
    clear_record_sizes_cache();
    clear_stored_fixbits();
  }
  for (const std::string& name : read) out.push_back(fixtures::read_file_bytes(dir.at(name)));
  return out;
}

// What the upgrader does to each hero.
void give_new_fields(HeroDef& hero) {
  hero.portrait_pic = -1;
  hero.portrait_pal = -1;
  hero.elementals[3] = 0.5f;
}

// The demo's heroes, and many: the demo's document, a ".dt0" for some more
// heroes, and heroes past both that read as new.
std::vector<fixtures::Lump> hero_lumps(int dt0_heroes) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  std::vector<fixtures::Lump> out = {fixtures::lump_named(lumps, "heroes.reld")};
  std::string dt0;
  for (int id = 0; id < dt0_heroes; ++id) dt0 += fixtures::hero_dt0_record(fixtures::sample_hero(id));
  out.push_back({"game.dt0", dt0});
  return out;
}

TEST(DefinitionPasses, HeroPassWritesWhatSavingEachHeroWrites) {
  const std::vector<std::string> files = {"heroes.reld", "game.dt0"};
  struct Case {
    const char* what;
    int dt0_heroes;
    int32_t last_hero;
  };
  for (const Case& c : {Case{"the demo", 3, 2}, Case{"many heroes", 100, 199}}) {
    const std::vector<fixtures::Lump> lumps = hero_lumps(c.dt0_heroes);
    const auto each = files_after(lumps, c.last_hero, 0, files, [&] {
      for (int id = 0; id <= c.last_hero; ++id) {
        HeroDef hero;
        loadherodata(hero, id);
        give_new_fields(hero);
        saveherodata(hero, id);
      }
    });
    const auto pass = files_after(lumps, c.last_hero, 0, files, [&] {
      HeroesDocument heroes(true);
      for (int id = 0; id <= c.last_hero; ++id) {
        HeroDef hero;
        heroes.load(hero, id);
        give_new_fields(hero);
        heroes.save(hero, id);
      }
      heroes.write();
    });
    ASSERT_FALSE(each[0].empty()) << c.what;
    EXPECT_TRUE(each == pass) << c.what;
  }
}

TEST(DefinitionPasses, ReadingPassReadsWhatEachLookupReads) {
  const std::vector<fixtures::Lump> lumps = hero_lumps(20);
  files_after(lumps, 40, 0, {}, [] {
    HeroesDocument heroes(false);
    for (int id = 0; id <= 40; ++id) {
      HeroDef one, in_pass;
      loadherodata(one, id);
      heroes.load(in_pass, id);
      EXPECT_EQ(in_pass.name, one.name) << id;
      EXPECT_EQ(in_pass.walk_pic, one.walk_pic) << id;
      EXPECT_EQ(in_pass.checks.size(), one.checks.size()) << id;
      EXPECT_EQ(in_pass.elementals, one.elementals) << id;
    }
  });
}

// A hero count can name more heroes than are stored: those read as new
// definitions, and a pass can tell them without reading anything. The
// ".dt0" here ends 10 bytes into hero 20's record, which counts as stored.
TEST(DefinitionPasses, HeroesPastTheStoredRecordsReadAsNew) {
  std::vector<fixtures::Lump> lumps = hero_lumps(20);
  fixtures::lump_named(lumps, "game.dt0").data += std::string(10, '\x01');
  files_after(lumps, 4999, 0, {}, [] {
    HeroesDocument heroes(false);
    struct Case {
      int id;
      bool stored;
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{19, true}, Case{20, true}, Case{21, false},
                         Case{4999, false}, Case{-1, false}}) {
      EXPECT_EQ(heroes.has_record(c.id), c.stored) << c.id;
    }
    HeroDef past;
    heroes.load(past, 4999);
    const HeroDef fresh(4999);
    EXPECT_EQ(past.name, fresh.name);
    EXPECT_EQ(past.walk_pal, fresh.walk_pal);
    EXPECT_EQ(past.elementals, fresh.elementals);
    EXPECT_TRUE(past.reld) << "the default battle menus, as a new definition has";
  });
}

// The pass finds a hero's node as a path lookup does, whatever order or
// repeats the document holds: the first "hero" node of the id, never a node
// of another name or one that holds no number. A hero the pass saves is
// found by its next lookup.
TEST(DefinitionPasses, PassLooksUpTheNodeAPathLookupFinds) {
  Reload::Doc* doc = fixtures::new_document("heroes");
  Reload::Node* root = Reload::DocumentRoot(doc);
  auto named = [](const char* name) {
    HeroDef hero = fixtures::sample_hero(3);
    hero.name = name;
    return hero;
  };
  fixtures::append_hero_node(root, 5, named("five"));
  fixtures::append_hero_node(root, 1, named("one"));
  fixtures::append_hero_node(root, 5, named("second five"));
  Reload::appendchildnode_int(root, "villain", 2);
  Reload::appendchildnode(root, "hero", "3");
  fixtures::TempDir tmp{"qnd_def_passes_doc"};
  ASSERT_TRUE(fixtures::write_document(tmp.at("heroes.reld"), doc));
  Reload::FreeDocument(doc);
  const std::string bytes = fixtures::read_file_bytes(tmp.at("heroes.reld"));
  files_after({{"heroes.reld", bytes}, {"game.dt0", ""}}, 9, 0, {}, [] {
    HeroesDocument heroes(true);
    struct Case {
      int id;
      const char* name;   // nullptr: not stored
    };
    for (const Case c : {Case{5, "five"}, Case{1, "one"}, Case{2, nullptr}, Case{3, nullptr},
                         Case{0, nullptr}}) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(heroes.has_record(c.id), c.name != nullptr);
      if (!c.name) continue;
      HeroDef hero;
      heroes.load(hero, c.id);
      EXPECT_EQ(hero.name, c.name);
    }
    HeroDef added = fixtures::sample_hero(4);
    added.name = "seven";
    heroes.save(added, 7);
    added.name = "five again";
    heroes.save(added, 5);
    HeroDef back;
    heroes.load(back, 7);
    EXPECT_EQ(back.name, "seven");
    heroes.load(back, 5);
    EXPECT_EQ(back.name, "five again");
  });
}

TEST(DefinitionPasses, UIColoursOfManyPalettesWriteTheSettingsOnce) {
  const std::vector<std::string> files = {"general.reld", "uicolors.bin"};
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  const std::vector<fixtures::Lump> start = {fixtures::lump_named(lumps, "general.reld")};
  auto colours_of = [](int p, UIColors& colours, BoxStyles& boxes) {
    for (int i = 0; i < 60; ++i) colours[size_t(i)] = (i * 7 + p) % 256;
    for (int k = 0; k < 15; ++k) boxes[size_t(k)] = {p % 256, k, (p + k) % 3};
  };
  for (int32_t last : {0, 149}) {
    const auto each = files_after(start, 0, last, files, [&] {
      for (int p = 0; p <= last; ++p) {
        UIColors colours{};
        BoxStyles boxes{};
        colours_of(p, colours, boxes);
        SaveUIColors(colours, boxes, p);
      }
    });
    const auto pass = files_after(start, 0, last, files, [&] {
      for (int p = 0; p <= last; ++p) {
        UIColors colours{};
        BoxStyles boxes{};
        colours_of(p, colours, boxes);
        SaveUIColors(colours, boxes, p, false);
      }
      save_general_reld();
    });
    ASSERT_EQ(each[1].size(), size_t(last + 1) * 126) << last;
    EXPECT_TRUE(each == pass) << last;
  }
}

}  // namespace
