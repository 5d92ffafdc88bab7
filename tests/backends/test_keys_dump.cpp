// enginetool keys-dump from outside: a recording written by our fixture
// writer is listed record by record, and every kind of damage ends with the
// replayer's own message and a failing exit, after what could be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/input_recordings.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using fixtures::RecordedTick;

namespace {

class KeysDump : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qnd_keysdump_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_NE(std::getenv("ENGINETOOL"), nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Run {
    int exit_code = -1;
    std::string out, err;
  };
  Run dump(const std::string& bytes) {
    write_file(dir / "rec.qndkeys", bytes);
    CommandRun r = run_command("cd '" + dir.string() + "' && '" + std::getenv("ENGINETOOL") +
                               "' keys-dump rec.qndkeys 2>tool.err </dev/null");
    return Run{r.exit_code, r.out, read_file(dir / "tool.err")};
  }
  fs::path dir;
};

}  // namespace

TEST_F(KeysDump, ListsTheHeaderAndEveryStoredRecord) {
  const std::vector<RecordedTick> records = {
      {0, 16, {{30, 7}}, "a"},
      {1, 17, {}, ""},                       // held: no change, still stored
      {2, 33, {{30, 0}, {72, 3}}, ""},
      {40, 255, {}, "\xC3\xA9!"},            // text alone, after a gap
  };
  Run r = dump(fixtures::input_recording_bytes(records, 1234.5));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "version=4\nseed=1234.5\n"
            "tick=0 ms=16 keys=30:7 text=61\n"
            "tick=1 ms=17 keys= text=\n"
            "tick=2 ms=33 keys=30:0,72:3 text=\n"
            "tick=40 ms=255 keys= text=C3A921\n");

  // The last tick number there is, twice: both are listed, and the count
  // stops there rather than running past it.
  Run last = dump(fixtures::input_recording_bytes(
      {{2147483646, 1, {}, "x"}, {2147483647, 2, {}, "y"}, {2147483647, 3, {}, "z"}}, 1.0));
  EXPECT_EQ(last.exit_code, 0) << last.err;
  EXPECT_EQ(last.out,
            "version=4\nseed=1\n"
            "tick=2147483646 ms=1 keys= text=78\n"
            "tick=2147483647 ms=2 keys= text=79\n"
            "tick=2147483647 ms=3 keys= text=7A\n");

  // Only a header: no records, no complaint.
  Run empty = dump(fixtures::input_recording_header(7));
  EXPECT_EQ(empty.exit_code, 0) << empty.err;
  EXPECT_EQ(empty.out, "version=4\nseed=7\n");
}

TEST_F(KeysDump, DamagedRecordingsGiveTheReplayersMessages) {
  const std::string good = fixtures::input_recording_record({3, 10, {{2, 1}}, ""});
  RecordedTick too_many{5, 10, {}, ""};
  too_many.count = 200;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    const char* records;   // what is still listed
  } cases[] = {
      {"no magic", "QUENDAROkeyz" + fixtures::input_recording_header().substr(12),
       "No QUENDAROkeys header in \"rec.qndkeys\"", ""},
      {"empty file", "", "No QUENDAROkeys header in \"rec.qndkeys\"", ""},
      {"other version", fixtures::input_recording_header(1, 3),
       "Unknown qndkey version code 3 in \"rec.qndkeys\". Only know how to understand version 4",
       ""},
      {"ticks going back",
       fixtures::input_recording_bytes({{5, 10, {{2, 1}}, ""}, {3, 10, {{2, 0}}, ""}}),
       "Replay corrupt: tick 3 occurs after 5",
       // The replay goes on as far as the file allows: the late record too.
       "tick=5 ms=10 keys=2:1 text=\ntick=3 ms=10 keys=2:0 text=\n"},
      {"too many key changes",
       fixtures::input_recording_header() + good + fixtures::input_recording_record(too_many),
       "Replay corrupt: presses=200", "tick=3 ms=10 keys=2:1 text=\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run r = dump(c.bytes);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const size_t body = r.out.find("tick=");
    EXPECT_EQ(body == std::string::npos ? "" : r.out.substr(body), c.records);
    // The replayer's notice has no display to go on: log and console only,
    // with no page made or asked for.
    const std::string log = read_file(dir / "g_debug.txt");
    EXPECT_EQ(log.find("duplicate_page"), std::string::npos) << log;
    EXPECT_EQ(r.err.find("(BUG)"), std::string::npos) << r.err;
  }
  // The bad record also stops the replay itself, with the replayer's text.
  Run r = dump(fixtures::input_recording_header() + good + fixtures::input_recording_record(too_many));
  EXPECT_NE(r.err.find("input replay tick 5 has invalid number of keypresses 200"),
            std::string::npos)
      << r.err;

  // A file that is not there.
  CommandRun missing = run_command("cd '" + dir.string() + "' && '" + std::getenv("ENGINETOOL") +
                                   "' keys-dump nothing.qndkeys 2>&1 </dev/null");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find("Couldn't open nothing.qndkeys"), std::string::npos) << missing.out;
}
