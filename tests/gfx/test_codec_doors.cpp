// The image codecs checked from outside through enginetool's image-convert,
// jpeg-decode, jpeg-encode and gif-record, against the ecosystem's own
// tools: ImageMagick, djpeg and gifsicle. Each tool's cases are skipped when
// it is not installed (make test installs them).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_info.h"
#include "gfx/surface.h"
#include "storage/filelayer.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The shell answers through the exit status of "command -v", where 0 means found. The name goes
// into the command unquoted, so it must be one plain word.
bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
// Finding the programs is not enough, since another program may be called convert. The status of
// the pipeline is grep's, so it is 0 only when the version text names ImageMagick.
bool have_imagemagick() {
  return have_program("identify") &&
         std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a helper it would leave only the helper. The do/while makes it one statement that takes a
// semicolon.
#define REQUIRE(cond, what)                                                   \
  do {                                                                        \
    if (!(cond)) GTEST_SKIP() << what << " is not installed (make deps)";      \
  } while (0)

// Single quotes keep spaces and dollar signs in a path away from the shell. A single quote inside
// the text would end the quoting, so names used here must not contain one.
std::string q(const std::string& s) { return "'" + s + "'"; }
std::string q(const fs::path& p) { return q(p.string()); }

// RGB bytes, rows top first.
struct Image {
  // The pixel at (x, y) starts at byte (y * w + x) * 3 of rgb, with no padding between rows, so
  // rgb holds w * h * 3 bytes.
  int w = 0, h = 0;
  std::string rgb;
};

// A picture with what photographs have: smooth shading, soft texture, a few
// hard edges and a little sensor noise.
Image photo(int w, int h, unsigned seed) {
  // A generator seeded by the caller makes the picture repeatable within a build. Expected pixels
  // are taken from the same Image, not from stored reference data.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 2.0);
  Image img{w, h, std::string(size_t(w) * h * 3, '\0')};
  const double cx = w * 0.6, cy = h * 0.4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double sky = double(y) / h;
      // The divisor is the square of a fifth of the width. At that distance from the centre r2 is
      // 1 and the glow has dropped from 120 to about 44.
      const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (w * w * 0.04);
      const double sun = std::exp(-r2) * 120;
      const double hills = 25 * std::sin(x * 0.05 + std::sin(y * 0.03) * 2) * std::cos(y * 0.045);
      // The horizon waves by up to 8 rows around 65 percent of the height. The colours jump there
      // without blending, which gives the JPEG codecs a hard edge to cope with.
      const bool ground = y > h * 0.65 + 8 * std::sin(x * 0.04);
      double r, g, b;
      if (ground) {
        r = 70 + hills + 20 * std::sin(x * 0.21 + y * 0.17);
        g = 110 + hills * 1.2;
        b = 50 + hills * 0.5;
      } else {
        r = 90 + 80 * sky + sun;
        g = 130 + 50 * sky + sun * 0.8;
        b = 220 - 60 * sky + sun * 0.3;
      }
      // One noise value is shared by the three channels, so the grain changes brightness much more
      // than colour. Independent noise would put fine detail into the chroma, which subsampled
      // JPEGs cannot keep.
      const double n = noise(rng);
      const double c[3] = {r + n, g + n, b + n};
      // Clamping comes before rounding, so the value fits a byte. Where char is signed a 200 is
      // stored as -56, which is why the readers below cast back through uint8_t.
      for (int k = 0; k < 3; ++k)
        img.rgb[(size_t(y) * w + x) * 3 + k] = char(std::lround(std::clamp(c[k], 0.0, 255.0)));
    }
  return img;
}

// The caller owns the Surface and releases it with gfx_surfaceDestroy, as write_bmp24 does.
Surface* to_surface(const Image& img) {
  return surface32_from_bytes(reinterpret_cast<const uint8_t*>(img.rgb.data()), img.w, img.h, 3);
}

// Needs a 32-bit Surface, because it reads through colours32(). The result has the layout of
// Image::rgb: alpha is dropped and so is whatever lies between width and pitch.
std::string surface_rgb(Surface* s) {
  std::string out;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      // The index counts RGBcolor elements, so pitch is in pixels here, not in bytes.
      const RGBcolor& c = s->colors32()[y * s->pitch + x];
      out += {char(c.r), char(c.g), char(c.b)};
    }
  return out;
}

// Mean absolute channel difference and the largest one.
struct Diff {
  double mean = 0;
  int max = 0;
};
// Both strings must be RGB bytes of the same picture size; the mean is taken over channels, not
// over pixels.
Diff compare(const std::string& a, const std::string& b) {
  Diff d;
  // A failed decode tends to arrive as an empty or short string. The worst possible result makes
  // the limits in the tests fail instead of letting nothing pass as a perfect match.
  if (a.size() != b.size() || a.empty()) return Diff{1e9, 255};
  for (size_t i = 0; i < a.size(); ++i) {
    // Without the uint8_t casts a signed char would give wrong distances: 200 against 100 would be
    // read as -56 against 100, which is 156 instead of 100.
    const int e = std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    d.mean += e;
    d.max = std::max(d.max, e);
  }
  d.mean /= double(a.size());
  return d;
}
// Peak signal-to-noise ratio in decibels, higher being better. A result of 35 means a mean squared
// error of about 20.6, or channels that are typically 4.5 steps off.
double psnr(const std::string& a, const std::string& b) {
  // Strings that cannot be compared give 0 decibels, which is below the limit a test asks for.
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double e = double(uint8_t(a[i])) - double(uint8_t(b[i]));
    se += e * e;
  }
  const double mse = se / double(a.size());
  // Identical pictures have no error to divide by, so they get a fixed high value.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Each test works in a directory of its own: the write_ helpers put inputs there, engine runs the
// tool on them, and im_rgb or our_rgb turn the results back into RGB bytes for comparison.
class CodecDoors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and the process id keep tests that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() /
          ("qnd_codecdoors_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // Process ids get reused, so a directory left by a run that was killed could still be there.
    // Its old outputs would satisfy checks that a file exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // engine changes into dir before it starts the tool, so a relative path in ENGINETOOL would be
    // looked up there; it has to be absolute. A fatal failure in SetUp keeps the test body from
    // running, so engine does not see a null tool.
    tool = std::getenv("ENGINETOOL");
    ASSERT_NE(tool, nullptr);
  }
  // GoogleTest calls this after a skipped or failed test too, so the files do not pile up.
  void TearDown() override { fs::remove_all(dir); }

  std::string at(const std::string& name) const { return (dir / name).string(); }

  // enginetool's exit code, standard output and error output.
  struct ToolRun {
    // Starts at -1 so that a result that was not filled in does not look like success.
    int exit_code = -1;
    std::string out, err;
  };
  // args is pasted into the command as it is, so callers quote their paths with q.
  ToolRun engine(const std::string& args) {
    const std::string err = at("tool.err");
    // Input comes from /dev/null, so the tool cannot wait for the terminal. Error output goes to a
    // file because r.out holds only standard output; the next call overwrites that file, so it is
    // read at once.
    CommandRun r = run_command("cd " + q(dir) + " && " + q(std::string(tool)) + " " + args + " </dev/null 2>" +
                               q(err));
    return ToolRun{r.exit_code, r.out, read_file(err)};
  }
  // The exit status is dropped. Callers notice a failure from the text returned or from a file
  // that did not appear.
  std::string shell(const std::string& cmd) { return run_command(cmd).out; }
  // What ImageMagick decodes, as RGB bytes.
  std::string im_rgb(const std::string& file) {
    // Error output is thrown away, so a file ImageMagick cannot read shows up as missing pixels.
    return shell("convert " + q(file) + " -depth 8 rgb:- 2>/dev/null");
  }
  // The raw RGB picture as a file ImageMagick reads.
  std::string write_raw(const Image& img, const std::string& name) {
    // What comes back is a piece of a convert command line, not a path. Raw data has no header, so
    // size and depth must stand before the file, as in "-size 131x77 -depth 8 rgb:'...'".
    const std::string path = at(name);
    write_file(path, img.rgb);
    return "-size " + std::to_string(img.w) + "x" + std::to_string(img.h) + " -depth 8 rgb:" +
           q(path);
  }
  std::string write_bmp24(const Image& img, const std::string& name) {
    Surface* s = to_surface(img);
    const std::string path = at(name);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(surface_export_bmp24(path, s));
    gfx_surfaceDestroy(&s);
    return path;
  }
  // An 8-bit BMP of indices 1..255 and a palette of smooth ramps.
  std::string write_bmp8(int w, int h, int phase, const std::string& name, std::string* rgb,
                         RGBcolor* pal_out = nullptr) {
    // phase shifts the green ramp as well as the pattern of indices, so two phases differ in
    // palette and in pixels. The same phase and size give the same page again.
    RGBcolor pal[256];
    for (int i = 0; i < 256; ++i)
      pal[i] = RGBcolor{uint8_t(i), uint8_t((i * 7 + phase * 40) & 255), uint8_t(255 - i), 0};
    Frame* f = frame_new(w, h);
    rgb->clear();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The remainder is 0..254 and the added 1 keeps index 0 out of the page. With phase 0, x =
        // 10 and y = 45 give 255, which wraps to 0 and becomes index 1.
        const uint8_t v = uint8_t(1 + (x * 3 + y * 5 + phase * 11) % 255);
        f->image[y * f->pitch + x] = v;
        *rgb += {char(pal[v].r), char(pal[v].g), char(pal[v].b)};
      }
    const std::string path = at(name);
    EXPECT_TRUE(frame_export_bmp8(path, f, pal));
    frame_unload(&f);
    // The caller's array must have room for 256 entries.
    if (pal_out) std::copy(pal, pal + 256, pal_out);
    return path;
  }
  // Our BMP import of a file, as RGB bytes.
  std::string our_rgb(const std::string& bmp) {
    // A refused file gives an empty string, which compare turns into its worst result.
    Surface* s = surface_import_bmp(bmp);
    if (!s) return "";
    std::string out = surface_rgb(s);
    gfx_surfaceDestroy(&s);
    return out;
  }

  fs::path dir;
  // Points into the environment, so it is not freed.
  const char* tool = nullptr;
};

}  // namespace

// ---- image-convert ------------------------------------------------------------------

TEST_F(CodecDoors, PngAndBmpWeWriteDecodeInImageMagickToTheSamePixels) {
  REQUIRE(have_imagemagick(), "ImageMagick");
  // A BMP row is filled up to a multiple of 4 bytes: 97 pixels of 3 bytes are 291 and need one
  // more, and the 45 indices of the page need three.
  const Image img = photo(97, 61, 1);   // odd sizes: BMP rows are padded
  write_bmp24(img, "photo.bmp");
  std::string rgb8;
  write_bmp8(45, 23, 0, "page.bmp", &rgb8);
  // The pixels pointers refer to img and rgb8, which outlive the table. bits is what the tool
  // reports: 32 for the photo although its BMP holds 24.
  struct Case {
    const char* in;
    const char* out;
    int bits;
    const std::string* pixels;
  } cases[] = {
      {"photo.bmp", "photo_out.png", 32, &img.rgb},
      {"photo.bmp", "photo_out.bmp", 32, &img.rgb},
      {"page.bmp", "page_out.png", 8, &rgb8},
      {"page.bmp", "page_out.bmp", 8, &rgb8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
    ToolRun r = engine("image-convert " + q(at(c.in)) + " " + q(at(c.out)));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const bool big = std::string(c.in) == "photo.bmp";
    EXPECT_EQ(r.out, "w=" + std::to_string(big ? 97 : 45) + " h=" + std::to_string(big ? 61 : 23) +
                         " bits=" + std::to_string(c.bits) + "\n");
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print thousands of raw bytes on a
    // mismatch.
    EXPECT_TRUE(im_rgb(at(c.out)) == *c.pixels);
    // An 8-bit page stays 8-bit in the file.
    const ImageFileInfo info = image_read_info(at(c.out));
    EXPECT_EQ(info.paletted, c.bits == 8) << info.info;
  }
}

TEST_F(CodecDoors, ImageMagickFilesImportToThePixelsImageMagickDecodes) {
  REQUIRE(have_imagemagick(), "ImageMagick");
  const Image img = photo(131, 77, 2);
  const std::string raw = write_raw(img, "photo.rgb");
  // A prefix such as BMP3: in file tells ImageMagick which format to write and is not part of the
  // file name. lossy selects tolerances instead of equality.
  struct Case {
    const char* name;
    const char* options;
    const char* file;
    bool lossy;
  } cases[] = {
      {"PNG", "", "im.png", false},
      {"paletted PNG", "-colors 200 -type Palette", "im8.png", false},
      {"BMP", "-type TrueColor", "BMP3:im.bmp", false},
      {"8-bit BMP", "-colors 100 -type Palette -compress None", "BMP3:im8.bmp", false},
      {"JPEG 4:4:4", "-quality 90 -sampling-factor 1x1 -interlace none", "im444.jpg", true},
      {"JPEG 4:2:0", "-quality 90 -sampling-factor 2x2 -interlace none", "im420.jpg", true},
      {"JPEG 4:2:2", "-quality 85 -sampling-factor 2x1 -interlace none", "im422.jpg", true},
      {"grey JPEG", "-quality 90 -colorspace Gray -interlace none", "imgrey.jpg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = c.file;
    // "BMP3:im.bmp" is split into the path of im.bmp, which our tool reads, and the prefix, which
    // is put back in front of the full path for convert.
    const size_t colon = file.find(':');
    const std::string path = at(colon == std::string::npos ? file : file.substr(colon + 1));
    // The options follow the input because convert applies them to the picture already read.
    shell("convert " + raw + " " + c.options + " " +
          (colon == std::string::npos ? q(path) : file.substr(0, colon + 1) + q(path)));
    // shell hides a failed convert, so the file itself is checked. Each case writes another name,
    // so an earlier case cannot stand in for it.
    ASSERT_TRUE(fs::exists(path));
    const std::string out = at("ours.bmp");
    ToolRun r = engine("image-convert " + q(path) + " " + q(out));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The depth is left open because it differs between the paletted and the true colour cases.
    EXPECT_NE(r.out.find("w=131 h=77 bits="), std::string::npos) << r.out;
    // Both sides decode the same file, so what the JPEG encoder lost is missing from both and only
    // the decoders are compared.
    const std::string ours = our_rgb(out), theirs = im_rgb(path);
    if (!c.lossy) {
      EXPECT_TRUE(ours == theirs);
    } else {
      // Within the rounding of the inverse transform and of the upsampling.
      const Diff d = compare(ours, theirs);
      EXPECT_LT(d.mean, 1.5);
      EXPECT_LE(d.max, 8);
    }
  }
}

TEST_F(CodecDoors, RefusedFilesEndWithTheImageLayersMessage) {
  Image img = photo(8, 8, 3);
  const std::string ok = write_bmp24(img, "ok.bmp");
  std::string bmp16 = read_file(ok);
  // Byte 28 is the low byte of the little-endian bit count: 14 bytes of file header and 14 into
  // the info header. The high byte is already 0, so the field reads 16.
  bmp16[28] = 16;   // bits per pixel
  write_file(at("b16.bmp"), bmp16);
  write_file(at("pic.gif"), "GIF89a");
  // The length is given because the bytes contain a zero; without it the string would end after
  // four bytes. They are a start-of-image marker, then an FFC1 frame header whose length covers
  // only itself.
  write_file(at("broken.jpg"), std::string("\xFF\xD8\xFF\xC1\x00\x02", 6));
  write_file(at("notjpeg.jpg"), "hello");
  struct Case {
    const char* in;
    const char* out;
    const char* message;
  } cases[] = {
      {"b16.bmp", "o.png", "Unsupported bitdepth 16"},
      {"pic.gif", "o.png", "Unsupported file extension"},
      {"broken.jpg", "o.png", "Error code FFC1"},
      {"notjpeg.jpg", "o.png", "Not a JPEG file"},
      {"missing.png", "o.png", "Invalid PNG"},
      {"ok.bmp", "o.tga", "unknown or unsupported file extension"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ToolRun r = engine("image-convert " + q(at(c.in)) + " " + q(at(c.out)));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refusal must not leave a half-written output. Most cases share o.png, so a file left by
    // one of them would show in those after it too.
    EXPECT_FALSE(fs::exists(at(c.out)));
  }
}

// ---- jpeg-encode, jpeg-decode --------------------------------------------------------

TEST_F(CodecDoors, OurJpegOpensInDjpegAboveThirtyFiveDecibelsAtQuality90) {
  REQUIRE(have_program("djpeg"), "djpeg (libjpeg-turbo-progs)");
  for (unsigned seed : {4u, 5u, 6u}) {
    // The sizes are 188x102, 195x105 and 202x108. None of these numbers is a multiple of 8, so
    // blocks at the right and bottom edges are only partly covered by the picture.
    const Image img = photo(160 + int(seed) * 7, 90 + int(seed) * 3, seed);   // partial blocks
    SCOPED_TRACE(seed);
    const std::string in = write_bmp24(img, "in.bmp"), jpg = at("ours.jpg");
    ToolRun r = engine("jpeg-encode " + q(in) + " " + q(jpg) + " 90");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "w=" + std::to_string(img.w) + " h=" + std::to_string(img.h) + " colour=1\n");
    const std::string ppm = shell("djpeg -pnm " + q(jpg) + " 2>/dev/null");
    // "P6\n<w> <h>\n255\n" and the pixels.
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    head >> magic >> w >> h >> maxval;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, img.w);
    ASSERT_EQ(h, img.h);
    // tellg stands just after "255", and exactly one whitespace byte separates it from the pixels.
    // Skipping all whitespace would be wrong, because a pixel byte may have the same value. The
    // checks above make sure the header was read.
    const std::string pixels = ppm.substr(size_t(head.tellg()) + 1);
    EXPECT_GT(psnr(pixels, img.rgb), 35.0);
  }
  // A refused quality and a refused input.
  EXPECT_EQ(engine("jpeg-encode " + q(at("in.bmp")) + " " + q(at("q.jpg")) + " high").exit_code, 1);
  // Only the two signature bytes, with no header behind them.
  write_file(at("bad.bmp"), "BM");
  ToolRun bad = engine("jpeg-encode " + q(at("bad.bmp")) + " " + q(at("b.jpg")));
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_FALSE(fs::exists(at("b.jpg")));
}

TEST_F(CodecDoors, OurDecoderMatchesDjpegOnBaselineFiles) {
  REQUIRE(have_program("djpeg") && have_program("cjpeg"), "djpeg and cjpeg (libjpeg-turbo-progs)");
  const Image img = photo(203, 117, 7);
  const std::string ppm = at("photo.ppm");
  // A binary PPM is this short text header followed by the bytes of Image::rgb unchanged.
  write_file(ppm, "P6\n" + std::to_string(img.w) + " " + std::to_string(img.h) + "\n255\n" + img.rgb);
  // Without subsampled chroma only the rounding of the inverse transform
  // differs. With it, our smooth upsampling filter and libjpeg's triangle
  // filter part a little more on sharp chroma detail.
  struct Case {
    const char* name;
    const char* options;
    bool colour;
    // Largest channel difference allowed; the two cases with subsampled chroma get more room.
    int max_error;
  } cases[] = {
      {"4:2:0", "-quality 90 -sample 2x2", true, 12},
      {"4:4:4 with restarts", "-quality 75 -sample 1x1 -restart 3", true, 8},
      {"4:2:2", "-quality 92 -sample 2x1", true, 12},
      {"grey", "-quality 90 -grayscale", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpg = at("in.jpg"), bmp = at("ours.bmp"), ref = at("ref.bmp");
    // The restart option puts markers into the data at which a decoder has to realign and reset
    // its DC predictions.
    shell("cjpeg " + std::string(c.options) + " -outfile " + q(jpg) + " " + q(ppm));
    ToolRun r = engine("jpeg-decode " + q(jpg) + " " + q(bmp));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "w=203 h=117 colour=" + std::string(c.colour ? "1" : "0") + "\n");
    shell("djpeg -bmp -outfile " + q(ref) + " " + q(jpg));
    // Both BMPs go through the same importer, so a grey reference can be compared with our 24-bit
    // output as RGB.
    const Diff d = compare(our_rgb(bmp), our_rgb(ref));
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LE(d.max, c.max_error) << "mean " << d.mean;
    // 24 bits out, whatever the file held.
    BMPFileHeader header;
    BMPInfoHeader info;
    std::string errmsg;
    // A number above 0 is an open file that the caller has to close. Only the header matters here,
    // so it is closed before the depth is checked.
    const int fnum = open_bmp_and_read_header(bmp, header, info, errmsg);
    ASSERT_GT(fnum, 0) << errmsg;
    file_close(fnum);
    EXPECT_EQ(info.bits, 24);
  }
  // Progressive files are not decoded here (no jpegtran).
  shell("cjpeg -progressive -outfile " + q(at("prog.jpg")) + " " + q(ppm));
  // The refusal has to reach the user as exit code 1 together with the decoder's own message.
  ToolRun r = engine("jpeg-decode " + q(at("prog.jpg")) + " " + q(at("p.bmp")));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ujDecodeFile error 7 in "), std::string::npos) << r.err;
}

// ---- gif-record ----------------------------------------------------------------------

TEST_F(CodecDoors, RecordingsPassGifsicleAndDecodeToTheFramesWithTheirDelays) {
  REQUIRE(have_imagemagick(), "ImageMagick");
  REQUIRE(have_program("gifsicle"), "gifsicle");
  // Four pages; the third has a palette of its own (a fade), the fourth
  // repeats the second.
  std::vector<std::string> rgb(4), files(4);
  // Equal phases give equal pages, so the last frame is a true repeat of the second and must still
  // be recorded with its own delay.
  const int phases[4] = {0, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    // For the third page this is only a first version; the branch below overwrites both the file
    // and its expected pixels.
    files[i] = write_bmp8(37, 21, phases[i], "f" + std::to_string(i) + ".bmp", &rgb[i]);
    if (i == 2) {
      // The same indices as page 1 with another palette.
      std::string other;
      RGBcolor pal[256];
      write_bmp8(37, 21, 1, "tmp.bmp", &other, pal);
      // The expected bytes are read from this changed palette further down, so the file and the
      // expectation come from the same colours.
      for (RGBcolor& c : pal) c = RGBcolor{uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), 0};
      // The import is needed for its indices, which are written again unchanged under the darker
      // palette.
      Frame* f = frame_import_bmp_raw(at("tmp.bmp"));
      ASSERT_NE(f, nullptr);
      ASSERT_TRUE(frame_export_bmp8(files[i], f, pal));
      rgb[i].clear();
      for (int p = 0; p < 37 * 21; ++p) {
        const RGBcolor& c = pal[f->image[p]];
        rgb[i] += {char(c.r), char(c.g), char(c.b)};
      }
      frame_unload(&f);
    }
  }
  const std::string gif = at("rec.gif");
  std::string args = "gif-record " + q(gif) + " 50";
  for (const std::string& f : files) args += " " + q(f);
  ToolRun r = engine(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The reported byte count must be the size of the file on disk.
  EXPECT_EQ(r.out, "frames=4 bytes=" + std::to_string(fs::file_size(gif)) + "\n");

  // Error output is joined to the text, so the messages below show gifsicle's complaints when a
  // check fails.
  const CommandRun info = run_command("gifsicle --info " + q(gif) + " 2>&1");
  EXPECT_EQ(info.exit_code, 0) << info.out;
  EXPECT_NE(info.out.find("4 images"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("logical screen 37x21"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("loop forever"), std::string::npos) << info.out;

  // %T prints the delay in hundredths of a second, so the 50 ms given to gif-record appear as 5.
  EXPECT_EQ(shell("identify -format '%T ' " + q(gif)), "5 5 5 5 ");
  // The frames as a viewer shows them, one after the other.
  const std::string shown =
      shell("convert " + q(gif) + " -coalesce +adjoin -depth 8 rgb:- 2>/dev/null");
  // A frame is 37 * 21 * 3 = 2331 bytes and the four follow each other. The size has to be right
  // first, since substr throws when it starts beyond the end.
  ASSERT_EQ(shown.size(), 4u * 37 * 21 * 3);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(shown.substr(size_t(i) * 37 * 21 * 3, 37 * 21 * 3) == rgb[i]);
  }
}

TEST_F(CodecDoors, RecordingTicksFasterThanTheCapKeepTheRealTime) {
  REQUIRE(have_imagemagick(), "ImageMagick");
  // Ten ticks of 20 ms under the cap of 30 frames a second: a frame only
  // when a thirtieth of a second has gathered, and the delays still add up
  // to the time recorded.
  std::vector<std::string> files;
  std::string args = "gif-record " + q(at("fast.gif")) + " 20";
  // Each page gets its own phase, so no two neighbours are alike and the frame count depends on
  // timing alone.
  for (int i = 0; i < 10; ++i) {
    std::string rgb;
    files.push_back(write_bmp8(16, 8, i, "f" + std::to_string(i) + ".bmp", &rgb));
    args += " " + q(files.back());
  }
  ToolRun r = engine(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // One tick gathers 20 ms, less than the 33.3 needed; two gather 40, so every second tick gives a
  // frame. Five delays of 4 hundredths make the full 200 ms. Only the start of the line is
  // compared, as the byte count follows.
  EXPECT_EQ(r.out.rfind("frames=5 ", 0), 0u) << r.out;
  EXPECT_EQ(shell("identify -format '%T ' " + q(at("fast.gif"))), "4 4 4 4 4 ");

  // A page that is not 8-bit is refused by name.
  write_bmp24(photo(4, 4, 1), "true.bmp");
  // The tool must name the offending page, since a recording usually lists many.
  ToolRun bad = engine("gif-record " + q(at("bad.gif")) + " 20 " + q(at("true.bmp")));
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("true.bmp: not an 8-bit BMP page"), std::string::npos) << bad.err;
}
