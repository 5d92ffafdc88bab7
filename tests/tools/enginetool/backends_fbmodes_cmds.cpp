// "fb-modes PAGE_W PAGE_H [32] [WxH...]": the framebuffer back end's choice
// of a full-screen mode for pages of PAGE_W x PAGE_H over the modes given, or
// else over the modes its window library lists for depth 8 (32 with "32").
// Nothing is opened. Prints "modes=WxH,..." (ascending), then "size=WxH",
// "zoom=Z", "offset=X,Y", or "failed to find fullscreen mode" and the
// window that opens instead, "window=WxH".
#include <cstdio>
#include <string>
#include <vector>

#include "backends/fb/gfx_fb.h"
#include "backends/fbwin/fbwin.h"
#include "core/strutil.h"
#include "tools/enginetool/enginetool.h"

namespace {

bool parse_mode(const std::string& text, int32_t& w, int32_t& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return parse_int(text.substr(0, x), w, true) && parse_int(text.substr(x + 1), h, true) && w >= 0 &&
         h >= 0 && w < 32768 && h < 65536;
}

std::string mode_text(XYPair m) { return std::to_string(m.x) + "x" + std::to_string(m.y); }

int fb_modes_command(const EngineArgs& args) {
  int32_t pw = 0, ph = 0;
  if (!parse_int(args[0], pw, true) || pw < 1 || pw > 16384) return engine_fail("bad PAGE_W " + args[0]);
  if (!parse_int(args[1], ph, true) || ph < 1 || ph > 16384) return engine_fail("bad PAGE_H " + args[1]);
  int32_t depth = 8;
  std::vector<int32_t> modes;
  bool given = false;
  for (size_t i = 2; i < args.size(); ++i) {
    int32_t w = 0, h = 0;
    if (args[i] == "32" && !given) {
      depth = 32;
    } else if (parse_mode(args[i], w, h)) {
      modes.push_back(w * 65536 + h);
      given = true;
    } else {
      return engine_fail("bad mode " + args[i]);
    }
  }
  if (!given) {
    modes = fbwin_fullscreen_modes(depth);
    fbwin_close();
  }
  std::string list;
  for (int32_t code : modes) {
    if (code == 0) break;
    if (!list.empty()) list += ",";
    list += mode_text(XYPair{code / 65536, code % 65536});
  }
  std::printf("modes=%s\n", list.c_str());
  const FbModeChoice c = fb_choose_fullscreen_mode(XYPair{pw, ph}, modes);
  if (c.found) {
    std::printf("size=%s\nzoom=%d\noffset=%d,%d\n", mode_text(c.size).c_str(), c.zoom, c.offset.x, c.offset.y);
  } else {
    std::printf("failed to find fullscreen mode\nwindow=%s\n",
                mode_text(XYPair{pw * gfx_fb.zoom, ph * gfx_fb.zoom}).c_str());
  }
  return 0;
}

const EngineCommand fb_modes_cmd("fb-modes", "PAGE_W PAGE_H [32] [WxH...]", 2, fb_modes_command);

}  // namespace
