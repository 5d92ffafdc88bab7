// Settings files: line matching and the "game." priority, the lookups over
// the game's and the global file, the one-line rewrite, the settings paths,
// the build-information node, and the enginetool ini commands.
#include "storage/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "core/os.h"
#include "core/version.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/support_filelayer.h"
#include "support/core_state_hooks.h"
#include "support/storage_state_hooks.h"
#include "support/test_files.h"

using namespace filelayer_test;

namespace {

// The settings code under test works on process-wide strings such as app_dir, settings_dir and
// workingdir, so the fixture saves them before each test and puts them back afterwards. Without
// that, a path set by one test would steer the lookups of the next.
class Settings : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    reset_error_reporter_state();
    set_message_fallback_waits_for_tests(false);
    reset_settings_state();
    saved_app_dir = app_dir;
    saved_settings_dir = settings_dir;
    saved_workingdir = workingdir;
    // Points the settings folder into the test's own directory, so tests that create per-game
    // folders or a global file leave the real settings alone.
    settings_dir = at("settings");
    std::filesystem::create_directories(settings_dir);
  }
  void TearDown() override {
    reset_settings_state();
    app_dir = saved_app_dir;
    settings_dir = saved_settings_dir;
    workingdir = saved_workingdir;
    reset_error_reporter_state();
    FileLayerTest::TearDown();
  }
  std::string saved_app_dir, saved_settings_dir, saved_workingdir;
};

// ---------------------------------------------------------------------------
// Matching lines

TEST_F(Settings, ReadIniStrLineMatching) {
  // The near misses stand before the real line on purpose: a lax match for gfx.zoom would return
  // 9, 8 or 7 from positions 0, 2 and 3 instead of 4 from position 4. That line also differs in
  // case and has blanks around "=" and at its end, none of which may matter.
  std::vector<std::string> lines{
      "# gfx.zoom = 9",      // a comment
      "[gfx]",
      " gfx.zoom = 8",       // leading blank: not a setting
      "gfx.zoomx = 7",       // another key
      "GFX.Zoom   =   4   ",
      "gfx.zoom = 5",        // the first line wins
      "gfx.tab =\tx\t",      // only spaces are trimmed
      "gfx.empty =",
  };
  // The index is the zero-based position of the matching line, or -1 when the default is returned.
  // It is what tells a key with an empty value (gfx.empty, "" at 7) from a missing one. "gfx.zoo"
  // and "gfx" check that neither the start of a key nor a section heading counts as a match.
  struct Case {
    const char* key;
    const char* value;
    int index;
  } cases[] = {
      {"gfx.zoom", "4", 4},       {"gfx.zoomx", "7", 3}, {"gfx.tab", "\tx\t", 6},
      {"gfx.empty", "", 7},       {"gfx.zoo", "dflt", -1}, {"gfx", "dflt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // 99 is neither a position in the list nor -1, so the check below also proves that a miss
    // writes the index.
    int index = 99;
    EXPECT_EQ(READ_INI_STR(lines, c.key, "dflt", index), c.value);
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(Settings, EmptyKeyIsRefused) {
  // Taken literally, an empty key would match both lines: nothing stands before "=" in the first,
  // and nothing follows "game." in the second. The refusal therefore has to come before any
  // matching.
  std::vector<std::string> lines{" = 1", "game. = 2"};
  int index = 99;
  EXPECT_EQ(READ_INI_STR(lines, "", "d", index), "d");
  EXPECT_EQ(index, -1);
  EXPECT_EQ(read_ini_lines(lines, "", "d", index), "d");
  EXPECT_EQ(index, -1);
  EXPECT_NE(logged().find("READ_INI_STR: Can't read empty key from ini file"), std::string::npos);
  // Adding is allowed here, so the false comes from the empty key and not from the key being
  // absent.
  EXPECT_FALSE(write_ini_value(at("e.ini"), "", "x", true));
  EXPECT_FALSE(std::filesystem::exists(at("e.ini")));
}

TEST_F(Settings, GamePrefixWinsWhereverItStands) {
  // The prefixed line stands second and in capitals, so neither the first-line rule nor letter
  // case can decide the result.
  std::vector<std::string> lines{"gfx.zoom = 2", "GAME.GFX.ZOOM=3"};
  int index = -1;
  EXPECT_EQ(read_ini_lines(lines, "gfx.zoom", "", index), "3");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(read_ini_lines(lines, "gfx.other", "d", index), "d");
  EXPECT_EQ(index, -1);

  write_bytes(at("g.ini"), "gfx.zoom = 2\r\nGAME.GFX.ZOOM=3\r\n");
  global_config_file = at("g.ini");
  EXPECT_EQ(read_config_int("gfx.zoom", 0), 3);

  // A write goes to the line that wins.
  EXPECT_TRUE(write_ini_value(at("g.ini"), "gfx.zoom", "7", false));
  // Everything up to "=" stays as written and one blank is put before the new value, hence "= 7"
  // although the old line had no blank there. The losing line keeps its 2; changing that one
  // instead would make the write invisible to the next read.
  EXPECT_EQ(read_bytes(at("g.ini")), "gfx.zoom = 2\r\nGAME.GFX.ZOOM= 7\r\n");
}

// ---------------------------------------------------------------------------
// Rewriting one line

TEST_F(Settings, WriteChangesExactlyOneLineAndKeepsCrLf) {
  const std::string head = "# settings\r\n[gfx]\r\n";
  const std::string tail = "Gfx.Margin   = 3 trailing text\r\n\r\nend\r\n";
  write_bytes(at("c.ini"), head + "gfx.zoom=   4   \r\n" + tail);
  int index = -1;
  EXPECT_EQ(read_ini_file(at("c.ini"), "gfx.zoom", "", index), "4");
  EXPECT_EQ(index, 2);

  EXPECT_TRUE(write_ini_value(at("c.ini"), "gfx.zoom", "5", false));
  // The three blanks after "=" become one and the trailing blanks go, because the value part is
  // written anew rather than patched.
  EXPECT_EQ(read_bytes(at("c.ini")), head + "gfx.zoom= 5\r\n" + tail);

  // The key as written in the file, its case and the blanks before "=" stay;
  // everything after "=" is replaced.
  EXPECT_TRUE(write_ini_value(at("c.ini"), "gfx.margin", "6", true));
  EXPECT_EQ(read_bytes(at("c.ini")),
            head + "gfx.zoom= 5\r\n" + "Gfx.Margin   = 6\r\n\r\nend\r\n");
  EXPECT_FALSE(std::filesystem::exists(at("c.ini.tmp")));
}

TEST_F(Settings, MissingKeyIsAppendedOnlyWhenAsked) {
  const std::string before = "; comment\r\ngfx.zoom = 2\r\n";
  write_bytes(at("a.ini"), before);
  // The last argument decides what happens to a key that no line has: false returns false and
  // leaves the bytes alone, true appends "key = value" as a new last line.
  EXPECT_FALSE(write_ini_value(at("a.ini"), "gfx.backend", "sdl", false));
  EXPECT_EQ(read_bytes(at("a.ini")), before);
  EXPECT_TRUE(write_ini_value(at("a.ini"), "gfx.backend", "sdl", true));
  EXPECT_EQ(read_bytes(at("a.ini")), before + "gfx.backend = sdl\r\n");

  // A missing file is created only when asked.
  EXPECT_FALSE(write_ini_value(at("new.ini"), "k", "v", false));
  EXPECT_FALSE(std::filesystem::exists(at("new.ini")));
  EXPECT_TRUE(write_ini_value(at("new.ini"), "k", "v", true));
  EXPECT_EQ(read_bytes(at("new.ini")), "k = v\r\n");
}

TEST_F(Settings, FileWithLfEndingsIsRewrittenWithCrLf) {
  write_bytes(at("lf.ini"), "a = 1\nb = 2\n");
  EXPECT_TRUE(write_ini_value(at("lf.ini"), "b", "3", false));
  // Line "a" was not the target, yet its ending changes too: the file is written back as a whole,
  // with CR LF after each line.
  EXPECT_EQ(read_bytes(at("lf.ini")), "a = 1\r\nb = 3\r\n");
}

TEST_F(Settings, WrittenValuesReadBackUnchanged) {
  // Each value strains the round trip differently: capitals, a blank inside a path, and nothing at
  // all. "a = b" comes back whole only if the line is split at its first "=".
  const std::vector<std::pair<std::string, std::string>> settings{
      {"gfx.fullscreen", "YES"},
      {"gfx.resolution_w", "320"},
      {"gfx.screenshot_dir", "/home/user/My Shots"},
      {"env.sys", "a = b"},
      {"gfx.empty", ""},
  };
  for (const auto& [key, value] : settings) EXPECT_TRUE(write_ini_value(at("r.ini"), key, value, true));
  // Rewrite each once more, so every value has been through a file with CR LF.
  for (const auto& [key, value] : settings) EXPECT_TRUE(write_ini_value(at("r.ini"), key, value, false));
  for (const auto& [key, value] : settings) {
    int index = -1;
    EXPECT_EQ(read_ini_file(at("r.ini"), key, "<none>", index), value) << key;
    EXPECT_GE(index, 0);
  }
  // Five settings must give exactly five line ends. More would mean that the second round appended
  // duplicates or left blank lines behind.
  EXPECT_EQ(count_of(read_bytes(at("r.ini")), "\r\n"), int(settings.size()));
}

TEST_F(Settings, LineBreaksInKeyOrValueAreRefused) {
  const std::string before = "k = old\r\n";
  write_bytes(at("n.ini"), before);
  // Written as it is, this value would end the "k" line and add a gfx.backend setting of its own.
  // Such input is refused outright, not trimmed, so the file keeps its old bytes.
  EXPECT_FALSE(write_ini_value(at("n.ini"), "k", "new\r\ngfx.backend = evil", true));
  EXPECT_FALSE(write_ini_value(at("n.ini"), "k", "new\n", true));
  EXPECT_FALSE(write_ini_value(at("n.ini"), "k\rx", "new", true));
  EXPECT_EQ(read_bytes(at("n.ini")), before);
}

// Denies every open of names containing "locked".
FilterAction deny_locked(const std::string& name, int, int) {
  // The test is for the word anywhere in the name, so a name derived from it, such as
  // locked.ini.tmp, is denied as well.
  return name.find("locked") != std::string::npos ? FILTER_DENY : FILTER_PLAIN;
}

TEST_F(Settings, UnreadableFileIsNeverRewritten) {
  const std::string before = "a = 1\r\nb = 2\r\n";
  write_bytes(at("locked.ini"), before);
  set_openfile_hook(deny_locked, true, true);
  // The key is new and adding is allowed, which is the dangerous case: if a file that cannot be
  // read counted as empty, the write would replace both settings with the single line "c = 3".
  EXPECT_FALSE(write_ini_value(at("locked.ini"), "c", "3", true));
  int index = 5;
  EXPECT_EQ(read_ini_file(at("locked.ini"), "a", "d", index), "d");
  EXPECT_EQ(index, -1);
  set_openfile_hook(nullptr, true, true);
  EXPECT_EQ(read_bytes(at("locked.ini")), before);
  EXPECT_NE(logged().find("lines_from_file: Couldn't open " + at("locked.ini")), std::string::npos);
}

TEST_F(Settings, UnwritableFolderFailsAndKeepsFile) {
  std::filesystem::create_directories(at("ro"));
  const std::string path = at("ro/s.ini");
  const std::string before = "a = 1\r\n";
  write_bytes(path, before);
  // Folder permissions do not bind every user, a superuser for instance, so the test is skipped
  // where they cannot be enforced.
  if (!make_unwritable(at("ro"))) GTEST_SKIP() << "cannot make a folder unwritable here";
  EXPECT_FALSE(write_ini_value(path, "a", "2", false));
  // Made writable again before the checks, since files in a read-only folder could not be removed
  // during cleanup.
  make_writable(at("ro"));
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// ---------------------------------------------------------------------------
// Lookups over the two files

TEST_F(Settings, GameFileFirstThenGlobal) {
  // Both files hold gfx.zoom and flag with different values, while gfx.backend and env.asiabuttons
  // are only here and num is only in the game's file. Each lookup below thus shows which file
  // answered.
  write_bytes(at("global.ini"),
              "gfx.zoom = 2\r\ngfx.backend = fb\r\nenv.asiabuttons = 1\r\nflag = off\r\n");
  write_bytes(at("game.ini"), "gfx.zoom = 3\r\nflag = yes\r\nnum = twelve\r\n");
  EXPECT_EQ(read_config_str("gfx.zoom", "d"), "d");   // no paths set

  global_config_file = at("global.ini");
  EXPECT_EQ(read_config_int("gfx.zoom", 0), 2);
  // True is -1 and false is 0. The default passed is the opposite of the expected result, so
  // falling back to it would fail the check; the same holds for "yes" further down.
  EXPECT_EQ(read_config_bool("flag", -1), 0);

  game_config_file = at("game.ini");
  EXPECT_EQ(read_config_int("gfx.zoom", 0), 3);
  EXPECT_EQ(read_config_str("gfx.backend", ""), "fb");  // only in the global file
  EXPECT_EQ(read_config_bool("flag", 0), -1);
  EXPECT_EQ(read_config_int("num", 17), 17);           // not a number
  EXPECT_EQ(read_config_int("missing", 17), 17);
  EXPECT_EQ(read_config_bool("missing", -1), -1);
  // The name is looked up as env.asiabuttons: the "env." prefix is added and case is ignored.
  EXPECT_EQ(read_env_setting("AsiaButtons"), "1");
  EXPECT_EQ(read_env_setting("sys"), "");

  // A game file that does not exist reads as empty, without a message.
  game_config_file = at("nothing.ini");
  EXPECT_EQ(read_config_int("gfx.zoom", 0), 2);
  EXPECT_EQ(logged().find("Missing file"), std::string::npos);
}

TEST_F(Settings, WriteConfigSettingPrefersGameFileOnlyWhenItHasTheKey) {
  write_bytes(at("global.ini"), "gfx.zoom = 2\r\n");
  write_bytes(at("game.ini"), "gfx.zoom = 3\r\n");
  global_config_file = at("global.ini");
  game_config_file = at("game.ini");

  write_config_setting("gfx.zoom", 4);
  EXPECT_EQ(read_bytes(at("game.ini")), "gfx.zoom = 4\r\n");
  EXPECT_EQ(read_bytes(at("global.ini")), "gfx.zoom = 2\r\n");

  // Neither file has this key, so it is appended to the global one; the game's file only takes
  // settings it already overrides.
  write_config_setting("sliceedit.show_sizes", "YES");
  EXPECT_EQ(read_bytes(at("game.ini")), "gfx.zoom = 4\r\n");
  EXPECT_EQ(read_bytes(at("global.ini")), "gfx.zoom = 2\r\nsliceedit.show_sizes = YES\r\n");

  // Without a game file the global file takes it, and no game file appears.
  game_config_file = at("absent.ini");
  write_config_setting("gfx.zoom", "5");
  EXPECT_FALSE(std::filesystem::exists(at("absent.ini")));
  EXPECT_EQ(read_config_int("gfx.zoom", 0), 5);
}

TEST_F(Settings, WriteGameConfigNeedsALoadedGame) {
  WRITE_GAME_CONFIG("game.gfx.margin", 3);
  EXPECT_NE(logged().find("WRITE_GAME_CONFIG: No game loaded, can't write game.gfx.margin"),
            std::string::npos);
  game_config_file = at("game.ini");
  WRITE_GAME_CONFIG("game.gfx.margin", 3);
  WRITE_GAME_CONFIG("game.gfx.backend", "sdl");
  // The game's file did not exist before these writes: the first creates it and the second
  // appends. The refused write before them left nothing behind to be applied later.
  EXPECT_EQ(read_bytes(at("game.ini")), "game.gfx.margin = 3\r\ngame.gfx.backend = sdl\r\n");
}

TEST_F(Settings, FullscreenIsSavedOnlyWhenTheBackEndTells) {
  // No back end answers in these tests: nothing is written.
  game_config_file = at("game.ini");
  // Set so that the first call cannot skip the save merely because nothing has changed.
  fullscreen_state_changed = true;
  save_fullscreen_setting_if_changed();
  save_fullscreen_setting();
  EXPECT_FALSE(std::filesystem::exists(at("game.ini")));
}

// ---------------------------------------------------------------------------
// The settings paths

TEST_F(Settings, GlobalConfigFileBesideProgramOrInSettings) {
  std::filesystem::create_directories(at("app"));
  // The slash is needed because the file name is joined straight onto app_dir, while settings_dir
  // is stored without one.
  app_dir = at("app") + "/";
  set_global_config_file();
  EXPECT_EQ(global_config_file, settings_dir + "/quendaro_config.ini");
  write_bytes(at("app/quendaro_config.ini"), "gfx.zoom = 1\r\n");
  // The choice is made afresh on each call: the file beside the program is taken only once it
  // exists, and then it wins over the settings folder.
  set_global_config_file();
  EXPECT_EQ(global_config_file, app_dir + "quendaro_config.ini");
}

TEST_F(Settings, GameDirsBesideGameOrInGameSettingsFolder) {
  std::filesystem::create_directories(at("games/Quest.rpgdir"));
  write_bytes(at("games/Hero.rpg"), "");

  // The call also creates the per-game folder, named after the game without its extension. With no
  // Hero_config.ini beside the game, the configuration path falls inside that folder.
  set_game_dirs(at("games/Hero.rpg"));
  EXPECT_EQ(game_settings_dir, settings_dir + "/Hero");
  EXPECT_TRUE(std::filesystem::is_directory(game_settings_dir));
  EXPECT_EQ(game_config_file, settings_dir + "/Hero/gameconfig.ini");

  write_bytes(at("games/Hero_config.ini"), "");
  set_game_dirs(at("games/Hero.rpg"));
  EXPECT_EQ(game_config_file, at("games/Hero_config.ini"));

  write_bytes(at("games/Quest_config.ini"), "");
  // A game can be a folder given with a trailing slash. Both the slash and .rpgdir must go before
  // the name is used, and the configuration file is sought beside the folder, not in it.
  set_game_dirs(at("games/Quest.rpgdir/"));
  EXPECT_EQ(game_settings_dir, settings_dir + "/Quest");
  EXPECT_EQ(game_config_file, at("games/Quest_config.ini"));
}

// ---------------------------------------------------------------------------
// Documents

class VersionNode : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    doc = Reload::CreateDocument();
    root = Reload::createnode(doc, "root");
    Reload::setrootnode(doc, root);
  }
  void TearDown() override {
    Reload::FreeDocument(doc);
    Settings::TearDown();
  }
  // A node as an earlier (or later) build left it.
  Reload::Node* old_node(int64_t branch_revision, int64_t revision) {
    Reload::Node* n = Reload::SetChildString(root, "game_client", "QUENDARO");
    Reload::SetChildString(n, "long_version", "old build");
    // Zero leaves the child out altogether, which stands for a build that did not record that
    // number.
    if (branch_revision) Reload::SetChildInteger(n, "branch_revision", branch_revision);
    if (revision) Reload::SetChildInteger(n, "revision", revision);
    return n;
  }
  std::string long_version_of(Reload::Node* n) { return Reload::GetChildString(n, "long_version"); }
  Reload::Doc* doc = nullptr;
  Reload::Node* root = nullptr;
};

TEST_F(VersionNode, FreshNodeDescribesThisBuild) {
  add_version_info_node(root, "game_client");
  Reload::Node* n = Reload::GetChildByName(root, "game_client");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(Reload::GetString(n), "QUENDARO");
  EXPECT_EQ(long_version_of(n), long_version() + build_options_text());
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
  EXPECT_EQ(long_version_of(n).rfind("QUENDARO Game wip ", 0), 0u);
  EXPECT_EQ(Reload::GetChildString(n, "branch_name"), "wip");
  int64_t date = Reload::GetChildInteger(n, "build_date");
  EXPECT_EQ(date, version_build_date());
  EXPECT_GT(date, 20240000);
  EXPECT_EQ(Reload::GetChildInteger(n, "revision"), version_revision);
  EXPECT_EQ(Reload::GetChildInteger(n, "branch_revision"), version_branch_revision);
}

TEST_F(VersionNode, NewerBuildsAreNotOverwritten) {
  const int64_t B = version_branch_revision, R = version_revision;
  // Branch revisions are compared first and the plain revision only breaks a tie; an equal pair is
  // overwritten. So B - 1 loses even with R + 100. A stored branch revision of 12220 is not
  // compared itself: the node's revision takes its place against B, so B + 1 is kept and B - 1 is
  // replaced.
  struct Case {
    const char* what;
    int64_t branch_revision, revision;
    bool kept;
  } cases[] = {
      {"higher branch revision", B + 1, 0, true},
      {"same branch, higher revision", B, R + 1, true},
      {"same branch and revision", B, R, false},
      {"lower branch revision", B - 1, R + 100, false},
      {"12220 stands for its revision, higher", 12220, B + 1, true},
      {"12220 stands for its revision, lower", 12220, B - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload::Node* n = old_node(c.branch_revision, c.revision);
    add_version_info_node(root, "game_client");
    EXPECT_EQ(long_version_of(n) == "old build", c.kept);
    // Removed after each case so that no child carries over: the first case writes no revision,
    // and a leftover one could change the outcome of another.
    Reload::freenode(n);
  }
}

TEST_F(VersionNode, GeneralDocumentIsSavedOnlyWhenOpen) {
  // The document is saved as general.reld in workingdir, so this must point to the test's
  // directory before the first call.
  workingdir = dir.string();
  save_general_reld_if_open();
  EXPECT_FALSE(std::filesystem::exists(at("general.reld")));

  Reload::SetChildInteger(root, "marker", 42);
  // The fixture's own document stands in as the open one; TearDown frees it, so only the copy
  // loaded back is freed here.
  gen_reld_doc = doc;
  save_general_reld_if_open();
  Reload::Doc* back = Reload::loaddocument(at("general.reld"), Reload::optLoadWhole);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Reload::GetChildInteger(Reload::DocumentRoot(back), "marker"), 42);
  Reload::FreeDocument(back);
}

// ---------------------------------------------------------------------------
// enginetool ini-get / ini-set


TEST_F(Settings, EnginetoolIniGetAndSet) {
  if (!std::getenv("ENGINETOOL")) GTEST_SKIP() << "ENGINETOOL is not set";
  std::string file = at("tool.ini");
  write_bytes(file, "# kept\r\ngfx.zoom = 2\r\ngame.gfx.zoom = 3\r\n");

  CommandRun get = run_enginetool(dir, "ini-get '" + file + "' gfx.zoom");
  EXPECT_EQ(get.exit_code, 0);
  EXPECT_EQ(get.out, "3\n");
  // A key found nowhere is reported through the exit code, so a script can tell it from an empty
  // value.
  EXPECT_EQ(run_enginetool(dir, "ini-get '" + file + "' gfx.backend").exit_code, 1);

  EXPECT_EQ(run_enginetool(dir, "ini-set '" + file + "' gfx.zoom 4").exit_code, 0);
  EXPECT_EQ(run_enginetool(dir, "ini-set '" + file + "' gfx.backend sdl").exit_code, 0);
  // The first ini-set changed the "game." line, since that one wins on reading, and the second
  // appended its key: the tool adds missing keys without being asked.
  EXPECT_EQ(read_bytes(file),
            "# kept\r\ngfx.zoom = 2\r\ngame.gfx.zoom = 4\r\ngfx.backend = sdl\r\n");
  EXPECT_EQ(run_enginetool(dir, "ini-get '" + file + "' GFX.BACKEND").out, "sdl\n");
  // The file would have to be created in a folder that does not exist, so the failure must reach
  // the exit code.
  EXPECT_NE(run_enginetool(dir, "ini-set '" + at("no_folder/x.ini") + "' k v").exit_code, 0);
}

}  // namespace
