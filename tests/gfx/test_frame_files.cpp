// Writing Frames as image files by extension (BMP, PNG, GIF, JPEG), including
// Surface-backed Frames and 16-colour palettes, and the 8-bit GIF writer.
#include <gtest/gtest.h>

#include "core/os.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/image_import.h"
#include "gfx/image_info.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/surface.h"
#include "support/log_capture.h"
#include "support/test_files.h"
#include "support_frames.h"
#include "support_gif_reader.h"

namespace fs = std::filesystem;
using gfx_test::FrameRef;
using gfx_test::SurfRef;

namespace {

// The tests write a Frame or Surface to a scratch folder through frame_export_image or
// frame_export_gif, then read the file back with the BMP and PNG importers, image_read_info or the
// GIF reader and compare pixels, indices and colours. SetUp makes the folder and the master
// palette pal before each test, and TearDown deletes the folder. Refused writes are judged by the
// false result and, for most of them, by the captured log text and the absence of a file. Pixel
// values come from formulas, so that an expected value can be worked out by hand.
class FrameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qnd_framefiles_" + std::to_string(get_process_id()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier process with the same id may have left, because one test expects
    // the folder to be empty at its end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // RGBcolor is laid out blue, green, red, alpha, so entry i has blue i, green 255 - i and red i
    // / 2. Entry 205, for example, is red 102, green 50, blue 205.
    for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
  RGBcolor pal[256];
};

// Owns a 16-colour palette for one scope, so it is released even when a failed ASSERT leaves the
// test early. The conversion operator lets it be passed where a Palette16* is expected.
struct Pal16Ref {
  Palette16* p = palette16_new();
  ~Pal16Ref() { palette16_unload(&p); }
  operator Palette16*() const { return p; }
};

// A Frame backed by a 32-bit Surface whose pixel i is (i, 2i, 3i).
Frame* surface_frame(int w, int h) {
  Surface* s = gfx_test::new_surface(w, h, SURFACE_32BIT);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The pixel number counts by width while the store below steps by pitch, so padding at the
      // end of a row does not shift the values. Pixel 4 becomes red 4, green 8, blue 12. Blue
      // wraps past 255 from pixel 86 on, so keep test surfaces small.
      const int i = y * w + x;
      s->colors32()[y * s->pitch + x] = RGBcolor{uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), 255};
    }
  Frame* f = frame_with_surface(s);
  // Drops this function's own reference. The Frame holds another one, which keeps the Surface
  // alive for the caller.
  gfx_surfaceDestroy(&s);
  return f;
}

}  // namespace

TEST_F(FrameFiles, ExtensionChoosesTheFormatAndThePixelsSurvive) {
  // Pixel (x, y) of a numbered frame is 1 + x + 16 * y, so (4, 2) holds 37 and (3, 1) holds 20.
  FrameRef f(gfx_test::numbered_frame(5, 3));
  const struct {
    const char* name;
    int32_t type;
  } cases[] = {{"a.bmp", IMAGE_BMP}, {"b.BMP", IMAGE_BMP}, {"c.png", IMAGE_PNG},
               {"d.Png", IMAGE_PNG}, {"e.gif", IMAGE_GIF}, {"f.jpg", IMAGE_JPEG},
               {"g.JPEG", IMAGE_JPEG}};
  for (const auto& c : cases) {
    ASSERT_TRUE(frame_export_image(f, at(c.name), pal)) << c.name;
    const std::string bytes = read_file(at(c.name));
    switch (c.type) {
      case IMAGE_BMP: {
        EXPECT_EQ(bytes.substr(0, 2), "BM") << c.name;
        // The raw import hands back the file's own indices without matching colours, so index 37
        // must return as 37.
        FrameRef back(frame_import_bmp_raw(at(c.name)));
        ASSERT_NE(back.f, nullptr) << c.name;
        EXPECT_EQ(gfx_test::px(back, 4, 2), gfx_test::px(f, 4, 2)) << c.name;
        break;
      }
      case IMAGE_PNG: {
        // Starts zeroed, so the green of 235 expected at entry 20 can only have come from the
        // file. Entry 20 is the colour of the pixel compared just before it.
        RGBcolor read_pal[256] = {};
        FrameRef back(frame_import_paletted_png(at(c.name), read_pal));
        ASSERT_NE(back.f, nullptr) << c.name;
        EXPECT_EQ(gfx_test::px(back, 3, 1), gfx_test::px(f, 3, 1)) << c.name;
        EXPECT_EQ(read_pal[20].g, pal[20].g) << c.name;
        break;
      }
      case IMAGE_GIF: {
        const GifFile g = read_gif(bytes);
        ASSERT_EQ(g.error, "") << c.name;
        ASSERT_EQ(g.images.size(), 1u);
        EXPECT_EQ(g.width, 5);
        EXPECT_EQ(g.height, 3);
        EXPECT_EQ(g.images[0].delay, 0);
        // Guards the direct indexing below: 5 x 3 pixels make 15 indices, and the one read is
        // number 14.
        ASSERT_EQ(g.images[0].indices.size(), 15u);
        EXPECT_EQ(g.images[0].indices[2 * 5 + 4], gfx_test::px(f, 4, 2));
        ASSERT_EQ(g.global_table.size(), 256u);
        // Index 36 is the pixel at (3, 2), and its table entry must be red 18, green 219, blue 36.
        EXPECT_EQ(g.global_table[36], (GifRgb{pal[36].r, pal[36].g, pal[36].b}));
        break;
      }
      case IMAGE_JPEG: {
        // JPEG is lossy and stores no indices, so only the type, size and support reported from
        // the file are compared here.
        const ImageFileInfo info = image_read_info(at(c.name));
        EXPECT_EQ(info.imagetype, IMAGE_JPEG) << c.name;
        EXPECT_TRUE(info.supported) << c.name;
        EXPECT_EQ(info.size, (XYPair{5, 3})) << c.name;
        break;
      }
    }
  }
}

TEST_F(FrameFiles, UnknownOrMissingExtensionWritesNothing) {
  FrameRef f(gfx_test::numbered_frame(2, 2));
  LogCapture log;
  // Only the last extension counts: "shot.png.txt" is refused although it contains ".png".
  for (const char* name : {"shot.tiff", "shot", "shot.png.txt"}) {
    EXPECT_FALSE(frame_export_image(f, at(name), pal)) << name;
    EXPECT_TRUE(log.contains("Can't write image: unknown or unsupported file extension: " + at(name)))
        << name;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FrameFiles, BmpDepthFollowsThePaletteAndTheBacking) {
  LogCapture log;
  // With a 16-colour palette: a 4-bit file whose entries are pal16's colours.
  Pal16Ref p16;
  // Colour i of the small palette points at master entry 200 + i, so pixel value 5 must show as
  // master colour 205.
  for (int i = 0; i < 16; ++i) p16.p->col[i] = uint8_t(200 + i);
  FrameRef small(gfx_test::filled_frame(3, 2, 5));
  ASSERT_TRUE(frame_export_image(small, at("four.bmp"), pal, p16));
  RGBcolor read_pal[256];
  // The result 4 is the bit depth of the file. The next check finds red 102 at entry 5, and the
  // pixel further down still reads 5, so the colours moved into the file's palette while the
  // indices stayed as they were.
  EXPECT_EQ(loadbmppal(at("four.bmp"), read_pal, 16), 4);
  EXPECT_EQ(read_pal[5].r, pal[205].r);
  FrameRef four(frame_import_bmp_raw(at("four.bmp")));
  ASSERT_NE(four.f, nullptr);
  EXPECT_EQ(gfx_test::px(four, 2, 1), 5);

  // A 32-bit Surface: a 24-bit file of its colours.
  FrameRef truecolour(surface_frame(4, 2));
  ASSERT_TRUE(frame_export_image(truecolour, at("t.bmp"), pal));
  SurfRef back(image_import_as_surface(at("t.bmp")));
  ASSERT_NE(back.s, nullptr);
  // Pixel 5 of the 4-wide surface is (1, 1), with red 5 and blue 15. Checking both ends of the
  // colour would reveal swapped red and blue.
  EXPECT_EQ(back->colors32()[5].r, 5);
  EXPECT_EQ(back->colors32()[5].b, 15);

  // An 8-bit Surface showing a Frame: that Frame as an 8-bit file.
  FrameRef base(gfx_test::numbered_frame(3, 3));
  Surface* view = nullptr;
  ASSERT_EQ(gfx_surfaceCreateFrameView(base, &view), 0);
  FrameRef viewframe(frame_with_surface(view));
  // viewframe keeps its own reference, so the local one can go before the export.
  gfx_surfaceDestroy(&view);
  ASSERT_TRUE(frame_export_image(viewframe, at("v.bmp"), pal));
  FrameRef v(frame_import_bmp_raw(at("v.bmp")));
  ASSERT_NE(v.f, nullptr);
  EXPECT_EQ(gfx_test::px(v, 2, 2), gfx_test::px(base, 2, 2));

  // Any other 8-bit Surface cannot be written.
  FrameRef plain(frame_with_surface(SurfRef(gfx_test::new_surface(2, 2, SURFACE_8BIT))));
  EXPECT_FALSE(frame_export_image(plain, at("p.bmp"), pal));
  EXPECT_TRUE(log.contains("surface_export_bmp: SF_8bit not supported"));
  EXPECT_FALSE(fs::exists(at("p.bmp")));

  // A file that cannot be opened is not reported as written.
  EXPECT_FALSE(frame_export_image(small, at("no/such/folder/x.bmp"), pal));
}

TEST_F(FrameFiles, GifOfSurfacesAndViews) {
  LogCapture log;
  FrameRef truecolour(surface_frame(3, 2));
  ASSERT_TRUE(frame_export_image(truecolour, at("t.gif"), pal));
  const GifFile g = read_gif(read_file(at("t.gif")));
  ASSERT_EQ(g.error, "");
  ASSERT_EQ(g.images.size(), 1u);
  const GifImage& image = g.images[0];
  // In GIF, an image's local colour table takes the place of the global one, so the index must be
  // looked up in whichever applies.
  const std::vector<GifRgb>& table = image.local_table ? image.table : g.global_table;
  ASSERT_LT(image.indices[4], table.size());
  // Pixel 4 of the 3-wide surface is (1, 1). Six colours fit easily in the table, so the match is
  // expected to be exact.
  EXPECT_EQ(table[image.indices[4]], (GifRgb{4, 8, 12}));

  // A Frame view's rows are not contiguous: refused, nothing written.
  FrameRef page(gfx_test::numbered_frame(6, 4));
  // Declared after page, so it is destroyed before the Frame it looks into.
  FrameRef view(frame_new_view(page, 1, 1, 3, 2));
  EXPECT_FALSE(frame_export_image(view, at("view.gif"), pal));
  EXPECT_TRUE(log.contains("FRAME_EXPORT_GIF: pitch doesn't match width"));
  FrameRef plain(frame_with_surface(SurfRef(gfx_test::new_surface(2, 2, SURFACE_8BIT))));
  EXPECT_FALSE(frame_export_image(plain, at("plain.gif"), pal));
  EXPECT_TRUE(log.contains("SURFACE_EXPORT_GIF: 8bit Surface"));
  for (const char* name : {"view.gif", "plain.gif"}) EXPECT_FALSE(fs::exists(at(name))) << name;
}

TEST_F(FrameFiles, GifWriterOfFrames) {
  LogCapture log;
  // With a 16-colour palette the table holds pal16's colours only.
  Pal16Ref p16;
  for (int i = 0; i < 16; ++i) p16.p->col[i] = uint8_t(100 + i);
  FrameRef f(gfx_test::filled_frame(4, 2, 3));
  ASSERT_TRUE(frame_export_gif(f, at("p.gif"), pal, p16, false));
  const GifFile g = read_gif(read_file(at("p.gif")));
  ASSERT_EQ(g.error, "");
  ASSERT_EQ(g.images.size(), 1u);
  // Sixteen colours plus a repeat of colour 0 need 17 entries, and GIF tables grow in powers of
  // two, hence 32 at most.
  EXPECT_LE(g.global_table.size(), 32u);
  ASSERT_EQ(g.images[0].indices.size(), 8u);
  // The colour is looked up through the table instead of assuming the index is still 3. It must be
  // master colour 103: red 51, green 152, blue 103.
  const int index = g.images[0].indices[7];
  ASSERT_LT(size_t(index), g.global_table.size());
  EXPECT_EQ(g.global_table[index], (GifRgb{pal[103].r, pal[103].g, pal[103].b}));

  // Failures are logged and not reported as written.
  EXPECT_FALSE(frame_export_gif(f, at("no/such/folder/x.gif"), pal, nullptr, false));
  EXPECT_TRUE(log.contains("GifWriter(" + at("no/such/folder/x.gif") + ") failed"));
  // With these arguments the Frame has no pixel buffer, which the writer must notice before it
  // creates a file.
  FrameRef empty(frame_new(2, 2, 1, false, false, false, true));
  EXPECT_FALSE(frame_export_gif(empty, at("e.gif"), pal, nullptr, false));
  EXPECT_TRUE(log.contains("FRAME_EXPORT_GIF:  NULL Frame.image"));
  EXPECT_FALSE(fs::exists(at("e.gif")));
}

TEST_F(FrameFiles, PngAndJpegDrawThroughTheSixteenColourPalette) {
  Pal16Ref p16;
  for (int i = 0; i < 16; ++i) p16.p->col[i] = uint8_t(16 * i);
  // One flat colour over 8 x 8 pixels, the size of a JPEG block, keeps the compression error
  // small.
  FrameRef f(gfx_test::filled_frame(8, 8, 2));
  for (const char* name : {"p.png", "p.jpg"}) {
    ASSERT_TRUE(frame_export_image(f, at(name), pal, p16)) << name;
    SurfRef back(image_import_as_surface(at(name)));
    ASSERT_NE(back.s, nullptr) << name;
    // Colour 2 of the 16 is master colour 32; JPEG may be a little off.
    const RGBcolor c = back->colors32()[9];
    // The margin of 4 still tells the two palettes apart: master colour 32 is (16, 223, 32),
    // whereas using index 2 directly would give (1, 253, 2).
    EXPECT_NEAR(c.r, pal[32].r, 4) << name;
    EXPECT_NEAR(c.g, pal[32].g, 4) << name;
    EXPECT_NEAR(c.b, pal[32].b, 4) << name;
  }
}
