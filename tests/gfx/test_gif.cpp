// The GIF writer: files decoded back with our own reader, checking the
// blocks, colour tables, deltas against the previous frame, the size
// fix-ups, the LZW table reset and the refusals.
#include <gtest/gtest.h>

#include "core/os.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gfx/gif_writer.h"
#include "gfx/palette.h"
#include "support/test_files.h"
#include "support_gif_reader.h"

namespace fs = std::filesystem;

namespace {

// Each file is produced by GifBegin, then GifWriteFrame for 32-bit pixels or GifWriteFrame8 for
// indices, then GifEnd, and is decoded again to compare flags, tables, indices and raw LZW codes.
// The fixture's begin and finish wrap the two ends of that sequence around one shared writer and
// one path. The writer remembers the previous frame, so what a later frame should contain depends
// on the frames before it and on whether the writer is in transparent mode. Index 0 is reserved
// for transparency throughout, which explains most of the expected indices.
class GifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() /
           ("qnd_gif_" + std::to_string(get_process_id()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            ".gif");
  }
  // Removing a file that was never created is not an error, so tests that do not open this path
  // need no special care.
  void TearDown() override { fs::remove(path); }

  bool begin(bool loop = false, bool transparent = false, const GifPalette* global = nullptr,
             int w = 4, int h = 3) {
    // The writer takes over the open file: GifEnd closes it, and so does a GifBegin that refuses
    // the size. Mode "wb" empties the file, so a test may call begin again after finish.
    return GifBegin(writer, std::fopen(path.c_str(), "wb"), w, h, loop, transparent, global);
  }
  GifFile finish() {
    // The file must be ended before it is read, since only then are buffered bytes flushed and the
    // trailer written.
    EXPECT_TRUE(GifEnd(writer));
    GifFile g = read_gif(read_file(path));
    EXPECT_EQ(g.error, "");
    EXPECT_TRUE(g.trailer);
    for (const GifImage& img : g.images) {
      EXPECT_EQ(img.error, "");
      // A data stream that stops early would yield fewer indices than pixels, so this catches
      // truncated images in each test that uses finish.
      EXPECT_EQ(img.indices.size(), size_t(img.width) * size_t(img.height));
    }
    return g;
  }

  fs::path path;
  GifWriter writer;
};

std::vector<RGBcolor> solid(int n, RGBcolor c) { return std::vector<RGBcolor>(size_t(n), c); }

// All 256 entries are filled whatever the depth, with blue i, green 255 - i and red i / 2. A
// palette of fewer bits uses just its first 1 << bits entries.
GifPalette ramp_palette(int bits) {
  GifPalette p;
  p.bit_depth = bits;
  for (int i = 0; i < 256; ++i) p.colors[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  return p;
}

GifRgb rgb_of(const RGBcolor& c) { return GifRgb{c.r, c.g, c.b}; }

}  // namespace

TEST_F(GifTest, SolidColourFrameHasTheColourAtIndexOneAndBlackAtZero) {
  ASSERT_TRUE(begin(true));
  // The fields run blue, green, red, alpha, so this is red 200, green 20, blue 10.
  const RGBcolor red{10, 20, 200, 255};
  ASSERT_TRUE(GifWriteFrame(writer, solid(12, red).data(), 4, 3, 7, 8, false));
  const GifFile g = finish();
  EXPECT_EQ(g.signature, "GIF89a");
  EXPECT_EQ(g.width, 4);
  EXPECT_EQ(g.height, 3);
  // No global palette: a 2-entry black table.
  EXPECT_EQ(g.screen_flags, 0xF0);
  ASSERT_EQ(g.global_table.size(), 2u);
  EXPECT_EQ(g.global_table[1], GifRgb{});
  EXPECT_TRUE(g.loops);
  ASSERT_EQ(g.images.size(), 1u);
  const GifImage& img = g.images[0];
  // 0x05 is disposal method 1, leave in place, shifted left by two, plus the transparency bit.
  // Leaving the picture in place is what allows the next frame to store only its changes.
  EXPECT_EQ(img.control_flags, 0x05);   // deltas: not disposed
  EXPECT_EQ(img.delay, 7);
  EXPECT_EQ(img.transparent_index, 0);
  ASSERT_TRUE(img.local_table);
  EXPECT_EQ(img.local_bits, 8);
  EXPECT_EQ(img.min_code_size, 8);
  EXPECT_EQ(img.table[0], GifRgb{});
  EXPECT_EQ(img.table[1], rgb_of(red));
  EXPECT_EQ(img.indices, std::vector<uint8_t>(12, 1));
  // With a minimum code size of 8 the literals take codes 0 to 255, so 256 is the clear code and
  // 257 the end code.
  EXPECT_EQ(img.codes.front().code, 256u);   // clear first
  EXPECT_TRUE(img.ended);
}

TEST_F(GifTest, DeltaFramesMakeUnchangedPixelsTransparent) {
  ASSERT_TRUE(begin());
  std::vector<RGBcolor> a = solid(12, RGBcolor{0, 200, 0, 0});
  ASSERT_TRUE(GifWriteFrame(writer, a.data(), 4, 3, 1, 8, false));
  // The same again: nothing changed, the palette's only colour is black.
  ASSERT_TRUE(GifWriteFrame(writer, a.data(), 4, 3, 1, 8, false));
  // One pixel changed: only it is coded, and the palette comes from it.
  a[5] = RGBcolor{0, 0, 255, 0};
  ASSERT_TRUE(GifWriteFrame(writer, a.data(), 4, 3, 1, 8, true));
  const GifFile g = finish();
  ASSERT_EQ(g.images.size(), 3u);
  // The first frame has no predecessor to compare with, so every pixel is coded.
  EXPECT_EQ(g.images[0].indices, std::vector<uint8_t>(12, 1));
  EXPECT_EQ(g.images[1].indices, std::vector<uint8_t>(12, 0));
  // With no changed pixels to take colours from, even the first usable entry stays black.
  EXPECT_EQ(g.images[1].table[1], GifRgb{});
  std::vector<uint8_t> third(12, 0);
  // Pixel 5 alone differs from the previous frame. Its colour is the single one collected, so it
  // lands at index 1, and the other eleven pixels stay transparent.
  third[5] = 1;
  EXPECT_EQ(g.images[2].indices, third);
  EXPECT_EQ(g.images[2].table[1], (GifRgb{255, 0, 0}));
}

TEST_F(GifTest, TransparentWriterCodesEveryFrameWholeAndDisposesIt) {
  ASSERT_TRUE(begin(false, true));
  const auto a = solid(12, RGBcolor{0, 200, 0, 0});
  ASSERT_TRUE(GifWriteFrame(writer, a.data(), 4, 3, 1, 8, false));
  ASSERT_TRUE(GifWriteFrame(writer, a.data(), 4, 3, 1, 8, false));
  const GifFile g = finish();
  EXPECT_FALSE(g.loops);
  ASSERT_EQ(g.images.size(), 2u);
  for (const GifImage& img : g.images) {
    // 0x09 is disposal method 2, clear to background, plus the transparency bit. Since each frame
    // is cleared before the next appears, the second frame cannot rely on the first and must be
    // coded whole even though it is identical.
    EXPECT_EQ(img.control_flags, 0x09);
    EXPECT_EQ(img.indices, std::vector<uint8_t>(12, 1));
  }
}

TEST_F(GifTest, ThresholdedFrameShowsOnlyPaletteColours) {
  // Eight colours into three: every pixel shows one of the built colours,
  // and the file's index 0 is black whatever the pixels were.
  std::vector<RGBcolor> px;
  for (int i = 0; i < 12; ++i) px.push_back(RGBcolor{uint8_t(i * 20), uint8_t(i % 8 * 30), 7, 0});
  ASSERT_TRUE(begin());
  ASSERT_TRUE(GifWriteFrame(writer, px.data(), 4, 3, 0, 2, false));
  const GifFile g = finish();
  // at() throws when there is no image, which fails the test instead of reading past the end of
  // the vector.
  const GifImage& img = g.images.at(0);
  EXPECT_EQ(img.local_bits, 2);
  EXPECT_EQ(img.min_code_size, 2);
  EXPECT_EQ(img.table[0], GifRgb{});
  // Two bits give indices 0 to 3. Index 0 is kept for transparency, so three colours remain and a
  // first frame may use only 1 to 3.
  for (uint8_t i : img.indices) {
    EXPECT_GE(i, 1);
    EXPECT_LE(i, 3);
  }
}

TEST_F(GifTest, EightBitFramesUseTheGlobalTableWhenTheirPaletteMatchesIt) {
  const GifPalette global = ramp_palette(8);
  GifPalette other = global;
  // Flips the lowest bit of one channel in an entry that no pixel uses. The third frame must still
  // get a local table, so the whole palette is compared, not just the colours in use.
  other.colors[200].r ^= 1;
  ASSERT_TRUE(begin(false, false, &global));
  const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_TRUE(GifWriteFrame8(writer, px.data(), 4, 3, 2, &global));
  const std::vector<uint8_t> px2 = {9, 9, 9, 9, 5, 6, 7, 8, 9, 10, 11, 12};
  // A null palette means the global one.
  ASSERT_TRUE(GifWriteFrame8(writer, px2.data(), 4, 3, 2, nullptr));
  ASSERT_TRUE(GifWriteFrame8(writer, px2.data(), 4, 3, 2, &other));
  const GifFile g = finish();
  // 0xF7 has size bits of 7, which mean 2^8 = 256 entries.
  EXPECT_EQ(g.screen_flags, 0xF7);
  ASSERT_EQ(g.global_table.size(), 256u);
  // The ramp's own entry 0 is full green, yet the file has black there.
  EXPECT_EQ(g.global_table[0], GifRgb{});   // never the palette's own entry 0
  EXPECT_EQ(g.global_table[5], rgb_of(global.colors[5]));
  ASSERT_EQ(g.images.size(), 3u);
  EXPECT_FALSE(g.images[0].local_table);
  EXPECT_EQ(g.images[0].indices, px);
  EXPECT_FALSE(g.images[1].local_table);
  // Only the first four pixels changed, from 1, 2, 3, 4 to 9. The remaining eight equal the
  // previous frame and become transparent.
  EXPECT_EQ(g.images[1].indices, (std::vector<uint8_t>{9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(g.images[2].local_table);
  EXPECT_EQ(g.images[2].table[0], GifRgb{});
  // The pixels are those of the second frame and their colours did not change either, so the delta
  // is empty in spite of the new table.
  EXPECT_EQ(g.images[2].indices, std::vector<uint8_t>(12, 0));
}

TEST_F(GifTest, IndexZeroOfAnEightBitFrameBecomesTheNearestOtherEntryWithDeltas) {
  // From a 16-colour palette: entry 16 repeats colour 0 exactly.
  RGBcolor master[256];
  for (int i = 0; i < 256; ++i) master[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  Palette16 pal16;
  pal16.numcolors = 16;
  for (int i = 0; i < 16; ++i) pal16.col[i] = uint8_t(100 + i);
  GifPalette table;
  gif_palette_from_pal16(table, master, &pal16);
  // Indices past the table (here 40 with 32 entries) are written as index 0.
  const std::vector<uint8_t> px = {0, 1, 2, 0, 15, 0, 40, 3, 0, 0, 0, 0};
  // Both modes run on the same writer and path, which works because finish closes the file before
  // the next begin.
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    ASSERT_TRUE(begin(false, transparent));
    ASSERT_TRUE(GifWriteFrame8(writer, px.data(), 4, 3, 0, &table));
    const GifFile g = finish();
    const GifImage& img = g.images.at(0);
    EXPECT_EQ(img.local_bits, 5);
    EXPECT_EQ(img.table[16], rgb_of(master[100]));
    // With deltas a written 0 would read as "unchanged", so real zeros move to entry 16, which has
    // the same colour, master grey 100. The transparent writer leaves 0 alone. The out-of-range 40
    // is treated as 0 first and then follows the same rule.
    const int z = transparent ? 0 : 16;
    EXPECT_EQ(img.indices, (std::vector<uint8_t>{uint8_t(z), 1, 2, uint8_t(z), 15, uint8_t(z),
                                                 uint8_t(z), 3, uint8_t(z), uint8_t(z), uint8_t(z),
                                                 uint8_t(z)}));
  }
}

TEST(GifPaletteFromPal16, DepthAndEntriesFollowTheColourCount) {
  RGBcolor master[256];
  for (int i = 0; i < 256; ++i) master[i] = RGBcolor{uint8_t(i), 0, uint8_t(255 - i), 9};
  GifPalette p;
  // Without a 16-colour palette the whole master palette is taken over at 8 bits.
  gif_palette_from_pal16(p, master, nullptr);
  EXPECT_EQ(p.bit_depth, 8);
  EXPECT_EQ(p.colors[77].b, 77);

  const struct {
    int numcolors, bits, repeat_at;
  } cases[] = {{16, 5, 16}, {1, 1, 1}, {3, 2, 3}, {255, 8, 255}, {256, 8, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numcolors);
    Palette16 pal16;
    pal16.numcolors = c.numcolors;
    for (int i = 0; i < 256; ++i) pal16.col[i] = uint8_t(255 - i);
    gif_palette_from_pal16(p, master, &pal16);
    EXPECT_EQ(p.bit_depth, c.bits);
    EXPECT_EQ(p.colors[0].b, 255);
    EXPECT_EQ(p.colors[c.repeat_at - 1].b, 255 - (c.repeat_at - 1));
    // For 256 colours, entry 255 would have blue 0 from its own colour. Finding 255 there shows
    // that the repeat took its place.
    EXPECT_EQ(p.colors[c.repeat_at].b, 255);   // colour 0 again
  }
}

TEST_F(GifTest, SmallerFrameDisposesThePreviousOneAndTheScreenGetsTheLargestSize) {
  ASSERT_TRUE(begin(false, false, nullptr, 4, 3));
  const auto big = solid(6 * 5, RGBcolor{1, 2, 3, 0});
  // The first frame is larger than the 4 x 3 announced to GifBegin. The header must end up holding
  // 6 x 5.
  ASSERT_TRUE(GifWriteFrame(writer, big.data(), 6, 5, 1, 8, false));
  const auto small = solid(2 * 2, RGBcolor{1, 2, 3, 0});
  ASSERT_TRUE(GifWriteFrame(writer, small.data(), 2, 2, 1, 8, false));
  // Same size and colour again: now a delta of the small frame.
  ASSERT_TRUE(GifWriteFrame(writer, small.data(), 2, 2, 1, 8, false));
  const GifFile g = finish();
  EXPECT_EQ(g.width, 6);
  EXPECT_EQ(g.height, 5);
  ASSERT_EQ(g.images.size(), 3u);
  // A small frame cannot cover the rest of a larger one left on screen. The flags of the frame
  // already in the file therefore change from leave in place to clear, and the small frame is
  // coded whole.
  EXPECT_EQ(g.images[0].control_flags, 0x09);   // rewritten when the small frame came
  EXPECT_EQ(g.images[1].control_flags, 0x05);
  EXPECT_EQ(g.images[1].indices, std::vector<uint8_t>(4, 1));   // coded whole
  EXPECT_EQ(g.images[2].indices, std::vector<uint8_t>(4, 0));
}

TEST_F(GifTest, FullCodeTableIsClearedAtTwelveBitsAndCodingGoesOnAtNine) {
  // Random indices fill the 4096-code table many times over.
  const int w = 256, h = 64;
  std::vector<uint8_t> px(size_t(w) * h);
  std::mt19937 rng(7);
  // Values run from 1 to 255, so index 0 does not occur. The fixed seed gives the same data on
  // every run.
  for (auto& v : px) v = uint8_t(1 + rng() % 255);
  const GifPalette pal = ramp_palette(8);
  // A transparent writer codes whole frames, which lets the decoded indices be compared directly
  // with px.
  ASSERT_TRUE(begin(false, true, nullptr, w, h));
  ASSERT_TRUE(GifWriteFrame8(writer, px.data(), w, h, 0, &pal));
  const GifFile g = finish();
  const GifImage& img = g.images.at(0);
  EXPECT_EQ(img.indices, px);
  int resets = 0;
  // Starts at 1 to skip the opening clear code, and stops one short of the end because each step
  // also looks at the following code.
  for (size_t i = 1; i + 1 < img.codes.size(); ++i) {
    if (img.codes[i].code != 256) continue;
    if (img.codes[i + 1].code == 257) break;   // the closing clear and end
    ++resets;
    // The clear code itself still has the full 12-bit width. The reader then drops back to 9 bits,
    // so the next code must be written at 9.
    EXPECT_EQ(img.codes[i].bits, 12);
    EXPECT_EQ(img.codes[i + 1].bits, 9);
  }
  // One table has room for 4096 - 258 = 3838 new codes. Even at two pixels per code that covers
  // 7676 pixels, and the picture has 16384.
  EXPECT_GE(resets, 2);
  // The data ends with the current code, a clear code and the end code.
  ASSERT_GE(img.codes.size(), 2u);
  EXPECT_EQ(img.codes.back().code, 257u);
  EXPECT_EQ(img.codes.back().bits, 9);
  EXPECT_EQ(img.codes[img.codes.size() - 2].code, 256u);
}

TEST_F(GifTest, SmallDepthsRoundTrip) {
  for (int bits : {1, 2, 4, 7}) {
    SCOPED_TRACE(bits);
    const int entries = 1 << bits;
    std::vector<uint8_t> px(40 * 30);
    // Keeps to indices 1 up to entries - 1, again avoiding 0. At one bit that leaves only index 1,
    // and at seven bits 1 to 127.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(1 + (i * 7 + i / 13) % (entries - 1));
    const GifPalette pal = ramp_palette(bits);
    ASSERT_TRUE(begin(false, true, nullptr, 40, 30));
    ASSERT_TRUE(GifWriteFrame8(writer, px.data(), 40, 30, 0, &pal));
    const GifFile g = finish();
    EXPECT_EQ(g.images.at(0).min_code_size, bits);
    EXPECT_EQ(g.images.at(0).indices, px);
  }
}

TEST_F(GifTest, OperationsAreRefusedWithoutAFileOrWithBadArguments) {
  const auto px32 = solid(12, RGBcolor{});
  const std::vector<uint8_t> px8(12, 1);
  GifPalette pal = ramp_palette(8);
  // Nothing open.
  EXPECT_FALSE(GifBegin(writer, nullptr, 4, 3, false, false, nullptr));
  EXPECT_FALSE(GifWriteFrame(writer, px32.data(), 4, 3, 0, 8, false));
  EXPECT_FALSE(GifWriteFrame8(writer, px8.data(), 4, 3, 0, &pal));
  EXPECT_FALSE(GifEnd(writer));
  // A size the file cannot hold: the file is closed at once.
  EXPECT_FALSE(begin(false, false, nullptr, 70000, 3));
  EXPECT_EQ(writer.f, nullptr);

  ASSERT_TRUE(begin());
  // The depth must be from 1 to 8, so the values just outside both ends are tried.
  EXPECT_FALSE(GifWriteFrame(writer, px32.data(), 4, 3, 0, 0, false));
  EXPECT_FALSE(GifWriteFrame(writer, px32.data(), 4, 3, 0, 9, false));
  // This writer was begun without a global palette, so a null palette leaves nothing to fall back
  // on.
  EXPECT_FALSE(GifWriteFrame8(writer, px8.data(), 4, 3, 0, nullptr));   // no palette at all
  pal.bit_depth = 9;
  EXPECT_FALSE(GifWriteFrame8(writer, px8.data(), 4, 3, 0, &pal));
  EXPECT_FALSE(GifWriteFrame(writer, px32.data(), -4, 3, 0, 8, false));
  // Refused frames wrote nothing.
  const GifFile g = finish();
  EXPECT_TRUE(g.images.empty());
  EXPECT_FALSE(GifWriteFrame(writer, px32.data(), 4, 3, 0, 8, false));
}

TEST_F(GifTest, DelayBeyondTheSixteenBitFieldIsWrittenAsTheLongest) {
  ASSERT_TRUE(begin());
  const auto px = solid(12, RGBcolor{5, 5, 5, 0});
  ASSERT_TRUE(GifWriteFrame(writer, px.data(), 4, 3, 70000, 8, false));
  const GifFile g = finish();
  // Simply cutting 70000 to 16 bits would give 4464, a much shorter delay than asked for.
  EXPECT_EQ(g.images.at(0).delay, 0xFFFF);
}

TEST_F(GifTest, FileThatCouldNotBeWrittenIsNotReportedAsFinished) {
  // On Linux, writes to this device fail as if the disk were full. Small output sits in the stdio
  // buffer at first, so the frame seems to be written and the error shows only when GifEnd
  // flushes.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(GifBegin(writer, full, 4, 3, true, false, nullptr));
  const auto px = solid(12, RGBcolor{5, 5, 5, 0});
  ASSERT_TRUE(GifWriteFrame(writer, px.data(), 4, 3, 1, 8, false));
  EXPECT_FALSE(GifEnd(writer));
  EXPECT_EQ(writer.f, nullptr);   // closed all the same
}
