// "keys TICKS [-gfx NAME]": opens the window of back end NAME ("sdl" by
// default, or "fb") and runs TICKS input ticks,
// about 30 a second. After "ready", one line per tick: the tick's elapsed
// milliseconds, then code=bits for every keyboard scancode and control code
// whose bits are non-zero, then text="..." with the text typed that tick.
// A change of full screen prints "fullscreen -1" or "fullscreen 0".
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/input_update.h"
#include "backends/input_state.h"
#include "core/needs_backends.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"
#include "tools/enginetool/enginetool.h"

namespace {

int keys_command(const EngineArgs& args) {
  int32_t ticks = 0;
  if (!parse_int(args[0], ticks) || ticks < 0) return engine_fail("bad TICKS " + args[0]);
  std::string backend = "sdl";
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-gfx" && i + 1 < args.size()) backend = args[++i];
    else return engine_fail("unknown argument " + args[i]);
  }
  GfxBackendInfo* rec = lookup_gfx_backend(backend);
  if (!rec) return engine_fail("no back end " + backend + " in this build");
  move_gfx_backend_first(rec);
  gfx_backend_init();
  if (current_gfx_backend != rec) return engine_fail("the " + backend + " back end did not start");
  // Back ends that cannot report presses between frames are read by the
  // polling thread.
  if (wantpollingthread) start_polling_thread();
  GFX_ENTER(gfx_windowtitle("enginetool keys"));
  default_keybinds(real_input.keybinds[0], 1);

  BackendPalette palette;
  Surface* page = nullptr;
  gfx_surfaceCreate(320, 200, 0, 0, &page);
  if (!page) return engine_fail("cannot make a page");
  GFX_ENTER(gfx_present(page, &palette));
  std::printf("ready\n");
  std::fflush(stdout);

  WindowState* ws = gfx_getwindowstate();
  int32_t fullscreen = ws ? ws->fullscreen : 0;
  for (int tick = 0; tick < ticks && !getquitflag(); ++tick) {
    GFX_ENTER(gfx_present(page, &palette));   // the SDL back end takes its events here
    XYPair resized;
    gfx_get_resize(&resized);   // where the framebuffer back end switches the full screen
    setkeys(true);
    std::string line = std::to_string(real_input.elapsed_ms);
    for (int code = -9; code < 128; ++code) {
      if (code == 0) continue;
      if (int bits = keyval(code)) line += " " + std::to_string(code) + "=" + std::to_string(bits);
    }
    line += " text=\"" + getinputtext() + "\"";
    std::printf("%s\n", line.c_str());
    ws = gfx_getwindowstate();
    if (ws && ws->fullscreen != fullscreen) {
      fullscreen = ws->fullscreen;
      std::printf("fullscreen %d\n", fullscreen);
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  gfx_surfaceDestroy(&page);
  stop_polling_thread();
  gfx_close();
  unload_current_gfx_backend();
  return 0;
}

EngineCommand keys_cmd("keys", "TICKS [-gfx NAME]", 1, keys_command);

}  // namespace
