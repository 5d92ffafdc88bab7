// The script log's file, header, column prefix, tick summary and game end,
// in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/debuglog.h"
#include "debug/script_log.h"
#include "debug/support_fake_scripts.h"
#include "fixtures/lumps.h"
#include "storage/folders.h"
#include "game/main_loop_requests.h"
#include "script/fibres.h"
#include "script/script_stack.h"
#include "support/debug_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

class ScriptLog : public ::testing::Test {
 protected:
  // The script log lies in the log folder, the capture's.
  void SetUp() override {
    reset_script_log();
    gameplay_tick_count = 0;
  }
  void TearDown() override {
    script_logging = false;
    reset_script_log();
    gameplay_tick_count = 0;
  }
  std::string path() const { return add_trailing_slash(log_dir) + "script_log.txt"; }
  std::string file() const { return read_file(path()); }
  static bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // The file after its 17 header lines.
  std::string body() const {
    const std::string text = file();
    size_t at = 0;
    for (int i = 0; i < 17 && at != std::string::npos; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at);
  }

  LogCapture log;
};

}  // namespace

TEST_F(ScriptLog, HeaderPrefixAndTickSummaries) {
  start_script_log();
  ASSERT_TRUE(script_logging);
  const std::string header = file();
  EXPECT_EQ(header.rfind("Script trigger log for ", 0), 0u);
  EXPECT_NE(header.find("\r\n\r\nSolid lines '|' show triggered scripts"), std::string::npos);
  EXPECT_NE(header.find("     such as running \"close menu\", interrupting that script.\r\n"), std::string::npos);
  EXPECT_TRUE(ends_with(header, "\r\n- -- A previously started script finished\r\n\r\n"));

  // A tick with no script and nothing written adds nothing.
  script_log_tick();
  EXPECT_EQ(file(), header);

  FakeScripts fake;
  // Two triggered scripts below the topmost: the first started, the second not.
  for (int32_t id : {1, 2, 3}) fake.add({6, 1, 1, 0}, 0, 1, 0, stwait, id, "s" + std::to_string(id));
  scriptinsts[0].started_logged = true;
  scriptinsts[1].started_logged = true;
  scriptinsts[1].has_run = false;
  EXPECT_EQ(script_log_entry_text(), std::string(11, ' ') + "| : ");
  EXPECT_EQ(script_log_entry_text(2, 0), "| : ") << "the topmost is not triggered";
  scriptinsts[2].started_logged = true;
  EXPECT_EQ(script_log_entry_text(2, 0), "| : | ");

  scriptinsts[2].waiting = 1;
  scriptinsts[2].curvalue = 1;
  gameplay_tick_count = 123456;
  for (int i = 0; i < 4; ++i) script_log_tick();
  EXPECT_EQ(body(),
            "\r\ntick 23456 | : |      (waiting on wait in s3)"
            "\r\ntick 23456 | : |      (...as above...)");
  script_log_out("\nLoading map 3");
  script_log_tick();
  EXPECT_EQ(body().substr(body().rfind("\r\nLoading")), "\r\nLoading map 3\r\ntick 23456 | : |      (waiting on wait in s3)");

  script_log_game_ended();
  EXPECT_TRUE(ends_with(body(), "(waiting on wait in s3)\r\n--- Game ended ---\r\n\r\n")) << body();
  EXPECT_EQ(gameplay_tick_count, 0);
}

TEST_F(ScriptLog, FailuresTurnLoggingOff) {
  // The file cannot be made (a folder that is not empty holds its name): a
  // notice, logging off.
  std::filesystem::create_directories(path() + "/inside");
  start_script_log();
  EXPECT_FALSE(script_logging);
  EXPECT_TRUE(log.contains("Could not open " + path() + ". Script logging disabled.")) << log.text();
  std::filesystem::remove_all(path());

  // A later append that fails stops logging without a word.
  start_script_log();
  ASSERT_TRUE(script_logging);
  std::filesystem::remove(path());
  std::filesystem::create_directories(path() + "/inside");
  const std::string before = log.text();
  script_log_out_if_enabled("\nFading in the screen");
  EXPECT_FALSE(script_logging);
  EXPECT_EQ(log.text(), before);
  std::filesystem::remove_all(path());
}
