// Whole files read and written past the file layer, and other programs run
// from a test with what they print kept.
//
//   CommandRun r = run_command("'" + tool + "' sha1 abc 2>/dev/null");
//   EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(r.out, "...\n");
#pragma once
#include <filesystem>
#include <string>

// The file's bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces the file with bytes (the folder must exist).
void write_file(const std::filesystem::path& path, const std::string& bytes);

struct CommandRun {
  bool started = false;  // the shell could be run at all
  int status = -1;       // as the shell's wait reported it (0: exited with 0); -1 not started
  int exit_code = -1;    // the exit code; -1 when not started or killed by a signal
  std::string out;       // all of standard output
};

// Runs command through the shell and reads its standard output to the end.
CommandRun run_command(const std::string& command);

// Runs enginetool (the ENGINETOOL environment variable) with args inside cwd,
// its input from /dev/null and its error output thrown away: its debug log
// lands in cwd and an error screen cannot wait for a key. Not started when
// ENGINETOOL is not set.
CommandRun run_enginetool(const std::filesystem::path& cwd, const std::string& args);
