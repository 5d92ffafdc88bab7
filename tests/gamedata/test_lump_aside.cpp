// Another module's record writer run against a copy of its lump: the lump
// changes only when every write succeeded, and the open filter still judges
// the lump's own name.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/lump_rewrite.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class LumpAside : public TempLogTest {
 protected:
  LumpAside() : TempLogTest("qnd_lump_aside", kTempLogResetErrors | kTempLogToFile | kTempLogNoKeyWait) {}
  void SetUp() override {
    TempLogTest::SetUp();
    register_owned_folder(dir.string());
    lump = (dir / "game.dt1").string();
    write_file(lump, std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
  }
  void TearDown() override {
    set_openfile_hook(nullptr, true, true);
    TempLogTest::TearDown();
  }
  std::string lump;
  const std::vector<int32_t> record{0x4142, 0x4344};
};

std::string denied_name;
FilterAction deny_writes_to(const std::string& name, int writing, int) {
  return writing && fs::path(name).filename() == fs::path(denied_name).filename() ? FILTER_DENY
                                                                                  : FILTER_PLAIN;
}

TEST_F(LumpAside, TheWritersChangeACopyThatReplacesTheLumpAtTheEnd) {
  const std::string old = read_file(lump);
  const bool ok = write_lumps_aside({lump}, [&] {
    storerecord(record, lump, 2, 1);
    // The writer reads back what it wrote, the lump itself is untouched.
    std::vector<int32_t> back(2, 0);
    loadrecord(back, lump, 2, 1);
    EXPECT_EQ(back, record);
    EXPECT_EQ(read_file(lump), old);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(read_file(lump), std::string("\x01\x00\x02\x00\x42\x41\x44\x43", 8));
  EXPECT_FALSE(fs::exists(lump + ".upgrade.tmp"));
  // Outside the redirect the name opens the lump again.
  storerecord(std::vector<int32_t>{7, 7}, lump, 2, 0);
  EXPECT_EQ(read_file(lump).substr(0, 4), std::string("\x07\x00\x07\x00", 4));
}

TEST_F(LumpAside, AFailedOpenOrWriteKeepsTheLumpAndRemovesTheCopy) {
  const std::string old = read_file(lump);
  // The copy cannot be opened: a folder stands in its place.
  EXPECT_FALSE(write_lumps_aside({lump}, [&] {
    fs::remove(lump + ".upgrade.tmp");
    fs::create_directory(lump + ".upgrade.tmp");
    storerecord(record, lump, 2, 1);
    fs::remove(lump + ".upgrade.tmp");
  }));
  EXPECT_EQ(read_file(lump), old);
  EXPECT_NE(log().find("Could not replace " + lump), std::string::npos) << log();

  // A full disk: the file-size limit stops the write to the copy.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = write_lumps_aside({lump}, [&] { storerecord(record, lump, 2, 5); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(read_file(lump), old);
  EXPECT_FALSE(fs::exists(lump + ".upgrade.tmp"));
}

TEST_F(LumpAside, TheOpenFilterJudgesTheLumpNotTheCopy) {
  const std::string old = read_file(lump);
  denied_name = lump;
  set_openfile_hook(deny_writes_to, true, true);
  EXPECT_FALSE(write_lumps_aside({lump}, [&] { storerecord(record, lump, 2, 1); }));
  EXPECT_EQ(read_file(lump), old);
  EXPECT_FALSE(fs::exists(lump + ".upgrade.tmp"));
}

TEST_F(LumpAside, ALumpTheWritersCreateIsMovedIn) {
  const std::string fresh = (dir / "attack.bin").string();
  EXPECT_TRUE(write_lumps_aside({fresh, lump}, [&] { storerecord(record, fresh, 2, 0); }));
  EXPECT_EQ(read_file(fresh), std::string("\x42\x41\x44\x43", 4));
  EXPECT_EQ(read_file(lump), std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
  EXPECT_FALSE(fs::exists(fresh + ".upgrade.tmp"));
  EXPECT_FALSE(fs::exists(lump + ".upgrade.tmp"));
}

}  // namespace
