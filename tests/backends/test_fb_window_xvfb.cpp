// The framebuffer back end in a real X window under Xvfb: the window of
// "enginetool display ... -gfx fb", read back with import, equals the zoom
// blitters' output at screen depths 24, 16 and 8; and "enginetool fb-modes"
// both over given modes (the choice table) and over the modes the window
// library finds on Xvfb screens, checked against a computation of the rule
// written here on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/smoothzoom.h"
#include "support/test_files.h"
#include "tools/enginetool/display_pattern.h"
#include "xvfb_support.h"

namespace {

uint32_t rgb_of(const RGBcolor& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

std::vector<uint32_t> expected_window(int zoom, int smooth) {
  const int w = kDisplayPatternWidth, h = kDisplayPatternHeight;
  std::vector<uint8_t> src(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[y * w + x] = display_pattern_index(x, y);
  std::vector<uint8_t> zoomed(static_cast<size_t>(w) * zoom * h * zoom);
  smoothzoomblit_8_to_8(src.data(), zoomed.data(), w, h, w * zoom, zoom, smooth);
  std::vector<uint32_t> out(zoomed.size());
  for (size_t i = 0; i < zoomed.size(); ++i) out[i] = rgb_of(display_pattern_colour(zoomed[i]));
  return out;
}

// Pixels of the window (centred on the screen) whose channels differ from
// the expected colour by more than the tolerance.
int count_wrong_pixels(const Image& img, int zoom, int smooth, int tolerance) {
  const int ww = kDisplayPatternWidth * zoom, wh = kDisplayPatternHeight * zoom;
  const int ox = (img.width - ww) / 2, oy = (img.height - wh) / 2;
  const auto want = expected_window(zoom, smooth);
  int wrong = 0;
  for (int y = 0; y < wh; ++y)
    for (int x = 0; x < ww; ++x) {
      uint32_t got = img.at(ox + x, oy + y), exp = want[static_cast<size_t>(y) * ww + x];
      for (int shift : {0, 8, 16})
        if (std::abs(int((got >> shift) & 255) - int((exp >> shift) & 255)) > tolerance) {
          ++wrong;
          break;
        }
    }
  return wrong;
}

std::filesystem::path fresh_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(FbWindow, WindowShowsEveryPagePixelAsAZoomBlockOfItsColour) {
  if (!have_program("Xvfb") || !have_program("import")) GTEST_SKIP() << "Xvfb or import missing";
  const auto dir = fresh_dir("qnd_fbwin");
  struct Run {
    int depth, zoom, smooth;
    const char* page;   // "" 8-bit page, "32" a 32-bit page
    int tolerance;      // per channel: 16-bit screens keep 5 or 6 bits
  };
  const Run runs[] = {
      {24, 1, 0, "", 0},   {24, 2, 0, "", 0},   {24, 3, 0, "", 0},  {24, 4, 0, "", 0},
      {24, 2, 1, "", 0},   {24, 3, 1, "", 0},   {24, 4, 1, "", 0},  {24, 1, 0, "32", 0},
      {24, 3, 0, "32", 0}, {16, 2, 0, "", 8},   {16, 3, 1, "", 8},  {16, 2, 0, "32", 8},
      {16, 4, 0, "32", 8},
      // An 8-bit screen shares the X colour map: SDL gets the nearest colour
      // it can allocate, at most one step of the 3-3-2 palette away.
      {8, 2, 0, "", 37},   {8, 3, 1, "", 37},   {8, 1, 0, "32", 37},
  };
  int depth = 0;
  std::unique_ptr<XvfbServer> xvfb;
  for (const Run& r : runs) {
    SCOPED_TRACE("depth " + std::to_string(r.depth) + " zoom " + std::to_string(r.zoom) + " smooth " +
                 std::to_string(r.smooth) + " page " + r.page);
    if (r.depth != depth) {
      xvfb.reset();
      xvfb = std::make_unique<XvfbServer>("1280x1024x" + std::to_string(r.depth), dir);
      depth = r.depth;
    }
    ASSERT_TRUE(xvfb->ok()) << "Xvfb did not start";
    std::string args = std::to_string(r.zoom) + " 30" + (r.smooth ? " smooth" : "") +
                       (*r.page ? std::string(" ") + r.page : "") + " -gfx fb";
    Image img;
    ASSERT_TRUE(xvfb->capture(args, img));
    ASSERT_EQ(img.width, 1280);
    EXPECT_EQ(count_wrong_pixels(img, r.zoom, r.smooth, r.tolerance), 0);
  }
  xvfb.reset();
  std::filesystem::remove_all(dir);
}

// What fb-modes prints, as key=value lines.
std::vector<std::string> fb_modes(const std::string& env, const std::string& args) {
  CommandRun r = run_command(env + "\"" + std::string(std::getenv("ENGINETOOL")) + "\" fb-modes " + args);
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FbModes, ChoiceForA320x200Page) {
  struct Case {
    const char* modes;
    std::vector<std::string> result;
  };
  const Case cases[] = {
      {"640x480 800x600 1024x768", {"size=640x480", "zoom=2", "offset=0,40"}},
      {"800x600 1280x720", {"size=1280x720", "zoom=3", "offset=160,60"}},
      {"1024x768", {"size=1024x768", "zoom=3", "offset=32,84"}},
      {"1920x1080", {"size=1920x1080", "zoom=4", "offset=320,140"}},
      {"300x180", {"failed to find fullscreen mode", "window=640x400"}},
      // Modes without a width or height are passed over, also as the largest.
      {"0x600 640x480 1024x0", {"size=640x480", "zoom=2", "offset=0,40"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = fb_modes("SDL_VIDEODRIVER=dummy ", std::string("320 200 ") + c.modes);
    ASSERT_FALSE(lines.empty()) << c.modes;
    std::string listed = c.modes;
    for (char& ch : listed)
      if (ch == ' ') ch = ',';
    EXPECT_EQ(lines[0], "modes=" + listed);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.result) << c.modes;
  }
  EXPECT_NE(run_command("\"" + std::string(std::getenv("ENGINETOOL")) + "\" fb-modes 320 200 64y48 2>/dev/null").status, 0);
}

// The rule again, on its own: ascending modes, zooms 1..4, a better cover by
// 0.01 without straying more than 0.025 further from the largest mode's shape.
std::vector<std::string> expected_choice(const std::vector<std::pair<int, int>>& modes, int pw, int ph) {
  if (modes.empty()) return {"failed to find fullscreen mode", "window=" + std::to_string(pw * 2) + "x" + std::to_string(ph * 2)};
  const double ref = double(modes.back().first) / modes.back().second;
  double cover_best = 0, aspect_best = 999;
  int zoom = 0, w = 0, h = 0;
  for (auto [mw, mh] : modes)
    for (int z = 1; z <= 4; ++z) {
      if (mw < pw * z || mh < ph * z) continue;
      const double a = double(mw) / mh;
      if (std::fabs(a - ref) > std::fabs(aspect_best - ref) + 0.025) continue;
      const double cover = double(pw * z) * (ph * z) / (double(mw) * mh);
      if (cover < cover_best + 0.01) continue;
      cover_best = cover;
      aspect_best = a;
      zoom = z;
      w = mw;
      h = mh;
    }
  if (!zoom) return {"failed to find fullscreen mode", "window=" + std::to_string(pw * 2) + "x" + std::to_string(ph * 2)};
  return {"size=" + std::to_string(w) + "x" + std::to_string(h), "zoom=" + std::to_string(zoom),
          "offset=" + std::to_string((w - pw * zoom) / 2) + "," + std::to_string((h - ph * zoom) / 2)};
}

TEST(FbModes, TheLibrarysModesOnXvfbScreens) {
  if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  const auto dir = fresh_dir("qnd_fbmodes");
  for (const char* screen : {"1024x768x24", "1920x1080x24"}) {
    SCOPED_TRACE(screen);
    XvfbServer xvfb(screen, dir);
    ASSERT_TRUE(xvfb.ok());
    for (const char* depth : {"", " 32"}) {
      std::vector<std::string> lines = fb_modes(xvfb.env(), std::string("320 200") + depth);
      ASSERT_FALSE(lines.empty());
      ASSERT_EQ(lines[0].rfind("modes=", 0), 0u) << lines[0];
      std::vector<std::pair<int, int>> modes;
      std::istringstream list(lines[0].substr(6));
      for (std::string m; std::getline(list, m, ',');) modes.emplace_back(std::stoi(m), std::stoi(m.substr(m.find('x') + 1)));
      // The screen itself is among them, and they come in ascending order.
      const std::string size = std::string(screen).substr(0, std::string(screen).rfind('x'));
      EXPECT_NE(lines[0].find(size), std::string::npos) << lines[0];
      for (size_t i = 1; i < modes.size(); ++i) EXPECT_LT(modes[i - 1], modes[i]);
      EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected_choice(modes, 320, 200));
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
