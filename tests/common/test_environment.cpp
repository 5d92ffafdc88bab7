// Every test program starts with the environment that the tests rely on:
// headless SDL drivers, the paths of the programs that tests run from
// outside, and a home folder of its own. Values already set by the caller
// win, except the home: the settings, saves and documents that the program
// keeps under HOME and XDG_CONFIG_HOME go to a new empty folder for each
// test program (ctest runs each test as one), so that no test changes the
// settings of the user who runs it, nor sees another test's. The folder is
// removed at the end; with QUENDARO_KEEP_HOMES=FOLDER one that is not empty
// then is moved to FOLDER/<program>-<test filter>, to see what was written.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The program's name and its --gtest_filter, as a folder name.
std::string run_name() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string name, arg;
  bool first = true;
  while (std::getline(cmdline, arg, '\0')) {
    if (first) name = fs::path(arg).filename().string();
    else if (arg.rfind("--gtest_filter=", 0) == 0) name += "-" + arg.substr(15);
    first = false;
  }
  for (char& c : name)
    if (c == '/' || c == '*' || c == ':') c = '_';
  return name.empty() ? "test" : name;
}

struct TestEnvironment {
  std::string home;
  pid_t owner = getpid();

  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ENGINETOOL", QUENDARO_ENGINETOOL_PATH, 0);
    setenv("QUENDARO_GAME", QUENDARO_GAME_PATH, 0);
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "qnd_test_home_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return;
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    unsetenv("XDG_DESKTOP_DIR");
  }

  ~TestEnvironment() {
    // A forked child that exits normally must not take its parent's home.
    if (home.empty() || getpid() != owner) return;
    std::error_code ec;
    const char* keep = std::getenv("QUENDARO_KEEP_HOMES");
    if (keep && *keep && !fs::is_empty(home, ec)) {
      const fs::path to = fs::path(keep) / run_name();
      fs::create_directories(keep, ec);
      fs::remove_all(to, ec);
      fs::copy(home, to, fs::copy_options::recursive, ec);
    }
    fs::remove_all(home, ec);
  }
};

TestEnvironment test_environment;

}  // namespace
