// This run's temporary folder and its keep-alive lock, the working folder
// made afresh, the clean-up of dead runs' folders beside it, and the rest of
// the device set-up that begins each pass of the game choice.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/timers.h"
#include "fixtures/demo_game.h"
#include "game/device_setup.h"
#include "game/game_flow.h"
#include "game/main_loop_requests.h"
#include "game/tmpdir.h"
#include "gfx/text.h"
#include "storage/folders.h"
#include "support/scoped_env.h"
#include "support/storage_state_hooks.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Builds run folders, working folders and made-up dead runs as real files, then checks what
// creation, locking, remaking, clean-up and device set-up leave behind. The fixture points TMPDIR
// at a "tmp" folder of its own before create_run_tmpdir is called, so this run's folder and the
// dead ones lie side by side where clean_dead_tmpdirs looks. State passes through globals such as
// tmpdir, workingdir and the held keep-alive lock, so it is reset before and after each test. The
// dates for the keep-alive files come from the local clock, counted back by whole days.
std::string date_days_ago(int days) {
  std::time_t t = std::time(nullptr) - std::time_t(days) * 86400;
  // localtime returns a pointer to storage that later calls may overwrite, so the value is copied
  // out.
  std::tm local = *std::localtime(&t);
  char text[32];
  // The time is literal text in the format, so the present hour never reaches the file.
  std::strftime(text, sizeof text, "%Y-%m-%d 12:00:00", &local);
  return text;
}

class TmpdirUpkeep : public TempLogTest {
 protected:
  TmpdirUpkeep() : TempLogTest("qnd_tmpdirs", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
  // The "tmp" folder has to exist before TMPDIR names it, and TMPDIR has to be set before a test
  // creates its run folder.
  void SetUp() override {
    TempLogTest::SetUp();
    reset_folders_state();
    fs::create_directories(dir / "tmp");
    env_.emplace("TMPDIR", (dir / "tmp").string());
  }
  // The lock is let go first, while the folder state still describes this run. RunFolderNames
  // never takes a lock, so the release must also cope with none held.
  void TearDown() override {
    release_keepalive_file();
    reset_folders_state();
    env_.reset();
    TempLogTest::TearDown();
  }
  // A dead run's folder beside ours, with a keep-alive dated days ago.
  fs::path dead_run(const std::string& name, int keepalive_days_ago) {
    fs::path p = dir / "tmp" / name;
    fs::create_directories(p / "playing.tmp");
    // A negative age writes no keep-alive at all, which leaves the folder's name as the only
    // source of a date.
    if (keepalive_days_ago >= 0) write_file(p / "keepalive.tmp", date_days_ago(keepalive_days_ago) + "\n");
    return p;
  }
  // Optional, so that the override starts in SetUp, once the folder exists, and ends in TearDown
  // before the base class cleans up.
  std::optional<ScopedEnv> env_;
};

TEST_F(TmpdirUpkeep, ALiveRunsFolderIsPrivateAndItsKeepAliveLocked) {
  create_run_tmpdir();
  ASSERT_FALSE(tmpdir.empty());
  // tmpdir ends in a slash, so filename() alone would be empty; parent_path() drops the slash
  // first.
  EXPECT_TRUE(is_run_tmpdir_name(fs::path(tmpdir).parent_path().filename().string())) << tmpdir;
  struct stat st;
  ASSERT_EQ(stat(tmpdir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  write_keepalive_file();
  const std::string keepalive = tmpdir + "keepalive.tmp";
  EXPECT_TRUE(std::regex_match(read_file(keepalive),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)")))
      << read_file(keepalive);
  EXPECT_FALSE(os_file_lock_is_free(keepalive));
  write_keepalive_file();  // the hourly rewrite keeps the lock
  EXPECT_FALSE(os_file_lock_is_free(keepalive));
  release_keepalive_file();
  EXPECT_TRUE(os_file_lock_is_free(keepalive));
}

// Quitting a game for another one remakes the folder as start-up made it.
TEST_F(TmpdirUpkeep, RecreatingTheFolderEmptiesItKeepsItPrivateAndLocksItsKeepAliveAgain) {
  create_run_tmpdir();
  write_keepalive_file();
  const std::string keepalive = tmpdir + "keepalive.tmp";
  fs::create_directories(tmpdir + "playing.tmp");
  write_file(tmpdir + "playing.tmp/game.gen", "old");
  write_file(tmpdir + "stray.txt", "old");
  // Loosened on purpose: the 0700 check below then proves that the mode is set again and not
  // merely left alone.
  chmod(tmpdir.c_str(), 0755);

  recreate_run_tmpdir();
  struct stat st;
  ASSERT_EQ(stat(tmpdir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(tmpdir + "playing.tmp"));
  EXPECT_FALSE(fs::exists(tmpdir + "stray.txt"));
  EXPECT_TRUE(fs::exists(keepalive));
  // The test does not write the keep-alive a second time, so the lock seen here is the work of
  // recreate_run_tmpdir.
  EXPECT_FALSE(os_file_lock_is_free(keepalive));
}

TEST_F(TmpdirUpkeep, DeadRunsAreJudgedByKeepAliveDateLockNameAndOwnership) {
  create_run_tmpdir();
  write_keepalive_file();
  // The name says 2020 but the keep-alive says four days ago; the log line checked below shows
  // that the keep-alive decides the age.
  fs::path four = dead_run("quendaro20200101000000.1.tmp", 4);
  // The age counts from the keep-alive's date, so after noon a run two days
  // back is three days dead: two is kept at any hour, four cleaned.
  fs::path two = dead_run("quendaro20200101000000.22.tmp", 2);
  fs::path by_name = dead_run("quendaro20000101000000.333.tmp", -1);   // no keep-alive: 14 days
  // Forty days is old enough to be cleaned, so this folder and the next survive by their names
  // alone.
  fs::path foreign = dead_run("game.123.tmp", 40);
  fs::path odd_name = dead_run("quendaro2020.1234.tmp", 40);
  // A live run: locked, however old its date.
  fs::path locked = dead_run("quendaro20200101000000.4.tmp", 30);
  // The handle stays open and locked until the clean-up has returned; let go sooner, this would be
  // an ordinary run thirty days dead.
  std::FILE* held = std::fopen((locked / "keepalive.tmp").c_str(), "r");
  ASSERT_TRUE(held);
  ASSERT_TRUE(lock_file_for_read(held, "held", 0));
  // A link named like a run, to a folder that must survive.
  fs::path target = dir / "precious";
  fs::create_directories(target);
  // An old date inside the target means that age cannot be what spares the link.
  write_file(target / "keepalive.tmp", date_days_ago(30) + "\n");
  write_file(target / "data.txt", "keep");
  fs::path link = dir / "tmp" / "quendaro20200101000000.5.tmp";
  fs::create_directory_symlink(target, link);

  clean_dead_tmpdirs();
  unlock_file(held);
  std::fclose(held);

  EXPECT_FALSE(fs::exists(four));
  EXPECT_FALSE(fs::exists(by_name));
  EXPECT_TRUE(fs::exists(two));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(odd_name));
  EXPECT_TRUE(fs::exists(locked / "keepalive.tmp"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(target / "data.txt"), "keep");
  EXPECT_TRUE(fs::exists(tmpdir));

  std::string text = log();
  // Works out the expected number with the same day count, because it depends on the hour of the
  // test: two days back may read as 2 or 3.
  const auto age = [](int days) {
    return std::to_string(days_since_datestr(date_days_ago(days).substr(0, 10)));
  };
  EXPECT_NE(text.find("CLEAN " + four.string() + " because it has been dead for about " + age(4) +
                      " days"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Ignore quendaro20200101000000.22.tmp because it has only been dead " +
                      age(2) + " days"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Ignore " + fs::path(tmpdir).parent_path().filename().string() +
                      " because we are using it"),
            std::string::npos) << text;
}

// A name needs fourteen digits, a dot, one to three digits and ".tmp", with nothing before or
// after. So 999 passes, 1000 has a digit too many, and 2026121912244 has only thirteen digits.
TEST_F(TmpdirUpkeep, RunFolderNames) {
  EXPECT_TRUE(is_run_tmpdir_name("quendaro20261219122443.7.tmp"));
  EXPECT_TRUE(is_run_tmpdir_name("quendaro20261219122443.999.tmp"));
  EXPECT_FALSE(is_run_tmpdir_name("quendaro20261219122443.1000.tmp"));
  EXPECT_FALSE(is_run_tmpdir_name("quendaro20261219122443..tmp"));
  EXPECT_FALSE(is_run_tmpdir_name("quendaro2026121912244.7.tmp"));
  EXPECT_FALSE(is_run_tmpdir_name("xquendaro20261219122443.7.tmp"));
  EXPECT_FALSE(is_run_tmpdir_name("quendaro20261219122443.7.tmp.old"));
}

TEST_F(TmpdirUpkeep, AStaleWorkingFolderOrALinkThereIsReplacedByAFreshFolder) {
  create_run_tmpdir();
  fs::create_directories(tmpdir + "playing.tmp");
  write_file(tmpdir + "playing.tmp/old.lmp", "old");
  make_fresh_working_folder();
  EXPECT_EQ(workingdir, tmpdir + "playing.tmp/");
  EXPECT_TRUE(fs::is_directory(tmpdir + "playing.tmp"));
  EXPECT_TRUE(fs::is_empty(tmpdir + "playing.tmp"));
  EXPECT_NE(log().find("playing.tmp already exists!"), std::string::npos) << log();

  fs::path target = dir / "elsewhere";
  fs::create_directories(target);
  write_file(target / "keep.txt", "keep");
  fs::remove_all(tmpdir + "playing.tmp");
  fs::create_directory_symlink(target, tmpdir + "playing.tmp");
  make_fresh_working_folder();
  // is_directory follows links, so it would also hold for a link left in place; this check tells
  // the two apart.
  EXPECT_FALSE(fs::is_symlink(tmpdir + "playing.tmp"));
  EXPECT_TRUE(fs::is_directory(tmpdir + "playing.tmp"));
  EXPECT_TRUE(fs::is_empty(tmpdir + "playing.tmp"));
  // The link itself must be removed without emptying the folder it points to.
  EXPECT_EQ(read_file(target / "keep.txt"), "keep");
}

TEST_F(TmpdirUpkeep, DeviceSetupBringsBackTheEngineLookAndItsTextColourBeforeAGameIsChosen) {
  create_run_tmpdir();
  ASSERT_TRUE(fixtures::write_demo_game(dir.string()));
  // What the last game left: its own text colour and UI colours.
  uilook[13] = 77;
  // Both values must be replaced: the foreground by the restored uilook[13], the background by 0.
  textcolor(5, 6);
  // A script asked for this game, so no browser is needed.
  run_game_request = (dir / "demo.rpgdir").string();
  device_setup_and_choice();
  EXPECT_TRUE(game_chosen);
  EXPECT_NE(uilook[13], 77) << "the engine's UI colours";
  EXPECT_EQ(text_colors.fg, uilook[13]) << "the text colour is the UI colour \"Text\"";
  EXPECT_EQ(text_colors.bg, 0);
  // These globals outlive the fixture, so they are cleared here lest a later test find a game
  // already chosen.
  game_path.clear();
  game_chosen = game_in_place = false;
}

}  // namespace
