// "display ZOOM SECONDS [smooth] [32] [-gfx NAME]": opens the window of back
// end NAME ("sdl" by default, or "fb") at ZOOM and shows the test pattern of display_pattern.h for SECONDS, then
// exits. "smooth" turns on the zoom smoothing filter; "32" presents the
// pattern as a 32-bit page of the same colours instead of an 8-bit page.
// "presented" is printed once the first page is on screen. The window's
// close button ends it early.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/input_update.h"
#include "core/needs_backends.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"
#include "tools/enginetool/display_pattern.h"
#include "tools/enginetool/enginetool.h"

namespace {

int32_t requested_zoom = 2;
int32_t display_zoom() { return requested_zoom; }

int display_command(const EngineArgs& args) {
  int32_t zoom = 0, seconds = 0;
  if (!parse_int(args[0], zoom) || zoom < 1 || zoom > 16) return engine_fail("bad ZOOM " + args[0]);
  if (!parse_int(args[1], seconds) || seconds < 0) return engine_fail("bad SECONDS " + args[1]);
  bool smooth = false, page32 = false;
  std::string backend = "sdl";
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "smooth") smooth = true;
    else if (args[i] == "32") page32 = true;
    else if (args[i] == "-gfx" && i + 1 < args.size()) backend = args[++i];
    else return engine_fail("unknown argument " + args[i]);
  }

  requested_zoom = zoom;
  gfx_backend_hooks.window_zoom = display_zoom;
  GfxBackendInfo* rec = lookup_gfx_backend(backend);
  if (!rec) return engine_fail("no back end " + backend + " in this build");
  move_gfx_backend_first(rec);
  gfx_backend_init();
  if (current_gfx_backend != rec) return engine_fail("the " + backend + " back end did not start");
  if (wantpollingthread) start_polling_thread();
  if (smooth) gfx_setoption("smooth", "1");
  GFX_ENTER(gfx_windowtitle("enginetool display"));

  BackendPalette palette;
  for (int i = 0; i < 256; ++i) palette.col[i] = display_pattern_colour(i);
  Surface* page = nullptr;
  gfx_surfaceCreate(kDisplayPatternWidth, kDisplayPatternHeight, page32 ? 1 : 0, 0, &page);
  if (!page) return engine_fail("cannot make a page");
  for (int y = 0; y < kDisplayPatternHeight; ++y)
    for (int x = 0; x < kDisplayPatternWidth; ++x) {
      uint8_t index = display_pattern_index(x, y);
      if (page32)
        page->colors32()[y * page->pitch + x] = palette.col[index];
      else
        page->pixels8()[y * page->pitch + x] = index;
    }

  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool first = true;
  int status = 0;
  do {
    int32_t shown = 1;
    GFX_ENTER(shown = gfx_present(page, page32 ? nullptr : &palette));
    if (shown != 0) {
      status = engine_fail("the page was not shown");
      break;
    }
    if (first) {
      std::printf("presented\n");
      std::fflush(stdout);
      first = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end && !getquitflag());

  gfx_surfaceDestroy(&page);
  stop_polling_thread();
  gfx_close();
  unload_current_gfx_backend();
  return status;
}

const EngineCommand display_cmd("display", "ZOOM SECONDS [smooth] [32] [-gfx NAME]", 2, display_command);

}  // namespace
