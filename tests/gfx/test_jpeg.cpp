// The JPEG codec: the encoder's stream, decoding what it wrote, the decoder's
// answers to damaged and unusual streams, chroma upsampling, and the file
// routines (import, information, progressive files).
#include <gtest/gtest.h>

#include "core/os.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "fixtures/image_files.h"
#include "gfx/image_info.h"
#include "gfx/jpeg.h"
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_encoder.h"
#include "gfx/surface.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The output callback for jpeg_write. The context is the Bytes vector itself, and each call adds
// its bytes at the end, so the pieces join up in the order they were written.
void append(void* context, const uint8_t* bytes, size_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
}

// A smooth colour picture of w x h, R G B.
Bytes picture(int w, int h) {
  Bytes p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The divisor is at least 1, so a picture one pixel wide does not divide by zero. At w = 10
      // the red values run 0, 28, 56, 85 and so on up to 255 at x = 9.
      p.push_back(uint8_t(x * 255 / std::max(w - 1, 1)));
      p.push_back(uint8_t(y * 255 / std::max(h - 1, 1)));
      // The cast wraps modulo 256. In row 0 of a wide picture blue reaches 255 at x = 127 and
      // starts again from 0 at x = 128.
      p.push_back(uint8_t(128 + (x - y)));
    }
  return p;
}

// Encodes into memory. A failed write is recorded as a test failure but does not stop the test, so
// callers still get whatever bytes were written.
Bytes encode(const Bytes& pixels, int w, int h, int components = 3, int quality = 95) {
  Bytes out;
  EXPECT_TRUE(jpeg_write(append, &out, pixels.data(), w, h, components, quality));
  return out;
}

// Offset of the first marker 0xFF m (searched from the start), or npos.
size_t find_marker(const Bytes& b, uint8_t m) {
  // A plain byte search that does not step from segment to segment, so the same two bytes inside
  // an earlier segment would match first. Writing the bound as i + 1 < size keeps an empty buffer
  // from wrapping below zero.
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == m) return i;
  return std::string::npos;
}

// The largest difference of any sample.
int max_difference(const uint8_t* a, const uint8_t* b, size_t n) {
  // Both buffers must hold n samples; callers compare sizes beforehand where they could differ.
  // With n = 0 the result is 0.
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// What one decode left behind, copied out so that it outlives the decoder context.
struct Decoded {
  int error = -1;
  int width = 0, height = 0;
  bool colour = false;
  bool cosited = false;
  Bytes image;
};

// Runs one buffer through a fresh context. The header-only switch has to be set before decoding.
// The size is copied even after an error, which lets a test look at the dimensions of a stream
// that was refused.
Decoded decode(const Bytes& bytes, bool header_only = false) {
  Decoded d;
  JpegDecoder* ctx = ujNew();
  if (header_only) ujHeaderOnly(ctx);
  ujDecodeBuffer(ctx, bytes.data(), bytes.size());
  // Read straight after decoding: ujLastError takes no context, and later queries such as
  // ujGetImage set the same error value.
  d.error = ujLastError();
  d.width = ctx->width;
  d.height = ctx->height;
  d.cosited = ctx->cosited;
  if (d.error == UJ_OK && !header_only) {
    d.colour = ujHasColour(ctx);
    // A null destination asks for the context's own image, so the pixels must be copied before
    // ujRelease. Colour images have 3 bytes a pixel, grey ones 1.
    if (const uint8_t* img = ujGetImage(ctx, nullptr))
      d.image.assign(img, img + size_t(d.width) * d.height * (d.colour ? 3 : 1));
  }
  ujRelease(ctx);
  return d;
}

// Gives each test its own temporary folder and a clean jpegtran search, and removes both effects
// afterwards.
class JpegFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    dir = fs::temp_directory_path() /
          ("qnd_jpeg_" + std::to_string(get_process_id()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    reset_jpegtran_search();
  }
  void TearDown() override {
    // The search result is kept between calls. Without this reset, a test that hides jpegtran
    // would leave "not found" behind for the tests after it.
    reset_jpegtran_search();
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const Bytes& b) {
    // Building the string from a range keeps the zero bytes, which a C string would end at.
    write_file(dir / name, std::string(b.begin(), b.end()));
  }
  fs::path dir;
};

}  // namespace

// ---- Encoder ----------------------------------------------------------------------------

TEST(JpegEncoder, WritesTheFixedHeadersAndTables) {
  // Width and height differ so that a swap of the two in the frame header would show.
  const Bytes out = encode(picture(10, 7), 10, 7, 3, 95);
  const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                      0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  // The fixed part is 20 bytes of SOI and JFIF, 134 of DQT, 19 of SOF0, 420 of DHT and 14 of SOS,
  // 607 together. Each count is the segment length plus 2 for the marker. This must stop the test
  // on failure, because the lines below index by those offsets.
  ASSERT_GT(out.size(), 20u + 134 + 19 + 420 + 14);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), jfif);
  // DQT: length 132, table 0 then table 1, each in zig-zag order.
  const Bytes dqt_head = {0xFF, 0xDB, 0x00, 0x84, 0x00};
  EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 25), dqt_head);
  EXPECT_EQ(out[25], 2);                   // (16 x 10 + 50) div 100 at quality 95
  EXPECT_EQ(out[26], (11 * 10 + 50) / 100);   // zig-zag 1 = natural 1
  EXPECT_EQ(out[27], (12 * 10 + 50) / 100);   // zig-zag 2 = natural 8
  // After the 4 bytes of marker and length, table 0 takes 65 bytes: its number and 64 entries.
  // Table 1 therefore starts at 65 and its first entry is at 66.
  EXPECT_EQ(out[20 + 4 + 65], 1);          // chrominance table number
  EXPECT_EQ(out[20 + 4 + 66], (17 * 10 + 50) / 100);
  // SOF0: 8 bits, height 7, width 10, components 1 2 3, 1x1, tables 0 1 1.
  const Bytes sof = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x07, 0x00, 0x0A, 0x03,
                     0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
  EXPECT_EQ(Bytes(out.begin() + 154, out.begin() + 173), sof);
  const Bytes dht = {0xFF, 0xC4, 0x01, 0xA2, 0x00};
  EXPECT_EQ(Bytes(out.begin() + 173, out.begin() + 178), dht);
  const Bytes sos = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00,
                     0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
  // The scan header starts at 173 + 420 = 593, and the coded data follows it at 607.
  EXPECT_EQ(Bytes(out.begin() + 173 + 420, out.begin() + 173 + 434), sos);
  // The stream must end with the EOI marker, with nothing after it.
  EXPECT_EQ(out[out.size() - 2], 0xFF);
  EXPECT_EQ(out[out.size() - 1], 0xD9);
}

TEST(JpegEncoder, QualityScalesTheTables) {
  struct Case {
    int quality, scale;
  };
  // The expected scales follow 5000 / quality below 50 and 200 - 2 x quality from 50 up: 25 gives
  // 200 and 95 gives 10. Quality 0 gives the same scale as 90, negative values act like 1, and
  // values above 100 act like 100.
  const Case cases[] = {{95, 10}, {0, 20}, {90, 20}, {25, 200}, {50, 100},
                        {1, 5000}, {-7, 5000}, {100, 0}, {250, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(jpeg_quality_scale(c.quality), c.scale) << "quality " << c.quality;
    const Bytes out = encode(picture(8, 8), 8, 8, 3, c.quality);
    // The clamp matters at both ends. Scale 5000 gives 800, stored as 255 because entries are one
    // byte; scale 0 gives 0, stored as 1 because a quantiser of 0 cannot be divided by.
    const int expected = std::clamp((16 * c.scale + 50) / 100, 1, 255);
    EXPECT_EQ(out[25], expected) << "quality " << c.quality;
  }
}

TEST(JpegEncoder, RefusesWhatItCannotWrite) {
  // Each call below spoils one argument and leaves the others valid, so a refusal can only come
  // from that argument.
  const Bytes px = picture(4, 4);
  Bytes out;
  EXPECT_FALSE(jpeg_write(nullptr, &out, px.data(), 4, 4, 3, 90));
  EXPECT_FALSE(jpeg_write(append, nullptr, px.data(), 4, 4, 3, 90));
  EXPECT_FALSE(jpeg_write(append, &out, nullptr, 4, 4, 3, 90));
  EXPECT_FALSE(jpeg_write(append, &out, px.data(), 0, 4, 3, 90));
  EXPECT_FALSE(jpeg_write(append, &out, px.data(), 4, 0, 3, 90));
  EXPECT_FALSE(jpeg_write(append, &out, px.data(), -4, 4, 3, 90));
  // The buffer holds just 4 x 4 pixels, so the size has to be refused before any pixel is read.
  EXPECT_FALSE(jpeg_write(append, &out, px.data(), 70000, 1, 3, 90));   // no 16-bit width
  for (int components : {0, 2, 5}) EXPECT_FALSE(jpeg_write(append, &out, px.data(), 4, 4, components, 90));
  // All the refused calls shared this vector, so one check shows that none of them wrote even the
  // SOI marker before giving up.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(jpeg_write_file("", px.data(), 4, 4, 3, 90));
  EXPECT_FALSE(jpeg_write_file("/nonexistent-folder/x.jpg", px.data(), 4, 4, 3, 90));
}

TEST(JpegEncoder, PartialBlocksRepeatTheLastColumnAndRow) {
  // 10 x 10 is coded as 2 x 2 blocks whose columns and rows 10..15 repeat 9:
  // the same entropy data as the 16 x 16 picture that holds those repeats.
  const Bytes small = picture(10, 10);
  Bytes big;
  // Coordinates past 9 are pulled back to 9: pixel (12, 15) of the big picture is pixel (9, 9) of
  // the small one.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) big.push_back(small[(std::min(y, 9) * 10 + std::min(x, 9)) * 3 + c]);
  const Bytes a = encode(small, 10, 10), b = encode(big, 16, 16);
  // The comparison starts at the scan header because the frame headers before it hold different
  // sizes.
  const size_t sa = find_marker(a, 0xDA), sb = find_marker(b, 0xDA);
  ASSERT_NE(sa, std::string::npos);
  EXPECT_EQ(Bytes(a.begin() + sa, a.end()), Bytes(b.begin() + sb, b.end()));
}

TEST(JpegEncoder, GreyAndFourByteInputsGiveThreeComponentFiles) {
  Bytes grey, rgb, rgbx;
  for (int i = 0; i < 64; ++i) {
    const uint8_t v = uint8_t(i * 4);
    grey.push_back(v);
    rgb.insert(rgb.end(), {v, v, v});
    // The fourth byte differs from the grey value, so an encoder that mixed it in would give a
    // different file.
    rgbx.insert(rgbx.end(), {v, v, v, uint8_t(255 - v)});
  }
  const Bytes g = encode(grey, 8, 8, 1), c = encode(rgb, 8, 8, 3), x = encode(rgbx, 8, 8, 4);
  EXPECT_EQ(g, c);
  EXPECT_EQ(x, c);   // the fourth byte is ignored
  // The frame header starts at 154 and its component count is 9 bytes in. Grey input is still
  // written with three components, which is why the decoded image is compared with rgb and not
  // with grey.
  EXPECT_EQ(g[154 + 9], 3);
  const Decoded d = decode(g);
  ASSERT_EQ(d.error, UJ_OK);
  EXPECT_TRUE(d.colour);
  EXPECT_LE(max_difference(d.image.data(), rgb.data(), rgb.size()), 4);
}

// ---- Decoding what the encoder wrote ------------------------------------------------

TEST(JpegDecoder, DecodesEncodedPicturesCloseToTheOriginal) {
  // The sizes cover blocks cut off in both directions, a single pixel, one exact block, and a wide
  // picture whose last block row holds just one line.
  for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{8, 8}, std::pair{300, 17}}) {
    const Bytes px = picture(w, h);
    const Decoded d = decode(encode(px, w, h, 3, 95));
    ASSERT_EQ(d.error, UJ_OK) << w << "x" << h;
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    // Stops here on a mismatch, since max_difference reads px.size() bytes from both buffers.
    ASSERT_EQ(d.image.size(), px.size());
    EXPECT_LE(max_difference(d.image.data(), px.data(), px.size()), 12) << w << "x" << h;
  }
}

TEST(JpegDecoder, HeaderOnlyStopsAtTheScanHeader) {
  Bytes file = encode(picture(20, 10), 20, 10);
  // The scan header is 14 bytes: the marker and a segment of length 12.
  file.resize(find_marker(file, 0xDA) + 14);   // nothing after the scan header
  const Decoded d = decode(file, true);
  EXPECT_EQ(d.error, UJ_OK);
  EXPECT_EQ(d.width, 20);
  EXPECT_EQ(d.height, 10);
}

TEST(JpegDecoder, QueriesWithoutAnImageOrContext) {
  // A null context is reported through the last error too, which works because that value is not
  // kept in the context.
  EXPECT_EQ(ujGetImage(nullptr, nullptr), nullptr);
  EXPECT_EQ(ujLastError(), UJ_NO_CONTEXT);
  ujRelease(nullptr);
  EXPECT_EQ(ujLastError(), UJ_NO_CONTEXT);
  JpegDecoder* ctx = ujNew();
  EXPECT_FALSE(ujHasImage(ctx));
  // The returned width is ignored; the call is made for the error it sets.
  ujImageWidth(ctx);
  EXPECT_EQ(ujLastError(), UJ_NOT_DECODED);
  EXPECT_EQ(ujGetImage(ctx, nullptr), nullptr);
  EXPECT_EQ(ujLastError(), UJ_NOT_DECODED);
  // A copy into the caller's buffer equals the kept image.
  const Bytes file = encode(picture(9, 9), 9, 9);
  // The same context decodes normally after the failed queries above, so those errors do not stick
  // to it.
  ASSERT_NE(ujDecodeBuffer(ctx, file.data(), file.size()), nullptr);
  Bytes copy(9 * 9 * 3);
  EXPECT_EQ(ujGetImage(ctx, copy.data()), copy.data());
  const uint8_t* kept = ujGetImage(ctx, nullptr);
  EXPECT_EQ(Bytes(kept, kept + copy.size()), copy);
  ujRelease(ctx);
}

// ---- Damaged and unusual streams ----------------------------------------------------------

TEST(JpegDecoder, ReportsDamagedAndUnsupportedStreams) {
  const Bytes good = encode(picture(16, 16), 16, 16);
  // Offsets are taken once from the undamaged file. They hold for every case because each change
  // works on a new copy.
  const size_t dqt = find_marker(good, 0xDB), sof = find_marker(good, 0xC0),
               dht = find_marker(good, 0xC4), sos = find_marker(good, 0xDA);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    int error;
  };
  // From the SOF marker, +4 is the sample precision, +5 and +6 the height, +7 and +8 the width, +9
  // the component count, +11 the first component's sampling factors and +12 its table. Unsupported
  // markers come back as the marker value itself, such as 0xFFC1. SOF2 is reported as progressive
  // even when its header is also bad. The overfull DHT claims five codes of 2 bits, where four is
  // the limit.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, UJ_NO_JPEG},
      {"one byte", [](Bytes& b) { b.resize(1); }, UJ_NO_JPEG},
      {"no SOI", [](Bytes& b) { b[1] = 0xD9; }, UJ_NO_JPEG},
      {"EOI before any scan", [](Bytes& b) { b = {0xFF, 0xD8, 0xFF, 0xD9}; }, 0xFFD9},
      {"SOF1", [&](Bytes& b) { b[sof + 1] = 0xC1; }, 0xFFC1},
      {"SOF2", [&](Bytes& b) { b[sof + 1] = 0xC2; }, UJ_PROGRESSIVE},
      {"SOF2 with a bad header", [&](Bytes& b) { b[sof + 4] = 12; b[sof + 1] = 0xC2; }, UJ_PROGRESSIVE},
      {"12-bit samples", [&](Bytes& b) { b[sof + 4] = 12; }, UJ_UNSUPPORTED},
      {"zero width", [&](Bytes& b) { b[sof + 7] = b[sof + 8] = 0; }, UJ_SYNTAX_ERROR},
      {"two components", [&](Bytes& b) { b[sof + 9] = 2; }, UJ_UNSUPPORTED},
      {"sampling factor 0", [&](Bytes& b) { b[sof + 11] = 0x01; }, UJ_SYNTAX_ERROR},
      {"sampling factor 3", [&](Bytes& b) { b[sof + 11] = 0x31; }, UJ_UNSUPPORTED},
      {"quantisation table 4", [&](Bytes& b) { b[sof + 12] = 4; }, UJ_SYNTAX_ERROR},
      {"16-bit DQT", [&](Bytes& b) { b[dqt + 4] = 0x10; }, UJ_SYNTAX_ERROR},
      {"DQT with a trailing byte",
       [&](Bytes& b) {
         // The length goes from 132 to 133 and the new byte is put after the two 65-byte tables.
         // The segments behind it still line up, so the error can come only from the leftover
         // byte.
         b[dqt + 3] += 1;
         b.insert(b.begin() + dqt + 4 + 130, 0);
       },
       UJ_SYNTAX_ERROR},
      {"DHT table number 2", [&](Bytes& b) { b[dht + 4] = 0x02; }, UJ_UNSUPPORTED},
      {"DHT stray bit", [&](Bytes& b) { b[dht + 4] = 0x20; }, UJ_SYNTAX_ERROR},
      {"DHT overfull", [&](Bytes& b) { b[dht + 5 + 1] = 5; }, UJ_SYNTAX_ERROR},
      {"segment longer than the file", [&](Bytes& b) { b[dqt + 2] = 0x7F; }, UJ_SYNTAX_ERROR},
      {"cut in the headers", [&](Bytes& b) { b.resize(dht + 100); }, UJ_SYNTAX_ERROR},
      {"scan of one component", [&](Bytes& b) { b[sos + 4] = 1; }, UJ_UNSUPPORTED},
      {"scan component id", [&](Bytes& b) { b[sos + 5] = 9; }, UJ_SYNTAX_ERROR},
      {"scan spectral end 62", [&](Bytes& b) { b[sos + 12] = 62; }, UJ_UNSUPPORTED},
      {"unknown marker", [&](Bytes& b) { b[dqt + 1] = 0xC3; }, 0xFFC3},
      {"no marker where one belongs", [&](Bytes& b) { b[dqt] = 0x00; }, UJ_SYNTAX_ERROR},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.change(b);
    EXPECT_EQ(decode(b).error, c.error) << c.what;
  }
  // A progressive header is read: its size is known.
  Bytes progressive = good;
  progressive[sof + 1] = 0xC2;
  // The decode fails with UJ_PROGRESSIVE, but the dimensions were stored before that.
  const Decoded p = decode(progressive);
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.height, 16);
}

// For most inputs there is no expected result: the test passes if nothing crashes. One context
// serves the whole run, so whatever a damaged stream leaves in it is met by the next decode.
TEST(JpegDecoder, SurvivesEveryByteDamagedAndEveryLength) {
  const Bytes good = encode(picture(16, 16), 16, 16, 3, 50);
  JpegDecoder* ctx = ujNew();
  for (size_t i = 0; i < good.size(); ++i) {
    // The three masks invert the whole byte, its lowest bit and its highest bit. None is zero, so
    // the byte really changes each time.
    for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
      Bytes b = good;
      b[i] ^= flip;
      // Fetching the image also runs upsampling and colour conversion on whatever the decoder
      // accepted.
      if (ujDecodeBuffer(ctx, b.data(), b.size())) ujGetImage(ctx, nullptr);
    }
    // Cut short: the headers give syntax errors, the entropy data reads as ones.
    Bytes cut(good.begin(), good.begin() + i);
    // A cut stream may be refused or accepted, but once it is accepted there must be an image.
    if (ujDecodeBuffer(ctx, cut.data(), cut.size())) {
      EXPECT_NE(ujGetImage(ctx, nullptr), nullptr);
    }
  }
  ujRelease(ctx);
}

TEST(JpegDecoder, RefusesHugeFramesBeforeAllocating) {
  Bytes b = encode(picture(8, 8), 8, 8);
  const size_t sof = find_marker(b, 0xC0);
  // These four bytes are the height and the width, high byte first.
  b[sof + 5] = b[sof + 6] = b[sof + 7] = b[sof + 8] = 0xFF;   // 65535 x 65535
  EXPECT_EQ(decode(b).error, UJ_OUT_OF_MEMORY);
  const Decoded header = decode(b, true);   // the header alone is fine
  EXPECT_EQ(header.error, UJ_OK);
  EXPECT_EQ(header.width, 65535);
}

TEST(JpegDecoder, CodedDataEndingBeforeTheFrameIsASyntaxError) {
  // The coded data of 17 x 9 under frames that claim more: 8192 x 8192 (a
  // million blocks a component, more than its 731 bytes could code) is
  // refused at the frame; 128 x 128 could be coded in that many bytes, and
  // its scan stops where the data ends. Both end with the error that
  // decoding every declared block from fill bits used to end with.
  for (int side : {8192, 128}) {
    const std::string claiming = fixtures::jpeg_claiming_size(side, side);
    EXPECT_EQ(decode(Bytes(claiming.begin(), claiming.end())).error, UJ_SYNTAX_ERROR) << side;
  }
  const std::string truthful = fixtures::jpeg_claiming_size(17, 9);
  // The choice of 8192 and 128 above rests on this byte count, so it is pinned here.
  EXPECT_EQ(truthful.size(), 731u);
  const Decoded whole = decode(Bytes(truthful.begin(), truthful.end()));
  EXPECT_EQ(whole.error, UJ_OK);
  EXPECT_EQ(whole.width, 17);
}

TEST(JpegDecoder, RestartMarkersMustComeInSequence) {
  // Two 8 x 8 pictures coded alone each start with DC prediction 0, as a
  // restart interval of 1 MCU requires: side by side they form a 16 x 8 image.
  Bytes left(8 * 8 * 3, 40), right(8 * 8 * 3, 200);
  const Bytes a = encode(left, 8, 8), b = encode(right, 8, 8);
  // Skips the 14-byte scan header to reach the first byte of coded data.
  const size_t sa = find_marker(a, 0xDA) + 14, sb = find_marker(b, 0xDA) + 14;
  // Joins the headers of a, its coded data, a restart marker and the coded data of b. This works
  // because both were encoded at the same quality and so share their tables.
  auto build = [&](uint8_t rst) {
    Bytes f(a.begin(), a.begin() + sa);
    const size_t sof = find_marker(f, 0xC0);
    // The low byte of the width, 8 made 16. It is set before the DRI segment goes in, because that
    // insertion moves the frame header.
    f[sof + 8] = 16;
    const Bytes dri = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01};
    f.insert(f.begin() + sof, dri.begin(), dri.end());
    // Leaves off the two bytes of a's EOI, which would end the image after the first block; the
    // EOI of b closes the file.
    f.insert(f.end(), a.begin() + sa, a.end() - 2);
    f.insert(f.end(), {0xFF, rst});
    f.insert(f.end(), b.begin() + sb, b.end());
    return f;
  };
  const Decoded d = decode(build(0xD0));
  ASSERT_EQ(d.error, UJ_OK);
  ASSERT_EQ(d.width, 16);
  // Row 3, column 3 lies in the left block and column 12 in the right one, both away from the
  // seam.
  EXPECT_NEAR(d.image[(3 * 16 + 3) * 3], 40, 3);
  EXPECT_NEAR(d.image[(3 * 16 + 12) * 3], 200, 3);
  // The first restart marker has to be number 0, so starting with 0xD1 breaks the sequence.
  EXPECT_EQ(decode(build(0xD1)).error, UJ_SYNTAX_ERROR);
}

// ---- Upsampling and the Exif hint -----------------------------------------------------

TEST(JpegUpsampling, FiltersFollowTheirTables) {
  // The steep last step from 130 to 250 makes the filter overshoot, which brings the clamp into
  // play.
  const uint8_t p[5] = {10, 50, 90, 130, 250};
  uint8_t centred[10], cosited[10];
  jpeg_double_line(p, 1, 5, centred, 1, false);
  jpeg_double_line(p, 1, 5, cosited, 1, true);
  // A few outputs worked out by hand from the filter taps.
  EXPECT_EQ(centred[0], (139 * 10 - 11 * 50 + 64) >> 7);
  // The taps add up to 128, so flat input stays unchanged. Here the sum is 7744, and shifting by 7
  // gives 60, a quarter of the way from 50 to 90.
  EXPECT_EQ(centred[3], (-9 * 10 + 111 * 50 + 29 * 90 - 3 * 130 + 64) >> 7);
  EXPECT_EQ(centred[9], 255);   // (139 * 250 - 11 * 130 + 64) >> 7 is clamped
  // 448 >> 4 = 28, close to the middle of 10 and 50. These taps add up to 16.
  EXPECT_EQ(cosited[1], (8 * 10 + 9 * 50 - 90 + 8) >> 4);
  EXPECT_EQ(cosited[9], 255);
  // Co-sited output keeps every input sample at the even places.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cosited[2 * i], p[i]);
  // Along a column (strided) the result is the same.
  uint8_t column[5 * 3] = {}, out[10 * 2] = {};
  for (int i = 0; i < 5; ++i) column[i * 3] = p[i];
  jpeg_double_line(column, 3, 5, out, 2, false);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i * 2], centred[i]);
}

TEST(JpegUpsampling, SubsampledChromaIsDoubledWithTheSitingOfTheFile) {
  // Planes set up by hand: luma 8 x 8, chroma 4 x 4, as a 4:2:0 file leaves them.
  for (bool cosited : {false, true}) {
    JpegDecoder* ctx = ujNew();
    ctx->width = ctx->height = 8;
    ctx->ncomp = 3;
    ctx->cosited = cosited;
    // Marks the context as holding a finished image, so that ujGetImage works on the planes
    // without any decode.
    ctx->decoded = ctx->valid = true;
    for (int i = 0; i < 3; ++i) {
      JpegComponent& c = ctx->comp[i];
      c.width = c.height = c.stride = i == 0 ? 8 : 4;
      c.pixels.assign(size_t(c.stride) * c.height, 128);
    }
    // The third plane rises by 40 a column and is the same in every row. Doubling it vertically
    // changes nothing, so one doubled line predicts every row.
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) ctx->comp[2].pixels[y * 4 + x] = uint8_t(100 + 40 * x);
    const uint8_t* img = ujGetImage(ctx, nullptr);
    ASSERT_NE(img, nullptr);
    const uint8_t line[4] = {100, 140, 180, 220};
    uint8_t doubled[8];
    jpeg_double_line(line, 1, 4, doubled, 1, cosited);
    for (int x = 0; x < 8; ++x) {
      const int cr = doubled[x] - 128;
      // Red is luma plus about 1.402 (359 / 256) times the centred chroma, rounded. A doubled
      // value of 100 gives cr = -28 and red 89; 220 gives cr = 92 and 257, clamped to 255.
      EXPECT_EQ(img[(5 * 8 + x) * 3], std::clamp((128 * 256 + 128 + 359 * cr) >> 8, 0, 255))
          << "cosited " << cosited << " x " << x;
    }
    ujRelease(ctx);
  }
}

TEST(JpegUpsampling, ExifYCbCrPositioningSelectsCositing) {
  const Bytes base = encode(picture(8, 8), 8, 8);
  // An APP1 Exif segment with one IFD entry: tag 0x0213, short, count 1.
  auto with_exif = [&](bool le, int value) {
    auto w16 = [&](Bytes& b, int v) {
      if (le) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
      } else {
        b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
      }
    };
    auto w32 = [&](Bytes& b, uint32_t v) {
      // The order of the two halves follows the byte order as well: low half first for
      // little-endian, high half first otherwise.
      w16(b, le ? v & 0xFFFF : v >> 16);
      w16(b, le ? v >> 16 : v & 0xFFFF);
    };
    Bytes seg = {'E', 'x', 'i', 'f', 0, 0};
    if (le) seg.insert(seg.end(), {'I', 'I', 0x2A, 0x00});
    else seg.insert(seg.end(), {'M', 'M', 0x00, 0x2A});
    // The offset counts from the byte-order mark, not from the start of the segment, so 8 skips
    // the mark, the 0x2A and this offset itself.
    w32(seg, 8);   // the first IFD right after the TIFF header
    w16(seg, 1);
    w16(seg, 0x0213);
    w16(seg, 3);
    w32(seg, 1);
    // A short fills the first two of the entry's four value bytes and the next line pads the rest.
    // The final zero says that no further IFD follows.
    w16(seg, value);
    w16(seg, 0);
    w32(seg, 0);
    // The length counts its own two bytes but not the marker: 32 bytes of content give 34.
    Bytes app1 = {0xFF, 0xE1, uint8_t((seg.size() + 2) >> 8), uint8_t(seg.size() + 2)};
    app1.insert(app1.end(), seg.begin(), seg.end());
    Bytes f = base;
    // Goes in right after the 20 bytes of SOI and JFIF.
    f.insert(f.begin() + 20, app1.begin(), app1.end());
    return f;
  };
  EXPECT_FALSE(decode(base).cosited);
  for (bool le : {true, false}) {
    // Value 2 means co-sited and 1 means centred, so 1 must give the same answer as a file without
    // Exif.
    const Decoded on = decode(with_exif(le, 2));
    EXPECT_EQ(on.error, UJ_OK);
    EXPECT_TRUE(on.cosited) << "little-endian " << le;
    EXPECT_FALSE(decode(with_exif(le, 1)).cosited);
  }
  // Damaged Exif is skipped like any other APP1.
  Bytes bad = with_exif(true, 2);
  // 4 bytes of marker and length, 6 of Exif header and 4 of TIFF header lead to the low byte of
  // the little-endian offset. It turns 8 into 240, while the content is 32 bytes long.
  bad[20 + 4 + 10] = 0xF0;   // IFD offset far outside the segment
  const Decoded d = decode(bad);
  EXPECT_EQ(d.error, UJ_OK);
  EXPECT_FALSE(d.cosited);
}

// ---- Files -----------------------------------------------------------------------------

TEST_F(JpegFiles, ImportAndInformation) {
  const Bytes px = picture(37, 23);
  ASSERT_TRUE(jpeg_write_file(at("pic.jpg"), px.data(), 37, 23, 3, 95));
  const ImageFileInfo info = image_read_info(at("pic.jpg"));
  EXPECT_TRUE(info.valid);
  EXPECT_TRUE(info.supported);
  EXPECT_EQ(info.bitdepth, 24);
  EXPECT_EQ(info.info, "JPEG, 37*23 pixels, 24-bit color");
  EXPECT_EQ(info.error, "");

  Surface* s = surface_import_jpeg(at("pic.jpg"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->format, SURFACE_32BIT);
  EXPECT_EQ(s->width, 37);
  EXPECT_EQ(s->height, 23);
  // Rows are stepped by pitch, counted in pixels here, while the source picture has exactly 37
  // pixels a row.
  const RGBcolor c = s->colors32()[5 * s->pitch + 30];
  EXPECT_NEAR(c.r, px[(5 * 37 + 30) * 3], 12);
  EXPECT_NEAR(c.g, px[(5 * 37 + 30) * 3 + 1], 12);
  // JPEG carries no alpha, so imported pixels must come out opaque.
  EXPECT_EQ(c.a, 255);
  gfx_surfaceDestroy(&s);
}

TEST_F(JpegFiles, InformationOnUnreadableFiles) {
  Bytes sof1 = encode(picture(8, 8), 8, 8);
  sof1[find_marker(sof1, 0xC0) + 1] = 0xC1;
  write("sof1.jpg", sof1);
  Bytes dqt9 = encode(picture(8, 8), 8, 8);
  dqt9[find_marker(dqt9, 0xDB) + 4] = 0x10;
  write("bad.jpeg", dqt9);
  write("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::string file;
    bool valid;
    std::string error, info;
  };
  // A file the decoder recognises but cannot decode stays valid and is just unsupported; damaged,
  // foreign and missing files are invalid. Marker errors are shown in hex.
  const Case cases[] = {
      {"sof1.jpg", true, "Error code FFC1", "Unsupported JPEG"},
      {"bad.jpeg", false, "Error code 9", "Invalid JPEG"},
      {"text.jpg", false, "Not a JPEG file", "Invalid JPEG"},
      {"missing.jpg", false, "Could not read file, IO error", "Invalid JPEG"},
  };
  LogCapture log;
  for (const Case& c : cases) {
    const ImageFileInfo info = image_read_info(at(c.file));
    EXPECT_EQ(info.valid, c.valid) << c.file;
    EXPECT_FALSE(info.supported) << c.file;
    EXPECT_EQ(info.error, c.error) << c.file;
    EXPECT_EQ(info.info, c.info) << c.file;
  }
  EXPECT_EQ(surface_import_jpeg(at("bad.jpeg")), nullptr);
  EXPECT_TRUE(log.contains("ujDecodeFile error 9 in " + at("bad.jpeg")));
}

TEST_F(JpegFiles, ProgressiveWithoutJpegtran) {
  Bytes b = encode(picture(40, 30), 40, 30);
  // Only the marker is changed and the coded data stays baseline. That is enough here, because the
  // file is turned away at its frame header.
  b[find_marker(b, 0xC0) + 1] = 0xC2;
  write("prog.jpg", b);
  // The only folder on the search path is the test's own, which holds just prog.jpg.
  ScopedEnv path("PATH", dir.string());   // no jpegtran anywhere
  LogCapture log;
  const ImageFileInfo info = image_read_info(at("prog.jpg"));
  EXPECT_TRUE(info.valid);
  EXPECT_FALSE(info.supported);
  EXPECT_EQ(info.error, "Progressive, jpegtran not installed");
  // The number of warnings from the first read is remembered, so that the last check can show the
  // import added none.
  const int warnings = log.count("Can only read progressive JPEGs using the jpegtran program");
  EXPECT_GE(warnings, 1);
  EXPECT_EQ(surface_import_jpeg(at("prog.jpg")), nullptr);
  EXPECT_TRUE(log.contains("jpeg_convert_to_baseline"));
  // The search ran once: the answer is kept, and the user is not asked again.
  EXPECT_EQ(log.count("Can only read progressive JPEGs"), warnings);
}

TEST_F(JpegFiles, ProgressiveConvertedByJpegtran) {
  // Skips the test on machines without the tool, since a real progressive file is needed here: the
  // import has to convert it and decode the result.
  const CommandRun which = run_command("command -v jpegtran");
  if (which.exit_code != 0) GTEST_SKIP() << "jpegtran (Debian libjpeg-turbo-progs) is not installed";
  const Bytes px = picture(40, 30);
  ASSERT_TRUE(jpeg_write_file(at("base.jpg"), px.data(), 40, 30, 3, 95));
  const CommandRun make = run_command("jpegtran -progressive -outfile '" + at("prog.jpg") + "' '" +
                                      at("base.jpg") + "'");
  ASSERT_EQ(make.exit_code, 0);
  const ImageFileInfo info = image_read_info(at("prog.jpg"));
  EXPECT_TRUE(info.supported);
  EXPECT_EQ(info.info, "JPEG, 40*30 pixels, 24-bit color, Progressive");
  Surface* s = surface_import_jpeg(at("prog.jpg"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 40);
  EXPECT_NEAR(s->colors32()[10 * 40 + 20].r, px[(10 * 40 + 20) * 3], 12);
  gfx_surfaceDestroy(&s);
}
