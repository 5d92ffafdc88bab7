// The game's screen size and page depth in its general data ("*.gen", a
// BSAVE array), taken as opening the game takes them, onto video pages whose
// size may change: no general data may ask for pages beyond what the player
// shows.
#include "fuzz/fuzz_harness.h"

#include <algorithm>
#include <cstdlib>

#include "backends/window_settings.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "storage/records.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"

namespace {

int32_t variable_resolution() { return -1; }
int32_t resizable(int32_t enable, int32_t, int32_t) { return enable ? -1 : 0; }

// Video pages on the headless back end, with a resolution that follows the
// game's; the zoom is left alone (no desktop to fit).
void headless_display() {
  static const bool up = [] {
    headless_backend_install();
    mode_setup();
    gfx_supports_variable_resolution = variable_resolution;
    gfx_set_resizable = resizable;
    display_is_up = -1;
    zoom_set_on_commandline = true;
    // The pages of the last input go with the display, not to the leak check.
    std::atexit([] {
      mode_teardown();
      reset_vpages_for_tests();
    });
    return true;
  }();
  (void)up;
}

std::string gen_with(int16_t width, int16_t height, int16_t deep) {
  std::vector<int16_t> gen(360, 0);
  gen[95] = 23;
  gen[194] = width;
  gen[195] = height;
  gen[235] = deep;
  return fixtures::bsave_bytes(gen);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  // Pages of a gigabyte each, the largest screen taken in 32-bit pages, the
  // usual one, and one too small to be taken at all.
  return {gen_with(32767, 32767, 0), gen_with(1280, 960, 1), gen_with(320, 200, 0), gen_with(9, 5, 1)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  headless_display();
  const std::string path = fuzz::scratch_file("game.gen", data, size);
  // A header the BSAVE reader refuses ends the program by design.
  if (size < 7 || data[0] != 0xFD || int16_t(data[5] | data[6] << 8) < 0) return 0;
  std::fill(gen.begin(), gen.end(), 0);
  bload_array(path, gen, "general game data");
  check_game_resolution();
  apply_vpage_bitdepth();
  return 0;
}
