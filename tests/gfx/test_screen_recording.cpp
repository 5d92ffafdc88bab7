// Screen recording: starting and stopping by the toggle, frame timing by the
// presentation deadline and the frame-rate cap, pages offered by
// setvispage, the pitch complaint, compression by gifsicle, the page with an
// image below it, and the screen forwarder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/pacing.h"
#include "backends/presentation.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/screen_recording.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/test_files.h"
#include "support_gif_reader.h"

namespace fs = std::filesystem;

namespace {

// Runs the GIF recorder and the screen forwarder against a clock the tests move by hand, then
// decodes the written files to check sizes, delays and colours. The fixture installs the headless
// back end, sends screenshots to a temporary directory and keeps a small page whose pixels are
// known. Time passes by changing test_now and dowait_deadline together; the page then reaches the
// global video_recorder, either directly or through setvispage. A recording has to be stopped
// before its file is read back, because the reader expects the GIF trailer.
double test_now = 0;
double test_clock() { return test_now; }
// Waiting takes no real time and does not move test_now, so time changes only where a test assigns
// it.
void no_sleep(int) {}

class ScreenRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent test processes out of each other's
    // directories.
    base = fs::temp_directory_path() /
           ("qnd_rec_" + std::to_string(get_process_id()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base);
    fs::create_directories(base / "shots");
    fs::create_directories(base / "bin");
    // gifsicle rewrites a finished recording in the background; the tests read
    // back what the recorder itself wrote, so only the tests that plant a fake
    // one find a gifsicle on the PATH.
    no_helpers.emplace("PATH", (base / "bin").string());
    fs::create_directories(base / "app");
    headless_backend_install();
    reset_pacing_state();
    reset_presentation_state();
    set_pacing_clock(test_clock, no_sleep);
    // Clock and deadline start at the same instant, so a recording begun at once has last_time 100
    // and the first frame's delay is counted from there.
    test_now = 100;
    dowait_deadline = 100;
    saved_app_dir = app_dir;
    app_dir = (base / "app").string() + "/";
    screenshot_dir = (base / "shots").string();
    giffps = 30;
    for (int i = 0; i < 256; ++i)
      master_palette[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 3), 255};
    setpal(master_palette);
    reset_vpages_for_tests();
    // Saved after the page reset and put back after the second reset in TearDown, so the restored
    // values are not wiped by it.
    saved_vpage = vpage;
    saved_last = last_vispage;
    vpage = page = make_page(4, 3, 10);
    last_vispage = -1;
    overlay_state = OverlayState{};
  }
  void TearDown() override {
    // The recorder goes first: finishing a recording still needs its output directory and the
    // restricted PATH, and both are taken away further down.
    delete_video_recorder();
    reset_vpages_for_tests();
    vpage = saved_vpage;
    last_vispage = saved_last;
    app_dir = saved_app_dir;
    screenshot_dir.clear();
    giffps = 30;
    reset_pacing_state();
    reset_presentation_state();
    headless_backend_uninstall();
    overlay_state = OverlayState{};
    no_helpers.reset();
    fs::remove_all(base);
  }
  // Optional so that SetUp can create it once base is known and TearDown can drop it before the
  // directory is removed.
  std::optional<ScopedEnv> no_helpers;

  // Returns the page number. Pixels count up from first in row order and wrap at 256, so the 4 x 3
  // page starting at 10 holds 10 to 21. The fill ignores pitch and so relies on a new frame having
  // no gap between rows. The local reference is dropped after registration; the page table keeps
  // the frame alive.
  int make_page(int w, int h, int first) {
    Frame* f = frame_new(w, h, 1, true);
    for (int i = 0; i < w * h; ++i) f->image[i] = uint8_t(first + i);
    const int n = register_page(f);
    frame_unload(&f);
    return n;
  }
  // Builds the name the recorder is expected to choose: 0 gives quendaro0000.gif. Earlier files
  // stay in the directory, so successive recordings in one test count upwards.
  std::string shot(int n) const {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return (base / "shots" / ("quendaro" + std::string(digits) + ".gif")).string();
  }
  // Null when there is no recorder and also when the recorder is a ScreenForwarder.
  GifRecorder* gif() { return dynamic_cast<GifRecorder*>(video_recorder); }
  // Offers the page as due at test_now + ms.
  void present_after(double ms) {
    // The clock is in seconds, so 50 adds 0.05; a negative value moves clock and deadline back.
    // The frame call skips setvispage and needs a recorder to exist.
    test_now += ms / 1000;
    dowait_deadline = test_now;
    video_recorder->frame(vpage_frame(page), draw_palette);
  }
  // Call this only once the recording has been stopped. The checks are EXPECTs because a function
  // returning a value cannot use ASSERT.
  GifFile read_back(const std::string& file) {
    GifFile g = read_gif(read_file(file));
    EXPECT_EQ(g.error, "");
    EXPECT_TRUE(g.trailer);
    return g;
  }

  fs::path base;
  std::string saved_app_dir;
  int saved_vpage = 0, saved_last = -1;
  int page = 0;
};

}  // namespace

TEST_F(ScreenRecording, ToggleStartsARecordingAndTheSameToggleStopsIt) {
  ScopedEnv path("PATH", (base / "bin").string());   // no gifsicle
  LogCapture log;
  toggle_gif_recording();
  ASSERT_NE(gif(), nullptr);
  EXPECT_TRUE(video_recorder->active());
  EXPECT_EQ(gif()->filename, shot(0));
  EXPECT_EQ(overlay_state.message, "Shft/Ctrl-F12 to stop recording");
  EXPECT_TRUE(log.contains("Starting to record to " + shot(0)));
  EXPECT_EQ(gif()->last_time, 100);

  present_after(50);
  toggle_gif_recording();
  EXPECT_EQ(video_recorder, nullptr);
  EXPECT_EQ(overlay_state.message, "Recorded quendaro0000.gif");
  EXPECT_FALSE(log.contains("gifsicle"));   // missing: nothing said

  const GifFile g = read_back(shot(0));
  EXPECT_EQ(g.width, 4);
  EXPECT_EQ(g.height, 3);
  EXPECT_TRUE(g.loops);
  ASSERT_EQ(g.global_table.size(), 256u);
  EXPECT_EQ(g.global_table[7], (GifRgb{master_palette[7].r, master_palette[7].g, master_palette[7].b}));
  ASSERT_EQ(g.images.size(), 1u);
  // The page was due 50 ms after the start, which is 5 hundredths of a second, the unit GIF delays
  // use.
  EXPECT_EQ(g.images[0].delay, 5);
  EXPECT_FALSE(g.images[0].local_table);
  EXPECT_EQ(g.images[0].indices, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
}

TEST_F(ScreenRecording, FramesAreCappedAndTheirDelaysAddUpToTheElapsedTime) {
  // At 30 fps a frame lasts 3.33 hundredths; with pages every 10 ms the first one late enough
  // comes at 4, so 100 pages give 25 frames. An fps of 0 lifts the cap and each page is kept. At
  // 60 fps the 1.667 hundredths between pages round to 2.
  const struct {
    int fps;
    double step_ms;
    int steps;
    int frames;   // -1: not checked
    int min_delay;
  } cases[] = {{30, 10, 100, 25, 4}, {0, 10, 100, 100, 1}, {30, 7, 150, -1, 3}, {60, 16.67, 60, -1, 2}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step_ms);
    giffps = c.fps;
    start_recording_gif();
    const double start = test_now;
    for (int i = 0; i < c.steps; ++i) present_after(c.step_ms);
    // Read before the recorder is deleted, since gif() is null afterwards.
    const double accounted = gif()->last_time - start;
    delete_video_recorder();
    const GifFile g = read_back(shot(n++));
    if (c.frames >= 0) {
      EXPECT_EQ(int(g.images.size()), c.frames);
    }
    int total = 0;
    for (const GifImage& img : g.images) {
      total += img.delay;
      EXPECT_GE(img.delay, c.min_delay);
    }
    // Rounding never accumulates: what is left over is under one frame.
    EXPECT_NEAR(total / 100.0, accounted, 1e-9);
    // The unrecorded tail may last one frame period plus 6 ms: about 39 ms at 30 fps. Without a
    // cap, one hundredth serves as the period, giving 16 ms.
    EXPECT_LT(c.steps * c.step_ms / 1000 - accounted, 1.0 / (c.fps > 0 ? c.fps : 100) + 0.006);
  }
}

TEST_F(ScreenRecording, PageDueNoLaterThanTheLastFrameIsSkipped) {
  giffps = 0;
  start_recording_gif();
  // The four deadlines are 100, 99.98, 100.004 and 100.006. A skipped page leaves last_time at
  // 100, so the last two differences are both measured from the start and only the fourth page is
  // written.
  present_after(0);
  present_after(-20);
  present_after(24);   // 0.4 hundredths after the last frame: rounds to 0
  present_after(2);   // now 0.6: one hundredth
  delete_video_recorder();
  const GifFile g = read_back(shot(0));
  ASSERT_EQ(g.images.size(), 1u);
  EXPECT_EQ(g.images[0].delay, 1);
}

TEST_F(ScreenRecording, SetvispageOffersEachPresentedPageWithOneGlobalTable) {
  // The headless back end has a fixed 320 x 200 screen.
  vpage = page = make_page(320, 200, 0);
  // Each recorded frame must be one flat colour, so nothing may be drawn over the page.
  overlays_enabled = 0;
  start_recording_gif();
  for (int i = 0; i < 3; ++i) {
    // A new colour each time tells the frames apart, and steps of 50 ms are longer than the 33 ms
    // of the 30 fps cap, so none is dropped.
    frame_clear(vpage_frame(page), 40 + i);
    test_now += 0.05;
    dowait_deadline = test_now;
    setvispage(page, false);
  }
  EXPECT_EQ(headless_present_count(), 3);
  delete_video_recorder();
  const GifFile g = read_back(shot(0));
  ASSERT_EQ(g.images.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(g.images[i].local_table);
    EXPECT_EQ(g.images[i].indices, std::vector<uint8_t>(64000, uint8_t(40 + i)));
  }
}

TEST_F(ScreenRecording, PageWithExtraPitchStopsTheRecordingWithABugReport) {
  struct Case {
    const char* what;
    int bits;
  };
  for (const Case c : {Case{"Frame", 8}, Case{"8-bit Surface", 8}, Case{"32-bit Surface", 32}}) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each pass, so a message from the previous case cannot satisfy this one.
    LogCapture log;
    start_recording_gif();
    const std::string file = gif()->filename;
    Frame* wide = nullptr;
    if (c.bits == 8 && std::string(c.what) == "Frame") {
      Frame* big = frame_new(8, 3, 1, true);
      // The view is 4 x 3, the size being recorded, but its rows are 8 apart, so pitch is the only
      // thing wrong with it. It keeps the parent's pixels alive after big is unloaded.
      wide = frame_new_view(big, 1, 0, 4, 3);
      frame_unload(&big);
    } else {
      Surface* big = nullptr;
      Surface* view = nullptr;
      ASSERT_EQ(surfaceCreate_SW(8, 3, c.bits == 32 ? SURFACE_32BIT : SURFACE_8BIT, 0, &big), 0);
      ASSERT_EQ(surfaceCreateView_SW(big, 1, 0, 4, 3, &view), 0);
      // The frame holds its own reference to the view, so both local surface references can be
      // released before recording.
      wide = frame_with_surface(view);
      gfx_surfaceDestroy(&view);
      gfx_surfaceDestroy(&big);
    }
    // 100 ms is well beyond the frame-rate cap, so the page is not skipped for timing before its
    // pitch is looked at.
    test_now += 0.1;
    dowait_deadline = test_now;
    video_recorder->frame(wide, draw_palette);
    frame_unload(&wide);
    EXPECT_TRUE(log.contains("Can't record gif from " + std::string(c.what) + " with extra pitch"));
    EXPECT_FALSE(video_recorder->active());
    const std::string bits = std::to_string(c.bits);
    EXPECT_EQ(overlay_state.message, "Recording failed (GifWriteFrame " + bits + ")");
    EXPECT_TRUE(log.contains("GifWriteFrame failed, bits = " + bits));
    EXPECT_TRUE(read_back(file).images.empty());   // finished, with the frames so far
  }
}

TEST_F(ScreenRecording, StartingAgainFinishesAndCompressesTheFirstRecording) {
  // A stand-in compressor that writes down the words it was given.
  const fs::path args = base / "args.txt";
  const fs::path fake = base / "bin" / "gifsicle";
  // The script writes to a temporary name and then renames it, so the waiting test never sees a
  // half-written list. mv has a full path because PATH holds only the fake's directory.
  std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                      << (base / "args.tmp").string() << "'\n/bin/mv '" << (base / "args.tmp").string()
                      << "' '" << args.string() << "'\n";
  fs::permissions(fake, fs::perms::owner_all);
  ScopedEnv path("PATH", (base / "bin").string());
  // The space and the quote in the directory name check that the path still reaches the compressor
  // as a single word.
  screenshot_dir = (base / "shots with 'quote").string();
  fs::create_directories(screenshot_dir);
  const std::string first = (fs::path(screenshot_dir) / "quendaro0000.gif").string();
  const std::string second = (fs::path(screenshot_dir) / "quendaro0001.gif").string();

  LogCapture log;
  start_recording_gif();
  present_after(50);
  start_recording_gif();
  EXPECT_EQ(gif()->filename, second);
  EXPECT_TRUE(gif()->active());
  const GifFile g = read_back(first);
  EXPECT_EQ(g.images.size(), 1u);
  // The fake leaves the GIF untouched, so its size now is still the size before compression.
  EXPECT_TRUE(log.contains("Compressing " + first + " with gifsicle; size before = " +
                           std::to_string(fs::file_size(first))));
  // The recorder does not wait for the compressor; the test does.
  auto wait_for_args = [&] {
    // Polls for up to five seconds. Removing the file afterwards makes the next call wait for the
    // next run instead of reading old words.
    for (int i = 0; i < 500 && !fs::exists(args); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string words = read_file(args);
    fs::remove(args);
    return words;
  };
  EXPECT_EQ(wait_for_args(), "--careful\n-O3\n" + first + "\n-o\n" + first + "\n");

  toggle_gif_recording();
  EXPECT_EQ(overlay_state.message, "Recorded quendaro0001.gif (Compressing...)");
  EXPECT_EQ(wait_for_args(), "--careful\n-O3\n" + second + "\n-o\n" + second + "\n");
}

TEST_F(ScreenRecording, FailedBeginLeavesAnInactiveRecorderThatTheNextToggleReplaces) {
  // This directory does not exist yet, so the output file cannot be created.
  screenshot_dir = (base / "missing").string();
  LogCapture log;
  toggle_gif_recording();
  ASSERT_NE(gif(), nullptr);
  EXPECT_FALSE(video_recorder->active());
  EXPECT_EQ(overlay_state.message, "Can't record, GifBegin failed");
  EXPECT_TRUE(log.contains("GifBegin failed"));
  present_after(100);   // offered to an inactive recorder: nothing happens

  fs::create_directories(base / "missing");
  // The failed recorder is still installed but inactive, so this toggle starts a recording instead
  // of stopping one.
  toggle_gif_recording();
  ASSERT_NE(gif(), nullptr);
  EXPECT_TRUE(video_recorder->active());
}

TEST_F(ScreenRecording, CombinedScreenStacksTheImageBelowThePage) {
  LogCapture log;
  EXPECT_EQ(combined_screen(vpage_frame(page), draw_palette, (base / "none.bmp").string()),
            nullptr);
  EXPECT_TRUE(log.contains("combined_screen: couldn't read file"));

  Surface* picture = nullptr;
  ASSERT_EQ(surfaceCreate_SW(3, 2, SURFACE_32BIT, 0, &picture), 0);
  for (int i = 0; i < 6; ++i) picture->pixels32()[i] = 0xFF00C080u;
  const std::string bmp = (base / "below.bmp").string();
  surface_export_bmp24(bmp, picture);
  gfx_surfaceDestroy(&picture);

  // The picture is 3 wide under a page 4 wide, which leaves column 3 of rows 3 and 4 uncovered;
  // that strip takes colour uilook[0]. The result is 4 wide and 3 + 2 = 5 high.
  uilook[0] = 3;
  Frame* c = combined_screen(vpage_frame(page), draw_palette, bmp);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->surf, nullptr);
  EXPECT_EQ(c->w, 4);
  EXPECT_EQ(c->h, 5);
  // Pitch counts pixels here, and the mask drops alpha so that only red, green and blue are
  // compared.
  auto at = [&](int x, int y) { return c->surf->pixels32()[y * c->surf->pitch + x] & 0xFFFFFFu; };
  auto rgb = [](const RGBcolor& k) { return uint32_t(k.r) << 16 | uint32_t(k.g) << 8 | k.b; };
  EXPECT_EQ(at(0, 0), rgb(draw_palette[10]));
  EXPECT_EQ(at(3, 2), rgb(draw_palette[21]));
  EXPECT_EQ(at(0, 3), 0x00C080u);
  EXPECT_EQ(at(2, 4), 0x00C080u);
  EXPECT_EQ(at(3, 4), rgb(draw_palette[3]));   // the background beside the image
  frame_unload(&c);

  // A recording with the image below: 32-bit frames, and the image file is
  // deleted when the recording stops.
  start_recording_gif(bmp);
  present_after(100);
  delete_video_recorder();
  EXPECT_FALSE(fs::exists(bmp));
  const GifFile g = read_back(shot(0));
  ASSERT_EQ(g.images.size(), 1u);
  EXPECT_EQ(g.width, 4);
  EXPECT_EQ(g.height, 5);
  EXPECT_TRUE(g.images[0].local_table);
}

TEST_F(ScreenRecording, ForwarderIsActiveWhileNamedAndStopDeletesItsFile) {
  const std::string out = (base / "forward.png").string();
  // The file is planted beforehand so that its survival or deletion can be observed.
  write_file(out, "x");
  video_recorder = new ScreenForwarder(out);
  EXPECT_TRUE(video_recorder->active());
  // A GIF recording replaces the forwarder, which stops; the file it did not
  // write itself stays.
  start_recording_gif();
  EXPECT_TRUE(fs::exists(out));
  // Removes the GIF recorder first, because the plain assignment below would not free it.
  delete_video_recorder();
  video_recorder = new ScreenForwarder(out);
  // Set by hand in place of a real forwarded frame; this flag decides whether stopping deletes the
  // file.
  static_cast<ScreenForwarder*>(video_recorder)->wrote = true;
  start_recording_gif();
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(gif(), nullptr);

  ScreenForwarder idle("");
  EXPECT_FALSE(idle.active());
  idle.stop();
  idle.frame(vpage_frame(page), draw_palette);   // nothing to write to
}
