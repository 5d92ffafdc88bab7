// Every test program starts with the environment that the tests rely on:
// headless SDL drivers and the paths of the programs that tests run from
// outside. Values already set by the caller win.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ENGINETOOL", QUENDARO_ENGINETOOL_PATH, 0);
    setenv("QUENDARO_GAME", QUENDARO_GAME_PATH, 0);
  }
} const test_environment;
}  // namespace
