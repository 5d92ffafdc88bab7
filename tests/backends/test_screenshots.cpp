// Screenshots: the file written and its content, the format setting, the
// overlay message, and the F12 key's tap and hold.
#include <gtest/gtest.h>

#include "core/os.h"
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/interrupt.h"
#include "backends/presentation.h"
#include "backends/screenshots.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/image_info.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/folders.h"
#include "storage/settings.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// The palette indices and the palette of a palette PNG.
struct PalettePng {
  // Starts as a failure, so a file that cannot even be loaded comes back with error 1 and stops
  // expect_page_in at its first check.
  unsigned error = 1;
  unsigned w = 0, h = 0;
  std::vector<unsigned char> indices;
  std::vector<unsigned char> rgba;   // 4 bytes per palette entry
};
// Decodes without colour conversion, so a test can compare the stored palette indices themselves
// and not just the colours they stand for.
PalettePng decode_palette_png(const std::string& file) {
  PalettePng p;
  unsigned char* buf = nullptr;
  size_t size = 0;
  if (lodepng_load_file(&buf, &size, file.c_str())) return p;
  LodePNGState state;
  lodepng_state_init(&state);
  state.info_raw.colortype = LCT_PALETTE;
  state.info_raw.bitdepth = 8;
  // With conversion off the pixels keep the file's own layout. The copy below counts on one byte
  // per pixel: a 4 by 2 page gives 8 bytes.
  state.decoder.color_convert = 0;
  unsigned char* out = nullptr;
  p.error = lodepng_decode(&out, &p.w, &p.h, &state, buf, size);
  if (!p.error) {
    p.indices.assign(out, out + size_t(p.w) * p.h);
    // The palette belongs to the decoder state, so it has to be copied before
    // lodepng_state_cleanup frees it.
    p.rgba.assign(state.info_png.color.palette,
                  state.info_png.color.palette + 4 * state.info_png.color.palettesize);
  }
  std::free(out);
  std::free(buf);
  lodepng_state_cleanup(&state);
  return p;
}

// Counts regular files directly in the folder; subfolders are neither counted nor entered.
int files_in(const fs::path& dir) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// Gives each test its own folder tree, config file, palette and two pages with different pixels.
// The globals it redirects are saved in SetUp and put back in TearDown.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs going on at the same time out of each other's
    // folders. Leftovers under the same name are removed first.
    base = fs::temp_directory_path() /
           ("qnd_shots_" + std::to_string(get_process_id()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base);
    fs::create_directories(base / "shots");
    fs::create_directories(base / "tmp");
    headless_backend_install();
    reset_screenshot_settings();
    reset_interrupt_state();
    reset_text_module();
    saved_config = global_config_file;
    // Has to be redirected before write_config, which writes to whatever path this global holds.
    global_config_file = (base / "config.ini").string();
    write_config("gfx.screenshot_dir = " + (base / "shots").string() + "\n");
    saved_tmpdir = tmpdir;
    tmpdir = (base / "tmp").string() + "/";
    saved_vpage = vpage;
    saved_last = last_vispage;
    // Blue equals the index, so no two entries are alike, and the channels run differently: entry
    // 10 is red 245, green 5, blue 10. A wrong index or swapped channels would show up in
    // expect_page_in.
    for (int i = 0; i < 256; ++i)
      master_palette[i] = RGBcolor{uint8_t(255 - i), uint8_t(i / 2), uint8_t(i), 255};
    reset_vpages_for_tests();
    page = make_page(1);
    other_page = make_page(100);
    // The drawing page is deliberately not the page most tests save, and -1 stands for no page
    // shown yet. A shot of the wrong page then has the wrong pixels.
    vpage = other_page;
    last_vispage = -1;
    overlay_state = OverlayState{};
    // The key array must be sized before f12 writes to it by scancode.
    real_input.kb.keys.assign(128, 0);
    real_input.kb.key_down_ms.assign(128, 0);
  }
  void TearDown() override {
    reset_vpages_for_tests();
    vpage = saved_vpage;
    last_vispage = saved_last;
    global_config_file = saved_config;
    tmpdir = saved_tmpdir;
    reset_screenshot_settings();
    reset_interrupt_state();
    reset_input_state();
    headless_backend_uninstall();
    overlay_state = OverlayState{};
    fs::remove_all(base);
  }
  // Replaces the whole file, so a test that changes the format must also repeat the folder if it
  // wants its shots there. The temporary stream closes at the end of the statement, so the text is
  // on disk when the call returns.
  void write_config(const std::string& text) { std::ofstream(global_config_file) << text; }
  // Registers a 4 by 2 page whose pixels rise by 9 from the given start: 1 gives 1, 10, up to 64,
  // and 100 gives 100 up to 163. The start must stay at 192 or below for the last pixel to fit in
  // a byte.
  int make_page(int first) {
    Frame* f = frame_new(4, 2, 1, true);
    for (int i = 0; i < 8; ++i) f->image[i] = uint8_t(first + i * 9);
    const int n = register_page(f);
    frame_unload(&f);
    return n;
  }
  // The ASSERT lines leave only this helper, not the calling test, and they guard the indexing
  // below them. 1024 is 256 palette entries of 4 bytes.
  void expect_page_in(const std::string& file, int first) {
    const PalettePng p = decode_palette_png(file);
    ASSERT_EQ(p.error, 0u) << file;
    ASSERT_EQ(p.w, 4u);
    ASSERT_EQ(p.h, 2u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.indices[i], first + i * 9);
    ASSERT_EQ(p.rgba.size(), 1024u);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(p.rgba[4 * i], master_palette[i].r);
      EXPECT_EQ(p.rgba[4 * i + 1], master_palette[i].g);
      EXPECT_EQ(p.rgba[4 * i + 2], master_palette[i].b);
    }
  }
  // Plays one tick of the key: 7 is a fresh press, 1 held, 3 a repeat and 0 released.
  void f12(int bits) {
    real_input.kb.keys[scF12] = bits;
    screenshot_key_check(page);
  }
  std::string shot(int n) const {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return (base / "shots" / ("quendaro" + std::string(digits) + ".png")).string();
  }

  fs::path base;
  std::string saved_config, saved_tmpdir;
  int saved_vpage = 0, saved_last = -1;
  int page = 0, other_page = 0;
};

}  // namespace

TEST_F(ScreenshotTest, PageIsWrittenAsPngUnderTheNextFreeNameWithAMessage) {
  const std::string written = screenshot("", page, true);
  EXPECT_EQ(written, shot(0));
  expect_page_in(written, 1);
  EXPECT_EQ(overlay_state.message, "Saved screenshot " + text_truncate_width(written, 150));
  EXPECT_FALSE(overlay_state.show_replay);

  // No message asked for: none shown, and the next name is taken.
  overlay_state.message.clear();
  // Number 0000 is already on disk from the first shot, so this one gets 0001.
  EXPECT_EQ(screenshot("", other_page, false), shot(1));
  EXPECT_EQ(overlay_state.message, "");
}

TEST_F(ScreenshotTest, VisiblePageBeforeAnyPresentationIsTheDrawingPage) {
  // Page -1 asks for the visible page. With last_vispage still -1 the drawing page is used, whose
  // pixels start at 100; once a page has been shown, that one is used.
  expect_page_in(screenshot("", -1, false), 100);
  last_vispage = page;
  expect_page_in(screenshot("", -1, false), 1);
}

TEST_F(ScreenshotTest, FormatSettingIsLowerCasedAndCheckedAgainstTheKnownFormats) {
  LogCapture log;
  const struct {
    const char* value;
    const char* ext;
    bool complaint;
  } cases[] = {{"JPG", ".jpg", false}, {"bmp", ".bmp", false}, {"tiff", ".png", true}};
  for (const auto& c : cases) {
    write_config(std::string("gfx.screenshot_format = ") + c.value + "\n");
    // Each case rewrites the file, so the settings are loaded again explicitly.
    load_screenshot_settings();
    EXPECT_EQ(screenshot_ext, c.ext) << c.value;
    EXPECT_EQ(log.contains("Unrecognised/unsupported screenshot_format in config file: ." +
                           std::string(c.value)),
              c.complaint);
  }
  EXPECT_EQ(screenshot_dir, "");   // the file named none
}

TEST_F(ScreenshotTest, BmpFormatWritesABmpFile) {
  write_config("gfx.screenshot_format = BMP\ngfx.screenshot_dir = " + (base / "shots").string() +
               "\n");
  // No explicit load is needed here: SetUp reset the settings, and screenshot picks up the config
  // by itself.
  const std::string written = screenshot("", page, false);
  EXPECT_EQ(fs::path(written).extension(), ".bmp");
  EXPECT_TRUE(fs::exists(written));
}

TEST_F(ScreenshotTest, JpegFormatWritesAJpegOfThePage) {
  write_config("gfx.screenshot_format = jpeg\ngfx.screenshot_dir = " + (base / "shots").string() +
               "\n");
  const std::string written = screenshot("", page, false);
  // The extension keeps the spelling of the setting, so jpeg does not turn into jpg.
  EXPECT_EQ(fs::path(written).extension(), ".jpeg");
  const ImageFileInfo info = image_read_info(written);
  EXPECT_TRUE(info.supported);
  EXPECT_EQ(info.imagetype, IMAGE_JPEG);
  EXPECT_EQ(info.size, (XYPair{4, 2}));
}

TEST_F(ScreenshotTest, GifFormatWritesAGifOfThePage) {
  write_config("gfx.screenshot_format = gif\ngfx.screenshot_dir = " + (base / "shots").string() +
               "\n");
  const std::string written = screenshot("", page, false);
  EXPECT_EQ(fs::path(written).extension(), ".gif");
  std::ifstream in(written, std::ios::binary);
  char head[10] = {};
  in.read(head, sizeof head);
  ASSERT_EQ(in.gcount(), 10);
  EXPECT_EQ(std::string(head, 6), "GIF89a");
  // A GIF stores width and height as 16-bit numbers, low byte first, right after the six signature
  // bytes.
  EXPECT_EQ(head[6] | head[7] << 8, 4);   // the page's size
  EXPECT_EQ(head[8] | head[9] << 8, 2);
}

TEST_F(ScreenshotTest, TapOfF12SavesOnePngAndShowsItsName) {
  f12(7);   // pressed this tick
  EXPECT_EQ(real_input.kb.keys[scF12], 1);   // nobody else sees the press
  EXPECT_TRUE(overlay_state.message.empty());
  // The message waits for the release, because only then is it known whether this was a tap or a
  // hold.
  f12(0);
  EXPECT_EQ(files_in(base / "shots"), 1);
  expect_page_in(shot(0), 1);
  EXPECT_EQ(overlay_state.message, "Saved screenshot " + text_truncate_width(shot(0), 150));
}

TEST_F(ScreenshotTest, HoldingF12PastTheRepeatKeepsEveryFrame) {
  f12(7);
  for (int i = 0; i < 3; ++i) f12(1);   // held: temporary shots
  EXPECT_EQ(files_in(base / "tmp"), 3);
  f12(3);                               // the first repeat keeps them
  EXPECT_EQ(files_in(base / "tmp"), 0);
  f12(1);
  f12(0);
  EXPECT_EQ(files_in(base / "tmp"), 0);   // the frame after the last repeat is thrown away
  // One from the press, three held frames kept by the repeat, and one from the repeat tick itself
  // make five, hence "and 4 more" below.
  EXPECT_EQ(files_in(base / "shots"), 5);
  EXPECT_EQ(overlay_state.message,
            "Saved " + text_truncate_width(shot(0), 150) + " and 4 more");
}

TEST_F(ScreenshotTest, ReleasingBeforeTheRepeatDiscardsTheHeldFrames) {
  f12(7);
  f12(1);
  f12(1);
  EXPECT_EQ(files_in(base / "tmp"), 2);
  // No repeat bit ever came, so the two held frames are deleted and the shot from the press
  // remains.
  f12(0);
  EXPECT_EQ(files_in(base / "tmp"), 0);
  EXPECT_EQ(files_in(base / "shots"), 1);
}

TEST_F(ScreenshotTest, CtrlOrShiftWithF12SavesNothing) {
  for (int modifier : {scCtrl, scLeftShift}) {
    real_input.kb.keys[modifier] = 1;
    f12(7);
    f12(1);
    EXPECT_EQ(real_input.kb.keys[scF12], 1);
    real_input.kb.keys[modifier] = 0;
  }
  // Cleared directly, without a release tick through screenshot_key_check.
  real_input.kb.keys[scF12] = 0;
  EXPECT_EQ(files_in(base / "shots"), 0);
  EXPECT_EQ(files_in(base / "tmp"), 0);
}

TEST(OverlayMessage, SecondMessageReplacesTheFirstAndRestartsTheTime) {
  overlay_state.show_replay = true;
  show_overlay_message("first", 3);
  const double first_expiry = overlay_state.message_expiry;
  EXPECT_FALSE(overlay_state.show_replay);
  show_overlay_message("second", 10);
  EXPECT_EQ(overlay_state.message, "second");
  EXPECT_GT(overlay_state.message_expiry, first_expiry);
  // This test has no fixture to clean up after it, so it resets the shared overlay itself.
  overlay_state = OverlayState{};
}

// A screenshot folder that cannot be written: nothing is announced as saved.
// The answer is "" as for no file, the log and the message name the file,
// and F12 says the same on its release. (A folder made read-only stops
// everyone but root; a file where the folder should be stops root too.)
TEST_F(ScreenshotTest, AShotThatCannotBeWrittenIsReportedNotAnnouncedAsSaved) {
  fs::create_directories(base / "readonly");
  fs::permissions(base / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream(base / "afile") << "x";
  // If the probe opens, permissions do not bind this user and the read-only case would prove
  // nothing, so the loop skips it.
  const bool root = std::ofstream(base / "readonly" / "probe").is_open();
  for (const char* folder : {"readonly", "afile"}) {
    if (root && std::string(folder) == "readonly") continue;
    SCOPED_TRACE(folder);
    write_config("gfx.screenshot_dir = " + (base / folder).string() + "\n");
    // Loaded again so that the second pass uses its own folder and not the first one's.
    load_screenshot_settings();
    const std::string file = (base / folder / "quendaro0000.png").string();
    LogCapture log;
    overlay_state.message.clear();
    EXPECT_EQ(screenshot("", page, true), "");
    EXPECT_TRUE(log.contains("screenshot: could not write " + file));
    EXPECT_EQ(overlay_state.message, "Could not save screenshot " + text_truncate_width(file, 150));
    EXPECT_FALSE(fs::exists(file));

    overlay_state.message.clear();
    f12(7);
    f12(0);
    EXPECT_EQ(overlay_state.message, "Could not save screenshot " + text_truncate_width(file, 150));
    // A failed shot must not be counted either, whether it came from the direct call or from the
    // key.
    EXPECT_EQ(screenshots_taken, 0);
  }
  fs::permissions(base / "readonly", fs::perms::owner_all);
}
