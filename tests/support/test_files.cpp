/*
 * Moves whole files as raw bytes through the standard streams, and runs shell commands through a
 * pipe that is drained before the exit status is collected.
 */
#include "support/test_files.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

CommandRun run_command(const std::string& command) {
  CommandRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  // Waits for the shell to end. An exit with 3 gives status 768 on Linux and exit_code 3.
  run.status = pclose(pipe);
  run.exit_code = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  return run;
}

CommandRun run_enginetool(const std::filesystem::path& cwd, const std::string& args) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) return CommandRun{};
  // The tool runs only if cd succeeds. args goes in unquoted, so the shell splits and expands it.
  return run_command("cd '" + cwd.string() + "' && '" + tool + "' " + args +
                     " </dev/null 2>/dev/null");
}
