// PNG export: what was written decodes back to the same pixels and palette.
#include <gtest/gtest.h>

#include "core/os.h"
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/surface.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Writes Frames and Surfaces out as PNG, reads the files back with LodePNG and compares size,
// colour mode, palette and pixels with what went in. The fixture gives each test its own temporary
// folder and a 256-entry palette, and deletes the folder afterwards. A test exports to a path from
// at(), then passes the same path to decode, which fills a Decoded without changing the file's
// colour mode. Its error starts at 1, so a file that cannot be loaded already counts as a failure
// before the decoder runs.
struct Decoded {
  unsigned error = 1;
  unsigned w = 0, h = 0;
  LodePNGColorType colortype = LCT_RGBA;
  unsigned bitdepth = 0;
  std::vector<RGBcolor> palette;      // of a palette file
  std::vector<unsigned char> pixels;  // indices of a palette file, else RGBA
};

// Decodes keeping the file's own colour mode (indices stay indices).
Decoded decode(const std::string& file) {
  Decoded d;
  unsigned char* buf = nullptr;
  size_t size = 0;
  if (lodepng_load_file(&buf, &size, file.c_str())) return d;
  LodePNGState state;
  lodepng_state_init(&state);
  // LodePNG otherwise converts its output to the mode in info_raw, 8-bit RGBA by default, and the
  // indices and bit depth under test would be lost.
  state.decoder.color_convert = 0;
  unsigned char* out = nullptr;
  d.error = lodepng_decode(&out, &d.w, &d.h, &state, buf, size);
  if (!d.error) {
    const LodePNGColorMode& mode = state.info_png.color;
    d.colortype = mode.colortype;
    d.bitdepth = mode.bitdepth;
    // LodePNG keeps palette entries as R, G, B, A bytes, while RGBcolor is initialised blue first,
    // hence the offsets 2, 1, 0, 3.
    for (size_t i = 0; i < mode.palettesize; ++i)
      d.palette.push_back(RGBcolor{mode.palette[4 * i + 2], mode.palette[4 * i + 1],
                                   mode.palette[4 * i], mode.palette[4 * i + 3]});
    // With conversion off, info_raw holds the file's own mode after decoding, so this is the true
    // buffer size: 3 x 2 pixels at 4 bits make 12 + 12 bits, 3 bytes.
    const size_t bytes = lodepng_get_raw_size(d.w, d.h, &state.info_raw);
    d.pixels.assign(out, out + bytes);
  }
  // LodePNG hands out malloc memory by default. After a failed decode out may still be null, which
  // free accepts.
  std::free(out);
  std::free(buf);
  lodepng_state_cleanup(&state);
  return d;
}

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs going on at the same time out of each
    // other's files.
    dir = fs::temp_directory_path() / ("qnd_png_" + std::to_string(get_process_id()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // Green wraps at 256 (entry 100 gets 300 - 256 = 44). Alpha is 0 throughout, so an exporter
    // that copied it would fail the opacity check.
    for (int i = 0; i < 256; ++i)
      pal[i] = RGBcolor{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
  RGBcolor pal[256];
};

}  // namespace

TEST_F(PngTest, EightBitFrameDecodesToItsIndicesAndTheWholePalette) {
  Frame* f = frame_new(5, 3, 1, true);
  ASSERT_NE(f, nullptr);
  // The largest value is 14 * 17 = 238, so no index wraps.
  for (int i = 0; i < 15; ++i) f->image[i] = uint8_t(i * 17);
  ASSERT_TRUE(frame_export_png(f, at("p.png"), pal));
  const Decoded d = decode(at("p.png"));
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.w, 5u);
  EXPECT_EQ(d.h, 3u);
  EXPECT_EQ(d.colortype, LCT_PALETTE);
  EXPECT_EQ(d.bitdepth, 8u);
  ASSERT_EQ(d.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(d.palette[i].r, pal[i].r);
    EXPECT_EQ(d.palette[i].g, pal[i].g);
    EXPECT_EQ(d.palette[i].b, pal[i].b);
    EXPECT_EQ(d.palette[i].a, 255);   // opaque whatever the palette's alpha
  }
  ASSERT_EQ(d.pixels.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(d.pixels[i], i * 17);
  frame_unload(&f);
}

TEST_F(PngTest, SixteenColourPaletteGivesAFourBitFile) {
  Frame* f = frame_new(3, 2, 1, true);
  // Indices 0, 3, 6, 9, 12, 15 all fit in 4 bits.
  for (int i = 0; i < 6; ++i) f->image[i] = uint8_t(i * 3);
  Palette16* p16 = palette16_new();
  // Each of the 16 entries names a colour of pal: entry 2 holds 198, so the file's colour 2 must
  // equal pal[198].
  for (int i = 0; i < 16; ++i) p16->col[i] = uint8_t(200 - i);
  ASSERT_TRUE(frame_export_png(f, at("p4.png"), pal, p16));
  const Decoded d = decode(at("p4.png"));
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.colortype, LCT_PALETTE);
  EXPECT_EQ(d.bitdepth, 4u);
  ASSERT_EQ(d.palette.size(), 16u);
  EXPECT_EQ(d.palette[2].r, pal[198].r);
  EXPECT_EQ(d.palette[2].g, pal[198].g);
  // LodePNG's raw 4-bit output packs two pixels a byte with no row padding.
  ASSERT_EQ(d.pixels.size(), 3u);
  // The first pixel of a pair sits in the high half: 0 and 3 give 0x03, 6 and 9 give 0x69, 12 and
  // 15 give 0xCF. The middle byte spans the end of row 0 and the start of row 1.
  EXPECT_EQ(d.pixels[0], 0x03);
  EXPECT_EQ(d.pixels[1], 0x69);
  EXPECT_EQ(d.pixels[2], 0xCF);
  palette16_unload(&p16);
  frame_unload(&f);
}

TEST_F(PngTest, ThirtyTwoBitSurfaceIsOpaqueRgba) {
  Surface* s = nullptr;
  ASSERT_EQ(surfaceCreate_SW(2, 2, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &s), 0);
  // Alphas 0 and 77 differ from 255 on purpose: both must come out opaque.
  s->colors32()[0] = RGBcolor{10, 20, 30, 0};
  s->colors32()[3] = RGBcolor{1, 2, 3, 77};
  ASSERT_TRUE(surface_export_png(s, at("t.png"), nullptr, nullptr, 2));
  const Decoded d = decode(at("t.png"));
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.colortype, LCT_RGBA);
  EXPECT_EQ(d.bitdepth, 8u);
  ASSERT_EQ(d.pixels.size(), 16u);
  EXPECT_EQ(d.pixels[0], 30);   // red
  EXPECT_EQ(d.pixels[1], 20);
  EXPECT_EQ(d.pixels[2], 10);
  EXPECT_EQ(d.pixels[3], 255);
  // Pixel 3 starts at byte 3 * 4 = 12, and its red is the third initialiser, 3.
  EXPECT_EQ(d.pixels[12], 3);
  EXPECT_EQ(d.pixels[15], 255);
  surfaceDestroy_SW(&s);
}

TEST_F(PngTest, ViewWithPitchWiderThanItsWidthWritesOnlyItsOwnPixels) {
  Frame* f = frame_new(4, 3, 1, true);
  for (int i = 0; i < 12; ++i) f->image[i] = uint8_t(i + 1);
  // The view starts at (1, 1) and keeps the parent's pitch of 4, so its rows are 6, 7 and 10, 11.
  // Stepping by the view's width of 2 would give 8 as the third pixel.
  Frame* v = frame_new_view(f, 1, 1, 2, 2);
  ASSERT_TRUE(frame_export_png(v, at("v.png"), pal));
  const Decoded d = decode(at("v.png"));
  ASSERT_EQ(d.error, 0u);
  ASSERT_EQ(d.pixels.size(), 4u);
  EXPECT_EQ(d.pixels[0], 6);
  EXPECT_EQ(d.pixels[1], 7);
  EXPECT_EQ(d.pixels[2], 10);
  EXPECT_EQ(d.pixels[3], 11);
  frame_unload(&v);
  frame_unload(&f);
}

TEST_F(PngTest, UnwritableFileIsReportedAndFalse) {
  LogCapture log;
  Frame* f = frame_new(2, 2, 1, true);
  // The parent folders are not created, so the file cannot be opened for writing.
  EXPECT_FALSE(frame_export_png(f, at("no/such/folder/x.png"), pal));
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_PNG: error "));
  EXPECT_EQ(report_lodepng_error(0, "X"), 0u);
  frame_unload(&f);
}
