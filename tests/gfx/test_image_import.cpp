// Image files by type: telling the type, describing a file, importing it as a
// Surface or as Frames (32-bit, quantised to a master palette, own indices),
// and exporting Surfaces as JPEG and GIF.
#include <gtest/gtest.h>

#include "core/os.h"
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_export.h"
#include "gfx/image_import.h"
#include "gfx/image_info.h"
#include "gfx/png.h"
#include "gfx/sprite_lumps.h"
#include "gfx/surface.h"
#include "support/log_capture.h"
#include "support/test_files.h"
#include "support_frames.h"
#include "support_gif_reader.h"

namespace fs = std::filesystem;
using gfx_test::FrameRef;
using gfx_test::SurfRef;

namespace {

// Small pictures with known colours are written as PNG, BMP, JPEG or GIF, then described or
// imported and compared with the source. The helpers build BMP bytes by hand and fill 32-bit
// Surfaces from plain pixel lists, so that expected values do not depend on an importer. The
// fixture adds a scratch folder and a master palette whose few useful entries lie very close
// together, which makes each nearest-colour result predictable. Export refusals are checked
// through the log as well as the missing file, and one test borrows the global master palette and
// puts it back.
RGBcolor rgb(int r, int g, int b, int a = 255) {
  return RGBcolor{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// BMP numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12.
void put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A BMP with a 40-byte info header and no palette: 24 or 32 bits per pixel
// from pixels (top row first), or, at any other depth, zero-filled data.
std::string bmp_bytes(int w, int h, int bits, const std::vector<RGBcolor>& pixels = {}) {
  // BMP rows are padded to a multiple of four bytes. Three pixels at 24 bits take 9 bytes: (72 +
  // 31) / 32 = 3, times 4, gives 12.
  const int row = (w * bits + 31) / 32 * 4;
  std::string s = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header. It is also the offset of the pixel
  // data, since there is no palette between them.
  put32(s, 54 + row * h);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, w);
  put32(s, h);
  put16(s, 1);
  put16(s, bits);
  put32(s, 0);
  put32(s, row * h);
  put32(s, 0);
  put32(s, 0);
  put32(s, 0);
  put32(s, 0);
  // A positive height in a BMP means the bottom row comes first, so the top-first pixel list is
  // walked backwards by rows.
  for (int y = h - 1; y >= 0; --y) {
    std::string line;
    for (int x = 0; x < w && !pixels.empty(); ++x) {
      const RGBcolor c = pixels[y * w + x];
      line += char(c.b);
      line += char(c.g);
      line += char(c.r);
      if (bits == 32) line += char(c.a);
    }
    // Adds the row padding and, when no pixels were given, produces the entire zero row.
    line.resize(row, '\0');
    s += line;
  }
  return s;
}

// A 32-bit Surface holding pixels (w x h, top row first).
Surface* surface_of(int w, int h, const std::vector<RGBcolor>& pixels) {
  Surface* s = gfx_test::new_surface(w, h, SURFACE_32BIT);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->colors32()[y * s->pitch + x] = pixels[y * w + x];
  return s;
}

// Gives each test its own folder, named after the process and the test so that parallel runs do
// not collide, and the master palette that the quantising imports match against.
class ImageImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qnd_imgimport_" + std::to_string(get_process_id()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // The master palette: distant blue everywhere but a few chosen colours.
    for (RGBcolor& c : master) c = rgb(0, 0, 255);
    master[0] = rgb(200, 10, 10);   // never chosen for a colour
    // One step of red away from entry 0. A file colour of (200, 10, 10) equals entry 0 exactly, so
    // getting 7 for it proves that the search skipped entry 0.
    master[7] = rgb(201, 10, 10);
    master[9] = rgb(0, 255, 0);
    master[12] = rgb(0x10, 0x20, 0x30);
    // Differs from entry 12 by one step of red, so an import that is off by even one level would
    // pick the wrong neighbour.
    master[13] = rgb(0x11, 0x20, 0x30);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
  RGBcolor master[256];
};

// The same little truecolour picture as a list: 3 x 2.
std::vector<RGBcolor> small_picture() {
  return {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
          rgb(0x10, 0x20, 0x30), rgb(0x11, 0x20, 0x30), rgb(0x10, 0x21, 0x30)};
}

}  // namespace

TEST(ImageFileType, ByLowerCasedExtension) {
  struct Case {
    const char* name;
    int32_t type;
  };
  // The list includes an empty extension, a known extension that is not the last one, and a
  // shortened JPEG spelling. None of these may be recognised.
  const Case cases[] = {{"PIC.JPEG", IMAGE_JPEG}, {"pic.Jpg", IMAGE_JPEG}, {"pic.jpeg", IMAGE_JPEG},
                        {"a.BMP", IMAGE_BMP},     {"a.png", IMAGE_PNG},    {"a.gif", IMAGE_GIF},
                        {"pic", IMAGE_INVALID},   {"pic.gif.txt", IMAGE_INVALID},
                        {"pic.", IMAGE_INVALID},  {"x.jpe", IMAGE_INVALID}};
  for (const Case& c : cases) EXPECT_EQ(image_file_type(c.name), c.type) << c.name;
  EXPECT_EQ(image_type_name(IMAGE_JPEG), "JPEG");
  EXPECT_EQ(image_type_name(IMAGE_INVALID), "Invalid");
}

TEST_F(ImageImport, DescribesFilesOfEveryKind) {
  {
    FrameRef f(frame_new(640, 480, 1, true));
    ASSERT_TRUE(frame_export_png(f, at("p.png"), master));
  }
  {
    SurfRef s(surface_of(3, 2, small_picture()));
    ASSERT_TRUE(surface_export_png(s, at("rgba.png"), nullptr, nullptr, 1));
    FrameRef f(frame_new(4, 3, 1, true));
    frame_export_bmp8(at("pal8.bmp"), f, master);
  }
  // No pixels are passed, so the data is zeros: only the description of the file matters here.
  write_file(dir / "wide.bmp", bmp_bytes(5000, 300, 24));
  write_file(dir / "s16.bmp", bmp_bytes(10, 10, 16));
  write_file(dir / "a32.bmp", bmp_bytes(2, 2, 32));
  // Twenty bytes hold the 8-byte signature, the chunk length and name, and the width, so the file
  // ends in the middle of the IHDR chunk.
  write_file(dir / "cut.png", read_file(dir / "p.png").substr(0, 20));
  write_file(dir / "a.gif", "GIF89a");

  struct Case {
    std::string file;
    bool valid, supported;
    std::string info, error;
  };
  const Case cases[] = {
      {"p.png", true, true, "PNG, 640*480 pixels, 8-bit color, paletted", ""},
      {"rgba.png", true, true, "PNG, 3*2 pixels, 32-bit color, alpha", ""},
      {"pal8.bmp", true, true, "BMP, 4*3 pixels, 8-bit color, paletted", ""},
      {"a32.bmp", true, true, "BMP, 2*2 pixels, 32-bit color, alpha", ""},
      {"wide.bmp", true, false, "BMP, 5000*300 pixels, 24-bit color", "Too large!"},
      {"s16.bmp", true, false, "Unsupported BMP, 10*10 pixels, 16-bit color",
       "Unsupported bitdepth 16"},
      {"a.gif", false, false, "Invalid GIF", "Unsupported file extension"},
      {"noext", false, false, "Invalid Invalid", "Unsupported file extension"},
      {"missing.png", false, false, "Invalid PNG", ""},
  };
  LogCapture log;
  for (const Case& c : cases) {
    const ImageFileInfo info = image_read_info(at(c.file));
    // valid says that the file could be described, supported that it can also be imported as a
    // Frame. The wide and the 16-bit BMP are valid but not supported.
    EXPECT_EQ(info.valid, c.valid) << c.file;
    EXPECT_EQ(info.supported, c.supported) << c.file;
    EXPECT_EQ(info.info, c.info) << c.file;
    EXPECT_EQ(info.error, c.error) << c.file;
  }
  // For a missing file the error field stays empty and the reason appears only in the log.
  EXPECT_TRUE(log.contains("Couldn't open " + at("missing.png")));

  // A PNG cut inside its header chunk: LodePNG's own text as the error.
  const ImageFileInfo cut = image_read_info(at("cut.png"));
  EXPECT_FALSE(cut.valid);
  EXPECT_EQ(cut.info, "Invalid PNG");
  // The wording belongs to LodePNG, so the test only asks that there is some.
  EXPECT_FALSE(cut.error.empty());
  EXPECT_TRUE(log.contains("PNGINFO: error "));
  EXPECT_EQ(surface_import_png(at("cut.png")), nullptr);
}

TEST_F(ImageImport, SurfacesFromEveryImportableType) {
  const std::vector<RGBcolor> pic = small_picture();
  {
    SurfRef s(surface_of(3, 2, pic));
    ASSERT_TRUE(surface_export_png(s, at("a.png"), nullptr, nullptr, 1));
    surface_export_bmp24(at("a.bmp"), s);
    ASSERT_TRUE(surface_export_jpeg(s, at("a.jpg"), 100));
  }
  for (const char* name : {"a.png", "a.bmp", "a.jpg"}) {
    SurfRef s(image_import_as_surface(at(name)));
    ASSERT_NE(s.s, nullptr) << name;
    EXPECT_EQ(s->format, SURFACE_32BIT);
    ASSERT_EQ(s->width, 3);
    ASSERT_EQ(s->height, 2);
    // JPEG blurs the hard colour edges of this tiny picture even at quality 100, so it gets a wide
    // margin. PNG and BMP must match exactly.
    const int tolerance = std::string(name) == "a.jpg" ? 40 : 0;
    for (int i = 0; i < 6; ++i) {
      // Pixels are addressed through pitch, which may exceed the width. Index 4 is row 1, column
      // 1.
      const RGBcolor c = s->colors32()[(i / 3) * s->pitch + i % 3];
      EXPECT_NEAR(c.r, pic[i].r, tolerance) << name << " pixel " << i;
      EXPECT_NEAR(c.g, pic[i].g, tolerance) << name << " pixel " << i;
      EXPECT_NEAR(c.b, pic[i].b, tolerance) << name << " pixel " << i;
      EXPECT_EQ(c.a, 255);
    }
  }
  LogCapture log;
  write_file(dir / "a.gif", "GIF89a");
  EXPECT_EQ(image_import_as_surface(at("a.gif")), nullptr);
  EXPECT_TRUE(log.contains("image_import_as_surface: Unrecognised: " + at("a.gif")));
}

TEST_F(ImageImport, PngImportDropsAlpha) {
  std::vector<RGBcolor> pic = small_picture();
  pic[1].a = 0;
  std::vector<unsigned char> rgba;
  // LodePNG expects bytes in the order red, green, blue, alpha, while RGBcolor starts with blue,
  // so the channels are copied one by one.
  for (const RGBcolor& c : pic) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  // LodePNG returns 0 for success and an error number otherwise.
  ASSERT_EQ(lodepng_encode32_file(at("t.png").c_str(), rgba.data(), 3, 2), 0u);
  SurfRef s(surface_import_png(at("t.png")));
  ASSERT_NE(s.s, nullptr);
  // The pixel was fully transparent in the file and must come back opaque with its green
  // untouched.
  EXPECT_EQ(s->colors32()[1].a, 255);
  EXPECT_EQ(s->colors32()[1].g, 255);
}

TEST_F(ImageImport, Frame32bitHoldsTheOnlyReferenceToItsSurface) {
  // Taken before anything is created. The scopes below release their objects before the final
  // comparison, so a leaked one would show up there.
  const gfx_test::LiveObjects live;
  {
    SurfRef s(surface_of(3, 2, small_picture()));
    surface_export_bmp24(at("a.bmp"), s);
  }
  {
    FrameRef f(image_import_as_frame_32bit(at("a.bmp")));
    ASSERT_NE(f.f, nullptr);
    ASSERT_NE(f->surf, nullptr);
    EXPECT_EQ(f->image, nullptr);
    EXPECT_EQ(f->w, 3);
    EXPECT_EQ(f->h, 2);
    EXPECT_EQ(f->pitch, f->surf->pitch);
    // A count of 1 means the importer gave up its own reference, so unloading the Frame also frees
    // the Surface.
    EXPECT_EQ(f->surf->refcount, 1);
    EXPECT_EQ(f->surf->colors32()[0].r, 255);
  }
  // A failed import returns null, and the comparison that follows includes this path too.
  EXPECT_EQ(image_import_as_frame_32bit(at("missing.bmp")), nullptr);
  live.expect_unchanged();
}

TEST_F(ImageImport, PalettedFileIndexZeroKeptOrMatched) {
  RGBcolor filepal[256] = {};
  filepal[0] = rgb(200, 10, 10);   // index 0, not black
  filepal[1] = rgb(0, 250, 0);
  filepal[2] = rgb(0x10, 0x20, 0x31);
  {
    FrameRef f(frame_new(3, 1, 1, true));
    f->image[0] = 0;
    f->image[1] = 1;
    f->image[2] = 2;
    ASSERT_TRUE(frame_export_png(f, at("p.png"), filepal));
    frame_export_bmp8(at("p.bmp"), f, filepal);
  }
  for (const char* name : {"p.png", "p.bmp"}) {
    // The true asks for file index 0 to stay 0 whatever its colour, and -1 means that no colour is
    // treated as transparent.
    FrameRef kept(image_import_as_frame_8bit(at(name), master, true, -1));
    ASSERT_NE(kept.f, nullptr) << name;
    EXPECT_EQ(kept->image[0], 0) << name;
    EXPECT_EQ(kept->image[1], 9) << name;
    // (0x10, 0x20, 0x31) is one step of blue from entry 12, but a step of both red and blue from
    // entry 13.
    EXPECT_EQ(kept->image[2], 12) << name;
    FrameRef matched(image_import_as_frame_8bit(at(name), master, false, -1));
    ASSERT_NE(matched.f, nullptr);
    EXPECT_EQ(matched->image[0], 7) << name;   // nearest from 1 up, not the equal entry 0
    EXPECT_EQ(matched->image[1], 9) << name;
  }
}

TEST_F(ImageImport, TruecolourTransparentColourAndAlpha) {
  {
    SurfRef s(surface_of(3, 2, small_picture()));
    ASSERT_TRUE(surface_export_png(s, at("t.png"), nullptr, nullptr, 1));
  }
  // The transparent colour is given as 0xRRGGBB, so 0x102030 is red 0x10, green 0x20, blue 0x30.
  // Pixels equal to it become index 0.
  FrameRef f(image_import_as_frame_8bit(at("t.png"), master, true, 0x102030));
  ASSERT_NE(f.f, nullptr);
  EXPECT_EQ(f->image[1], 9);                // green
  EXPECT_EQ(f->image[f->pitch + 0], 0);     // exactly the transparent colour
  EXPECT_EQ(f->image[f->pitch + 1], 13);    // one more red
  // One step of green off is not an exact match, so the pixel goes through the normal search,
  // where entry 12 is closer than 13.
  EXPECT_EQ(f->image[f->pitch + 2], 12);    // one more green: nearest, not transparent
  FrameRef opaque(image_import_as_frame_8bit(at("t.png"), master, true, -1));
  // With the transparent colour switched off, the same pixel is matched to entry 12 like any
  // other.
  EXPECT_EQ(opaque->image[opaque->pitch + 0], 12);

  // A 32-bit BMP keeps its alpha: alpha 0 becomes index 0.
  std::vector<RGBcolor> pic = small_picture();
  pic[1].a = 0;
  write_file(dir / "a.bmp", bmp_bytes(3, 2, 32, pic));
  FrameRef b(image_import_as_frame_8bit(at("a.bmp"), master, false, -1));
  ASSERT_NE(b.f, nullptr);
  // Index 0 here comes from the alpha alone, since no transparent colour was given and index 0 is
  // not chosen by matching. The opaque red pixel next to it must get some other index.
  EXPECT_EQ(b->image[1], 0);
  EXPECT_NE(b->image[0], 0);
}

TEST_F(ImageImport, TooLargeForFramesButNotForSurfaces) {
  std::vector<RGBcolor> pic(5000 * 2, rgb(0, 255, 0));
  write_file(dir / "wide.bmp", bmp_bytes(5000, 2, 24, pic));
  // The width limit applies to Frames. The very same file loads as a Surface right after.
  EXPECT_EQ(image_import_as_frame_8bit(at("wide.bmp"), master, false, -1), nullptr);
  SurfRef s(image_import_as_surface(at("wide.bmp")));
  ASSERT_NE(s.s, nullptr);
  EXPECT_EQ(s->width, 5000);
}

TEST_F(ImageImport, OwnIndicesAndPalette) {
  RGBcolor filepal[256];
  for (int i = 0; i < 256; ++i) filepal[i] = rgb(i, 255 - i, i / 2);
  {
    FrameRef f(gfx_test::numbered_frame(4, 3));
    ASSERT_TRUE(frame_export_png(f, at("p.png"), filepal));
    frame_export_bmp8(at("p.bmp"), f, filepal);
  }
  for (const char* name : {"p.png", "p.bmp"}) {
    RGBcolor pal[256] = {};
    FrameRef f(image_import_as_frame_paletted(at(name), pal));
    ASSERT_NE(f.f, nullptr) << name;
    // Column 3 of row 2 in the numbered frame holds 36, and it must arrive without being matched
    // to another palette.
    EXPECT_EQ(f->image[2 * f->pitch + 3], 1 + 3 + 16 * 2) << name;
    // No pixel uses entry 200, as the highest index is 36. Finding its colour shows that the full
    // palette was stored and not just the used part.
    EXPECT_EQ(pal[200].r, 200) << name;
    EXPECT_EQ(pal[200].g, 55) << name;
    EXPECT_EQ(pal[200].b, 100) << name;
  }
  // A palette shorter than 256 entries: the rest reads as zero.
  std::vector<unsigned char> idx = {0, 1, 1, 0};
  LodePNGState state;
  lodepng_state_init(&state);
  // info_raw describes the indices handed to the encoder, info_png.color the format inside the
  // file. Both are set to an 8-bit palette, and both need the same two colours.
  state.info_raw.colortype = LCT_PALETTE;
  state.info_raw.bitdepth = 8;
  state.info_png.color.colortype = LCT_PALETTE;
  state.info_png.color.bitdepth = 8;
  // Stops LodePNG from choosing a smaller or different colour format by itself, so the file really
  // has an 8-bit palette with two entries.
  state.encoder.auto_convert = 0;
  lodepng_palette_add(&state.info_png.color, 9, 8, 7, 255);
  lodepng_palette_add(&state.info_png.color, 1, 2, 3, 255);
  lodepng_palette_add(&state.info_raw, 9, 8, 7, 255);
  lodepng_palette_add(&state.info_raw, 1, 2, 3, 255);
  unsigned char* out = nullptr;
  size_t outsize = 0;
  ASSERT_EQ(lodepng_encode(&out, &outsize, idx.data(), 2, 2, &state), 0u);
  lodepng_save_file(out, outsize, at("short.png").c_str());
  // The encoder allocates its output with malloc by default, so it is released with free and not
  // delete.
  std::free(out);
  lodepng_state_cleanup(&state);
  RGBcolor pal[256];
  // Filled with ones first, so that entries the import failed to clear would be noticed in the sum
  // below.
  for (RGBcolor& c : pal) c = rgb(1, 1, 1, 1);
  FrameRef f(frame_import_paletted_png(at("short.png"), pal));
  ASSERT_NE(f.f, nullptr);
  EXPECT_EQ(pal[1].r, 1);
  EXPECT_EQ(pal[1].b, 3);
  EXPECT_EQ(pal[2].r + pal[2].g + pal[2].b + pal[2].a, 0);

  LogCapture log;
  SurfRef s(surface_of(3, 2, small_picture()));
  ASSERT_TRUE(surface_export_jpeg(s, at("a.jpg"), 90));
  RGBcolor unused[256];
  // A JPEG has no palette or indices to hand over, so this import refuses the type.
  EXPECT_EQ(image_import_as_frame_paletted(at("a.jpg"), unused), nullptr);
  EXPECT_TRUE(log.contains("image_import_as_frame_paletted: invalid image type " + at("a.jpg")));
  // A file that cannot be read is reported with the paletted import's context.
  EXPECT_EQ(frame_import_paletted_png(at("missing.png"), unused), nullptr);
  EXPECT_TRUE(log.contains("FRAME_IMPORT_PALETTED_PNG: error "));
}

TEST_F(ImageImport, JpegExportRefusals) {
  LogCapture log;
  SurfRef eight(gfx_test::new_surface(4, 4, SURFACE_8BIT));
  EXPECT_FALSE(surface_export_jpeg(eight, at("e.jpg"), 90));
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_JPEG: 8-bit surfaces not supported"));
  SurfRef big(gfx_test::new_surface(8, 8, SURFACE_32BIT));
  Surface* view = nullptr;
  // The view shares the rows of the 8-wide Surface, so its pitch is larger than its width, which
  // the JPEG export does not accept.
  ASSERT_EQ(gfx_surfaceCreateView(big, 1, 1, 4, 4, &view), 0);
  EXPECT_FALSE(surface_export_jpeg(view, at("v.jpg"), 90));
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_JPEG: Unsupported image pitch"));
  // view is a plain pointer without a SurfRef, so it has to be released by hand.
  gfx_surfaceDestroy(&view);
  // The whole Surface has a usable format and pitch, leaving the missing folder as the cause of
  // the failure.
  EXPECT_FALSE(surface_export_jpeg(big, at("no-such-folder/x.jpg"), 90));
  EXPECT_TRUE(log.contains("Couldn't write to " + at("no-such-folder/x.jpg")));
  EXPECT_FALSE(fs::exists(at("e.jpg")));
}

TEST_F(ImageImport, GifExportOfSurfaces) {
  {
    SurfRef s(surface_of(3, 2, small_picture()));
    surface_export_gif(s, at("a.gif"), false);
  }
  const GifFile g = read_gif(read_file(dir / "a.gif"));
  ASSERT_EQ(g.error, "");
  EXPECT_EQ(g.signature, "GIF89a");
  EXPECT_EQ(g.width, 3);
  EXPECT_EQ(g.height, 2);
  EXPECT_FALSE(g.loops);
  EXPECT_TRUE(g.trailer);
  ASSERT_EQ(g.images.size(), 1u);
  const GifImage& image = g.images[0];
  EXPECT_EQ(image.delay, 0);
  ASSERT_EQ(image.indices.size(), 6u);
  const std::vector<GifRgb>& table = image.local_table ? image.table : g.global_table;
  ASSERT_LT(image.indices[1], table.size());
  // Pixel 1 is pure green. The six colours fit in the table, so no rounding to a neighbour is
  // expected.
  EXPECT_EQ(table[image.indices[1]], (GifRgb{0, 255, 0}));

  LogCapture log;
  surface_export_gif(nullptr, at("n.gif"), false);
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_GIF: NULL Surface"));
  SurfRef eight(gfx_test::new_surface(4, 4, SURFACE_8BIT));
  surface_export_gif(eight, at("e.gif"), false);
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_GIF: 8bit Surface"));
  SurfRef big(gfx_test::new_surface(8, 8, SURFACE_32BIT));
  Surface* view = nullptr;
  ASSERT_EQ(gfx_surfaceCreateView(big, 1, 1, 4, 4, &view), 0);
  surface_export_gif(view, at("v.gif"), true);
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_GIF: pitch doesn't match width"));
  gfx_surfaceDestroy(&view);
  // All three refusals must happen before a file is opened, or an empty one would be left behind.
  for (const char* name : {"n.gif", "e.gif", "v.gif"}) EXPECT_FALSE(fs::exists(at(name))) << name;
  surface_export_gif(big, at("no-such-folder/x.gif"), false);
  EXPECT_TRUE(log.contains("GifWriter(" + at("no-such-folder/x.gif") + ") failed"));
}

// A strip of three 2 x 1 cells, each of its own colour, becomes three frames
// in the master palette; a missing file gives no frames.
TEST_F(ImageImport, ASpriteSheetIsCutIntoColumnsFromTheLeft) {
  const std::vector<RGBcolor> strip = {rgb(0, 255, 0),          rgb(0, 255, 0),
                                       rgb(0x10, 0x20, 0x30),   rgb(0x10, 0x20, 0x30),
                                       rgb(200, 10, 10),        rgb(201, 10, 10)};
  {
    SurfRef s(surface_of(6, 1, strip));
    ASSERT_TRUE(surface_export_png(s, at("sheet.png"), nullptr, nullptr, 1));
  }
  RGBcolor saved[256];
  // load_spritesheet_frames takes no palette argument and matches against the global
  // master_palette, so the fixture's palette is swapped in for the two calls.
  std::copy(std::begin(master_palette), std::end(master_palette), saved);
  std::copy(std::begin(master), std::end(master), master_palette);
  Frame* frames = load_spritesheet_frames(at("sheet.png"), {2, 1}, 3);
  Frame* missing = load_spritesheet_frames(at("none.png"), {2, 1}, 3);
  // Restored before the first ASSERT, because a failed ASSERT returns at once and would leave the
  // changed palette to later tests.
  std::copy(std::begin(saved), std::end(saved), master_palette);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(frames->arraylen, 3);
  // The last cell holds (200, 10, 10) and (201, 10, 10). The first equals entry 0, but both go to
  // entry 7.
  const int expected[3][2] = {{9, 9}, {12, 12}, {7, 7}};   // colour 0 is never chosen
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].w, 2);
    for (int x = 0; x < 2; ++x) EXPECT_EQ(frames[i].image[x], expected[i][x]) << i << "," << x;
  }
  // The frames form one array, released by a single call on its first element.
  frame_unload(&frames);
}
