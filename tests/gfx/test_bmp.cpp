// BMP files: the header check and its refusals, the pixel readers (plain,
// RLE, truncated, hostile), header writing, 4- and 8-bit export, and files
// exchanged with ImageMagick in both directions.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backends/presentation.h"  // last_vispage
#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/storage_state_hooks.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// ---- Files built by hand ------------------------------------------------------------

void put16(std::string& s, uint32_t v) {
  // The low byte goes first, as BMP stores its numbers. Bits above the lowest 16 are dropped.
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, then the high half, which keeps the byte order of put16: 0x12345678 becomes 78
// 56 34 12. Negative sizes pass through as their two's complement bits.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// Each char is made unsigned before it is widened, because a signed 0xFF would fill the upper bits
// with ones. The index is not checked, so callers assert the length of the string first.
uint32_t get32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint32_t get16(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// A BMP file with any header fields, right or wrong.
struct BmpFile {
  // The defaults describe a 4 x 3 image at 8 bits with a 40-byte header. A test changes only the
  // fields it is about.
  std::string magic = "BM";
  uint32_t header_size = 40;
  int32_t width = 4;
  int32_t height = 3;
  int32_t bits = 8;
  uint32_t compression = 0;
  int32_t colors_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (after 40 bytes)
  std::vector<RGBcolor> palette;     // 3 bytes each after a 12-byte header, else 4
  std::string pixels;                // the pixel data as stored

  // The header and the palette are put together first, because the file header in front of them
  // needs their lengths. Sizes and offsets are thus right even when another field is wrong on
  // purpose.
  std::string bytes() const {
    std::string info;
    put32(info, header_size);
    // The core header has 16-bit sizes and no compression field: 4 + 4 * 2 = 12 bytes in all.
    if (header_size == 12) {
      put16(info, static_cast<uint16_t>(width));
      put16(info, static_cast<uint16_t>(height));
      put16(info, 1);
      put16(info, static_cast<uint16_t>(bits));
    } else {
      put32(info, static_cast<uint32_t>(width));
      put32(info, static_cast<uint32_t>(height));
      put16(info, 1);
      put16(info, static_cast<uint16_t>(bits));
      put32(info, compression);
      put32(info, static_cast<uint32_t>(pixels.size()));
      put32(info, 2834);
      put32(info, 2834);
      put32(info, static_cast<uint32_t>(colors_used));
      put32(info, 0);
      for (uint32_t m : masks) put32(info, m);
      // All four masks were just written, which makes 56 bytes, and the header is now cut or
      // padded to the size it claims. At 40 no mask is left, at 52 the three colour masks stay and
      // alpha goes, and at 20 even the fields after the compression entry's place are gone.
      info.resize(header_size, '\0');
    }
    std::string pal;
    for (const RGBcolor& c : palette) {
      pal += static_cast<char>(c.b);
      pal += static_cast<char>(c.g);
      pal += static_cast<char>(c.r);
      if (header_size != 12) pal += '\0';
    }
    std::string out = magic.substr(0, 2);
    // With a 40-byte header and 256 colours this is 14 + 40 + 1024 = 1078. The 14 counts the file
    // header that is written next.
    uint32_t offset = static_cast<uint32_t>(14 + info.size() + pal.size());
    put32(out, offset + static_cast<uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    return out + info + pal + pixels;
  }
};

// Taking a list of numbers lets zeros stand anywhere in the data, where a string literal would end
// at the first one.
std::string hexbytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Each channel follows its own formula, so exchanged channels or shifted entries show. RGBcolor
// lists blue first, so entry 10 is blue 30, green 51, red 245. The fourth byte is 0, which lets a
// test see that readers set alpha themselves.
std::vector<RGBcolor> grey_palette(int n) {
  std::vector<RGBcolor> pal;
  for (int i = 0; i < n; ++i)
    pal.push_back(RGBcolor{uint8_t(i * 3), uint8_t(i * 5 + 1), uint8_t(255 - i), 0});
  return pal;
}

class BmpTest : public ::testing::Test {
 protected:
  // Resets the file layer even when a test failed with a file still open, so that the next one
  // starts from nothing.
  void TearDown() override { reset_filelayer_state(); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    write_file(dir / name, bytes);
    return at(name);
  }
  std::string read(const std::string& name) const { return read_file(dir / name); }
  // Asks for each file number from 1 to 255 whether it is open. A result of 0 after a call shows
  // that it closed its file, on refusals too.
  static int open_file_count() {
    int n = 0;
    for (int i = 1; i <= 255; ++i) n += file_is_open(i) ? 1 : 0;
    return n;
  }

  LogCapture log;
  // The folder must be declared before dir, because members are initialised in this order and dir
  // takes its path from it.
  fixtures::TempDir folder{"qnd_bmp"};
  fs::path dir = folder.path();
};

// The index at (x, y) of a Frame.
int px(const Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }

// ---- The header check ---------------------------------------------------------------

struct RefusalCase {
  const char* name;
  // Null stands for the file of a single byte, which no set of header fields could give.
  void (*change)(BmpFile&);
  int result;
  const char* text;
};

// Each case starts from an acceptable file and changes what it is about, so the text and the code
// belong to that change. BMP_INVALID goes with broken files and BMP_UNSUPPORTED with well-formed
// ones that the reader does not handle.
TEST_F(BmpTest, HeaderCheckRefusesEachVariantWithItsTextAndCode) {
  const RefusalCase cases[] = {
      {"not BM", [](BmpFile& s) { s.magic = "MB"; }, BMP_INVALID, "Is not a BMP file"},
      {"header 20", [](BmpFile& s) { s.header_size = 20; }, BMP_UNSUPPORTED,
       "Unsupported DIB header size 20"},
      {"16 bits", [](BmpFile& s) { s.bits = 16; }, BMP_UNSUPPORTED, "Unsupported bitdepth 16"},
      {"2 bits", [](BmpFile& s) { s.bits = 2; }, BMP_UNSUPPORTED, "Unsupported bitdepth 2"},
      {"3 bits", [](BmpFile& s) { s.bits = 3; }, BMP_INVALID, "Unsupported bitdepth 3"},
      {"24 bits RLE8", [](BmpFile& s) { s.bits = 24, s.compression = 1; }, BMP_INVALID,
       "Invalid compression scheme 1 in 24bpp BMP"},
      {"8 bits RLE4", [](BmpFile& s) { s.compression = 2; }, BMP_INVALID,
       "Invalid compression scheme 2 in 8bpp BMP"},
      {"24 bits bit fields", [](BmpFile& s) { s.bits = 24, s.compression = 3; }, BMP_UNSUPPORTED,
       "Unsupported compression scheme 3 in 24-bit BMP"},
      {"8 bits compression 4", [](BmpFile& s) { s.compression = 4; }, BMP_UNSUPPORTED,
       "Unsupported compression scheme 4 in 8-bit BMP"},
      // The masks after a plain 40-byte header are not read: they count as 0.
      {"32 bits masks after 40 bytes",
       [](BmpFile& s) {
         // bytes() cuts these masks off again, because the header size is still 40.
         s.bits = 32, s.compression = 3;
         s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF;
       },
       BMP_UNSUPPORTED, "Unsupported BMP RGBA bitmasks 0 0 0 0"},
      {"32 bits 5-6-5 masks",
       [](BmpFile& s) {
         // A header of 56 bytes has room for all four masks, so here they do reach the file.
         s.bits = 32, s.compression = 3, s.header_size = 56;
         s.masks[0] = 0xF800, s.masks[1] = 0x7E0, s.masks[2] = 0x1F;
       },
       BMP_UNSUPPORTED, "Unsupported BMP RGBA bitmasks F800 7E0 1F 0"},
      {"32 bits bad alpha mask",
       [](BmpFile& s) {
         s.bits = 32, s.compression = 3, s.header_size = 56;
         s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF, s.masks[3] = 0xF0000000;
       },
       BMP_UNSUPPORTED, "Unsupported BMP RGBA bitmasks FF0000 FF00 FF F0000000"},
      {"top-down", [](BmpFile& s) { s.height = -3; }, BMP_UNSUPPORTED,
       "Unsupported non-flipped image"},
      // Sizes are refused before anything is allocated for them.
      {"huge", [](BmpFile& s) { s.width = 5000, s.height = 5000; }, BMP_UNSUPPORTED,
       "Unsupported image size 5000*5000"},
      {"over the pixel bound by one row", [](BmpFile& s) { s.width = 4096, s.height = 4097; },
       BMP_UNSUPPORTED, "Unsupported image size 4096*4097"},
      {"zero width", [](BmpFile& s) { s.width = 0; }, BMP_INVALID, "Invalid image size 0*3"},
      {"zero height", [](BmpFile& s) { s.height = 0; }, BMP_INVALID, "Invalid image size 4*0"},
      {"negative width", [](BmpFile& s) { s.width = -4; }, BMP_INVALID, "Invalid image size -4*3"},
      {"short file", nullptr, BMP_INVALID, "Is not a BMP file"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFile bmp;
    // The palette is complete but there are no pixels. The refusal has to come from the header
    // alone.
    bmp.palette = grey_palette(256);
    std::string bytes;
    if (c.change) {
      c.change(bmp);
      bytes = bmp.bytes();
    } else {
      // One byte is too short even for the two letters that mark a BMP file.
      bytes = "B";
    }
    std::string path = write("refused.bmp", bytes);
    BMPFileHeader header;
    BMPInfoHeader info;
    std::string errmsg;
    EXPECT_EQ(open_bmp_and_read_header(path, header, info, errmsg), c.result);
    EXPECT_EQ(errmsg, c.text);
    EXPECT_TRUE(log.contains(path + ": " + c.text + "\r\n"));
    // A refusal returns a code and no file number, so the caller could not close the file. The
    // check has to do it.
    EXPECT_EQ(open_file_count(), 0);
    // The importers turn the refusal into null without more messages.
    EXPECT_EQ(frame_import_bmp_raw(path), nullptr);
    EXPECT_EQ(surface_import_bmp(path), nullptr);
  }
  // A refusal is a plain log line; only a file that does not open counts as an error.
  EXPECT_FALSE(log.contains("! "));
}

TEST_F(BmpTest, MissingFileIsLoggedAsAnError) {
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  EXPECT_EQ(open_bmp_and_read_header(at("none.bmp"), header, info, errmsg), BMP_INVALID);
  // The caller gets a short text without the path, while the log line names the function and the
  // file.
  EXPECT_EQ(errmsg, "Couldn't open file");
  EXPECT_TRUE(log.contains("! open_bmp_and_read_header: couldn't open " + at("none.bmp")));
}

TEST_F(BmpTest, AcceptedHeadersAreReadAndLeftAtThePalette) {
  BmpFile bmp;
  bmp.bits = 32, bmp.compression = 3, bmp.header_size = 56;
  bmp.masks[0] = 0xFF0000, bmp.masks[1] = 0xFF00, bmp.masks[2] = 0xFF, bmp.masks[3] = 0xFF000000;
  // Four bytes for each of the 4 x 3 pixels.
  bmp.pixels = std::string(4 * 4 * 3, '\0');
  std::string path = write("ok.bmp", bmp.bytes());
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(path, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  // File positions count from 1, so just after 14 + 56 bytes the position is 71.
  EXPECT_EQ(file_tell(fnum), 14 + 56 + 1);
  EXPECT_EQ(info.alpha_mask, 0xFF000000u);
  // This offset counts from 0, as in the file. Code that seeks to the pixels therefore adds 1 to
  // it.
  EXPECT_EQ(header.data_offset, 14u + 56);
  file_close(fnum);

  // A 52-byte header keeps the colour masks and not the alpha one.
  bmp.header_size = 52;
  path = write("ok52.bmp", bmp.bytes());
  fnum = open_bmp_and_read_header(path, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  EXPECT_EQ(info.red_mask, 0xFF0000u);
  // info still held the alpha mask of the file before, so a 0 here shows that the field is cleared
  // when the header has none.
  EXPECT_EQ(info.alpha_mask, 0u);
  file_close(fnum);

  // The colours-used field is normalised for paletted files.
  BmpFile pal8;
  pal8.palette = grey_palette(256);
  path = write("pal8.bmp", pal8.bytes());
  fnum = open_bmp_and_read_header(path, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  // The file says 0, which stands for the full palette of its depth: 2^8 = 256.
  EXPECT_EQ(info.colors_used, 256);
  file_close(fnum);
}

// ---- Palettes ---------------------------------------------------------------------------------

TEST_F(BmpTest, PaletteIsReadInFullWhateverColoursUsedSays) {
  BmpFile bmp;
  // The field claims 16 colours although 256 follow. A reader that believed it would leave entry
  // 16 and those after it unread.
  bmp.colors_used = 16;
  bmp.palette = grey_palette(256);
  bmp.pixels = std::string(4 * 3, '\x05');
  std::string path = write("p.bmp", bmp.bytes());
  RGBcolor pal[256];
  // Filled with a value that is not in the file, so entries the reader leaves alone can be
  // recognised.
  for (RGBcolor& c : pal) c = RGBcolor{9, 9, 9, 7};
  // The return value is the bit depth of the file, not a number of colours.
  EXPECT_EQ(loadbmppal(path, pal, 256), 8);
  // 15 and 16 lie on either side of the claimed count, and 255 is the last entry.
  for (int i : {0, 15, 16, 200, 255}) {
    EXPECT_EQ(pal[i].b, bmp.palette[i].b) << i;
    EXPECT_EQ(pal[i].g, bmp.palette[i].g) << i;
    EXPECT_EQ(pal[i].r, bmp.palette[i].r) << i;
    // The file has 0 in the fourth byte. The reader sets alpha to opaque and does not copy that
    // byte.
    EXPECT_EQ(pal[i].a, 255) << i;
  }

  // A core header has 3-byte entries; a file that ends inside its palette
  // gives black for the rest.
  BmpFile core;
  core.header_size = 12;
  core.bits = 4;
  // Only 10 of the 16 entries of a 4-bit palette are present, and with no pixels after them the
  // file ends there.
  core.palette = grey_palette(10);
  path = write("core.bmp", core.bytes());
  for (RGBcolor& c : pal) c = RGBcolor{9, 9, 9, 7};
  EXPECT_EQ(loadbmppal(path, pal, 256), 4);
  // Entry 9 is the last one in the file and sits at byte 27 of the palette. Reading 4 bytes per
  // entry would miss it.
  EXPECT_EQ(pal[9].r, core.palette[9].r);
  EXPECT_EQ(pal[9].g, core.palette[9].g);
  // Entry 12 lies past the end of the file but within the 16 colours, so it becomes opaque black.
  EXPECT_EQ(pal[12].r + pal[12].g + pal[12].b, 0);
  EXPECT_EQ(pal[12].a, 255);
  EXPECT_EQ(pal[100].r + pal[100].g + pal[100].b, 0);
  EXPECT_EQ(pal[100].a, 7);  // beyond 2^bits only blue, green and red are cleared
}

TEST_F(BmpTest, PaletteOfATrueColourFileIsABug) {
  BmpFile bmp;
  bmp.bits = 24;
  std::string path = write("t.bmp", bmp.bytes());
  RGBcolor pal[16];
  for (RGBcolor& c : pal) c = RGBcolor{9, 9, 9, 7};
  // The depth is still returned, so a caller can see why it got no palette.
  EXPECT_EQ(loadbmppal(path, pal, 16), 24);
  EXPECT_TRUE(log.contains("(BUG) loadbmppal shouldn't have been called!"));
  // The entries are blackened even on this path, so the caller does not go on with the old
  // colours.
  EXPECT_EQ(pal[3].b + pal[3].g + pal[3].r, 0);
  EXPECT_EQ(open_file_count(), 0);
}

// ---- Pixel readers ----------------------------------------------------------------------------

TEST_F(BmpTest, UncompressedRowsArePaddedAndStoredBottomUp) {
  // 5 x 2 at each paletted depth: a distinct index per pixel, rows padded.
  struct Case {
    // Every row fills a multiple of 4 bytes. Five pixels take 1 byte at 1 bit, 3 bytes at 4 bits
    // and 5 bytes at 8 bits, so they are padded to 4, 4 and 8. The leftmost pixel is in the
    // highest bits: 0xA8 is 10101000, which gives 1 0 1 0 1.
    int bits;
    std::string rows;  // bottom row first
    std::vector<int> top, bottom;
  } cases[] = {
      {1, hexbytes({0xA8, 0, 0, 0, 0x50, 0, 0, 0}), {0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}},
      {4,
       hexbytes({0x12, 0x34, 0x50, 0, 0xAB, 0xCD, 0xE0, 0}),
       {10, 11, 12, 13, 14},
       {1, 2, 3, 4, 5}},
      {8,
       hexbytes({1, 2, 3, 4, 5, 0, 0, 0, 200, 201, 202, 203, 204, 0, 0, 0}),
       {200, 201, 202, 203, 204},
       {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    BmpFile bmp;
    bmp.width = 5, bmp.height = 2, bmp.bits = c.bits;
    // The palette has 2, 16 or 256 entries, so the pixel data starts where a reader expects it for
    // that depth.
    bmp.palette = grey_palette(1 << c.bits);
    bmp.pixels = c.rows;
    Frame* f = frame_import_bmp_raw(write("u.bmp", bmp.bytes()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 5);
    EXPECT_EQ(f->h, 2);
    for (int x = 0; x < 5; ++x) {
      // Row 0 of the Frame is the top one, which comes last in the file.
      EXPECT_EQ(px(f, x, 0), c.top[x]) << x;
      EXPECT_EQ(px(f, x, 1), c.bottom[x]) << x;
    }
    frame_unload(&f);
  }
  EXPECT_EQ(open_file_count(), 0);
}

TEST_F(BmpTest, ReadersHonourTheFramePitch) {
  BmpFile bmp;
  bmp.width = 3, bmp.height = 2, bmp.bits = 8;
  bmp.palette = grey_palette(256);
  bmp.pixels = hexbytes({1, 2, 3, 0, 4, 5, 6, 0});
  std::string path = write("v.bmp", bmp.bytes());
  // The view starts at (2, 1) in a page 8 wide, so its first pixel is byte 8 + 2 = 10 and its
  // second row starts at byte 18.
  Frame* page = frame_new(8, 4, 1, true);
  Frame* view = frame_new_view(page, 2, 1, 3, 2);
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(path, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  // The reader starts at the current position, so the caller has to move there first. The 1 turns
  // an offset from 0 into a position from 1.
  file_seek(fnum, header.data_offset + 1);
  loadbmp8(fnum, view);
  file_close(fnum);
  // All 32 bytes of the page are compared, so a pad byte written past the view, or a row placed by
  // width and not by pitch, would show.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page->image), 32),
            hexbytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0,
                      0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  frame_unload(&view);
  frame_unload(&page);
}

TEST_F(BmpTest, TruncatedPixelDataReadsAsZeroNeverAsOldMemory) {
  // 4 x 4 at 8 bits with only the bottom row in the file, read into a Frame
  // that holds other pixels.
  BmpFile bmp;
  bmp.width = 4, bmp.height = 4;
  bmp.palette = grey_palette(256);
  // These 4 bytes are the bottom row. The 12 bytes for the rows above it are not in the file.
  bmp.pixels = hexbytes({7, 8, 9, 10});
  std::string path = write("trunc.bmp", bmp.bytes());
  Frame* f = frame_new(4, 4);
  // Old contents that must not survive. A reader that skipped the absent rows would leave 0xEE in
  // them.
  frame_fill(f, 0xEE);
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(path, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  file_seek(fnum, header.data_offset + 1);
  loadbmp8(fnum, f);
  file_close(fnum);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f->image), 16),
            std::string(12, '\0') + hexbytes({7, 8, 9, 10}));
  frame_unload(&f);

  // The same for 24 and 32 bits: what the file lacks is black (and alpha
  // 255 at 24 bits, 0 at 32).
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    BmpFile t;
    t.width = 2, t.height = 2, t.bits = bits;
    // One row of two pixels in each case: 6 bytes and 2 of padding at 24 bits, 8 bytes at 32.
    t.pixels = bits == 24 ? hexbytes({1, 2, 3, 4, 5, 6, 0, 0}) : hexbytes({1, 2, 3, 4, 5, 6, 7, 8});
    Surface* s = surface_import_bmp(write("trunc32.bmp", t.bytes()));
    ASSERT_NE(s, nullptr);
    // The row that exists is the bottom one, so it starts at index 2. Its bytes 1, 2, 3 are blue,
    // green and red, with blue in the lowest byte of the integer.
    EXPECT_EQ(s->pixels32()[2], bits == 24 ? 0xFF030201u : 0x04030201u);
    EXPECT_EQ(s->pixels32()[0], bits == 24 ? 0xFF000000u : 0u);
    EXPECT_EQ(s->pixels32()[1], bits == 24 ? 0xFF000000u : 0u);
    gfx_surfaceDestroy(&s);
  }
}

TEST_F(BmpTest, Rle8StreamOfTheFormatExample) {
  BmpFile bmp;
  bmp.width = 4, bmp.height = 3, bmp.compression = BMP_RLE8;
  bmp.palette = grey_palette(256);
  // Three 7s go into the bottom row, then 00 00 moves to the next one. The delta 00 02 01 01 moves
  // one right and one up, to x 1 of the top row. Two 5s follow there and 00 01 ends the image.
  // Pixels that the delta passes over stay 0.
  bmp.pixels = hexbytes({0x03, 0x07, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x02, 0x05, 0x00, 0x01});
  Frame* f = frame_import_bmp_raw(write("rle8.bmp", bmp.bytes()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f->image), 12),
            hexbytes({0, 5, 5, 0, 0, 0, 0, 0, 7, 7, 7, 0}));
  frame_unload(&f);
}

TEST_F(BmpTest, RleRunsAndDeltasThatLeaveTheImageAreClipped) {
  // Runs past the right edge, a delta far past the top, absolute runs
  // across the edge, end-of-lines above the image, and no end code at all.
  std::string stream = hexbytes({0x06, 0x03,                    // 6 x index 3 on a 4-wide row
                                 0x00, 0x00,                    // next row
                                 0x00, 0x03, 9,    8,    7, 0,  // absolute run of 3 (padded)
                                 0x00, 0x02, 0xFF, 0x00,        // delta: 255 to the right
                                 0x05, 0x04,                    // off the right edge
                                 0x00, 0x00,                    // next row (the top)
                                 0x00, 0x02, 0x01, 0xFF,        // delta up past the top
                                 0xFF, 0x06,                    // a run above the image
                                 0x00, 0x00, 0x00, 0x00,        // more rows above
                                 0x00, 0x05, 1,    2,    3, 4, 5, 0});
  BmpFile bmp;
  bmp.width = 4, bmp.height = 3, bmp.compression = BMP_RLE8;
  bmp.palette = grey_palette(256);
  bmp.pixels = stream;
  // Clipping must not lose count of the stream: the clipped pixels and the pad bytes are still
  // consumed, or the codes after them would be read out of step. The missing end code is no error
  // either; the image is done when the data runs out.
  Frame* f = frame_import_bmp_raw(write("wild.bmp", bmp.bytes()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f->image), 12),
            hexbytes({0, 0, 0, 0, 9, 8, 7, 0, 3, 3, 3, 3}));
  frame_unload(&f);

  // RLE4 runs alternate nibbles, absolute runs end on 16-bit boundaries.
  BmpFile r4;
  r4.width = 6, r4.height = 2, r4.bits = 4, r4.compression = BMP_RLE4;
  r4.palette = grey_palette(16);
  // A run byte holds two colours that take turns, so 05 12 gives 1 2 1 2 1. Five absolute pixels
  // need 3 bytes and one more of padding. The last run has three pixels but only x 5 is free, so
  // one 15 is kept.
  r4.pixels = hexbytes({0x05, 0x12,                          // 1 2 1 2 1
                        0x00, 0x00,                          // next row
                        0x00, 0x05, 0xAB, 0xCD, 0xE0, 0x00,  // A B C D E, padded
                        0x03, 0xFF,                          // off the right edge after one
                        0x00, 0x01});
  f = frame_import_bmp_raw(write("r4.bmp", r4.bytes()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f->image), 12),
            hexbytes({10, 11, 12, 13, 14, 15, 1, 2, 1, 2, 1, 0}));
  frame_unload(&f);
}

TEST_F(BmpTest, ArbitraryRleStreamsNeverWriteOutsideTheFrame) {
  // Random escapes, deltas and runs on small images; the sanitizers of the
  // test build catch any write outside the Frame's buffer.
  std::mt19937 rng(12345);
  // The generator has a fixed seed, so a failing round comes back the same on the next run. Odd
  // rounds are RLE4 and even ones RLE8.
  for (int round = 0; round < 400; ++round) {
    const bool four = round % 2;
    BmpFile bmp;
    // Sizes of 1 to 5 by 1 to 4 are so small that ordinary runs and deltas cross the edges often.
    bmp.width = 1 + int(rng() % 5), bmp.height = 1 + int(rng() % 4);
    bmp.bits = four ? 4 : 8;
    bmp.compression = four ? BMP_RLE4 : BMP_RLE8;
    bmp.palette = grey_palette(four ? 16 : 256);
    // The length is 0 to 79 bytes, so empty streams and streams that stop inside a code occur too.
    for (int i = 0, n = int(rng() % 80); i < n; ++i) {
      // Escapes are common so that deltas and absolute runs happen often.
      bmp.pixels += static_cast<char>(rng() % 3 == 0 ? 0 : rng() % 256);
    }
    Frame* f = frame_import_bmp_raw(write("fuzz.bmp", bmp.bytes()));
    // Nonsense in the pixel data is not a refusal: the header is valid, so there is always a
    // Frame.
    ASSERT_NE(f, nullptr);
    if (four) {
      // RLE4 pixels come from half bytes, so 15 is the highest index they can have.
      for (int i = 0; i < f->w * f->h; ++i) ASSERT_LT(f->image[i], 16);
    }
    frame_unload(&f);
  }
  EXPECT_EQ(open_file_count(), 0);
}

TEST_F(BmpTest, ThirtyTwoBitPixelsKeepOrDecodeTheirFourthByte) {
  // Plain: the four bytes as they are (alpha 0 stays 0).
  BmpFile plain;
  plain.width = 2, plain.height = 1, plain.bits = 32;
  // In the file the order is blue, green, red and a fourth byte. 10, 20, 30, 0 are 0A, 14, 1E, 00
  // in hex and make the integer 0x001E140A.
  plain.pixels = hexbytes({10, 20, 30, 0, 40, 50, 60, 128});
  Surface* s = surface_import_bmp(write("p32.bmp", plain.bytes()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->format, SURFACE_32BIT);
  EXPECT_EQ(s->pixels32()[0], 0x001E140Au);
  EXPECT_EQ(s->pixels32()[1], 0x803C3228u);
  gfx_surfaceDestroy(&s);

  // Bit fields: channels found through the masks, here stored R G B A.
  BmpFile fields = plain;
  fields.compression = 3, fields.header_size = 56;
  // The lowest byte now means red, the reverse of the plain layout. A reader that ignored the
  // masks would exchange red and blue.
  fields.masks[0] = 0xFF, fields.masks[1] = 0xFF00, fields.masks[2] = 0xFF0000;
  fields.masks[3] = 0xFF000000;
  s = surface_import_bmp(write("f32.bmp", fields.bytes()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->colors32()[0].r, 10);
  EXPECT_EQ(s->colors32()[0].g, 20);
  EXPECT_EQ(s->colors32()[0].b, 30);
  EXPECT_EQ(s->colors32()[0].a, 0);
  gfx_surfaceDestroy(&s);

  // Without an alpha mask alpha is opaque.
  fields.masks[3] = 0;
  // The fourth byte of the first pixel is still 0 in the file. Without a mask for it, it is not
  // read as alpha.
  s = surface_import_bmp(write("f32na.bmp", fields.bytes()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->colors32()[0].a, 255);
  gfx_surfaceDestroy(&s);
}

// ---- Writing ------------------------------------------------------------------------------------

TEST_F(BmpTest, HeaderFieldsOfWrittenFiles) {
  // Sizes follow from rows padded to 4 bytes. At 3 x 2 and 24 bits a row is 9 bytes, padded to 12,
  // so the image has 24 and the file 54 + 24 = 78. At 5 x 1 and 1 bit the palette adds 2 * 4 = 8
  // bytes, so the data starts at 62.
  struct Case {
    int w, h, bits;
    uint32_t file_size, data_offset, image_size, colours;
  } cases[] = {
      {3, 2, 24, 78, 54, 24, 0},          {3, 2, 8, 1078 + 8, 1078, 8, 256},
      {5, 1, 24, 54 + 16, 54, 16, 0},     {5, 1, 8, 1078 + 8, 1078, 8, 256},
      {5, 1, 4, 54 + 64 + 4, 118, 4, 16}, {5, 1, 1, 54 + 8 + 4, 62, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.bits));
    // The function leaves the file open and returns its number, for the caller to write the
    // palette and the pixels after the header.
    int fnum = write_bmp_header(at("h.bmp"), c.w, c.h, c.bits);
    ASSERT_GT(fnum, 0);
    file_close(fnum);
    std::string b = read("h.bmp");
    // Only the header has been written, although its size fields already count what should follow.
    // The assertion also guards the reads by offset below.
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(get32(b, 2), c.file_size);
    EXPECT_EQ(get32(b, 6), 0u);
    EXPECT_EQ(get32(b, 10), c.data_offset);
    EXPECT_EQ(get32(b, 14), 40u);
    EXPECT_EQ(get32(b, 18), uint32_t(c.w));
    EXPECT_EQ(get32(b, 22), uint32_t(c.h));
    EXPECT_EQ(get16(b, 26), 1u);
    EXPECT_EQ(get16(b, 28), uint32_t(c.bits));
    EXPECT_EQ(get32(b, 30), 0u);
    EXPECT_EQ(get32(b, 34), c.image_size);
    EXPECT_EQ(get32(b, 38), 2834u);
    EXPECT_EQ(get32(b, 42), 2834u);
    // Colours used and colours important get the same number: the full palette of the depth, or 0
    // at 24 bits.
    EXPECT_EQ(get32(b, 46), c.colours);
    EXPECT_EQ(get32(b, 50), c.colours);
  }
}

TEST_F(BmpTest, HeaderThatCannotBeWrittenIsAnError) {
  // A failure gives -1, so callers can tell it from a file number, which is above 0.
  EXPECT_EQ(write_bmp_header(at("no/such/folder/x.bmp"), 2, 2, 8), -1);
  EXPECT_TRUE(
      log.contains("! Error: write_bmp_header: couldn't open " + at("no/such/folder/x.bmp")));
}

TEST_F(BmpTest, FourBitExportPacksNibblesAndPadsRows) {
  Frame* f = frame_new(3, 2);
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  std::memcpy(f->image, pixels, 6);
  RGBcolor pal[256] = {};
  // The channels are consecutive numbers, so the bytes of a written entry tell both which colour
  // it is and the order of its channels.
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 255};
  Palette16* pal16 = palette16_new();
  // The 16 colours point into the large palette: entry 2 of the file must be pal[102] and not
  // pal[2].
  for (int i = 0; i < 16; ++i) pal16->col[i] = uint8_t(100 + i);
  frame_export_bmp4(at("four.bmp"), f, pal, pal16);
  std::string b = read("four.bmp");
  // 54 bytes of header, 16 palette entries of 4 bytes, and 2 rows that each need 2 bytes and are
  // padded to 4.
  ASSERT_EQ(b.size(), 54u + 64 + 8);
  // Entry i is the colour of pal16's colour i, with a zero fourth byte.
  EXPECT_EQ(b.substr(54 + 4 * 2, 4), hexbytes({102, 103, 104, 0}));
  // The bottom row 4 5 6 comes first, packed as 45 60 with the left pixel in the high half and a
  // zero to fill the last byte.
  EXPECT_EQ(b.substr(118), hexbytes({0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}));
  palette16_unload(&pal16);

  // Without an image there is nothing to write.
  Frame* empty = frame_new(2, 2, 1, false, false, false, true);
  // The last argument above gives a Frame with no image. Both exports have to notice that before
  // they create a file, which the check for none4.bmp shows.
  frame_export_bmp4(at("none4.bmp"), empty, pal, nullptr);
  frame_export_bmp8(at("none8.bmp"), empty, pal);
  EXPECT_TRUE(log.contains("! Error: FRAME_EXPORT_BMP4:  NULL Frame.image"));
  EXPECT_TRUE(log.contains("! Error: FRAME_EXPORT_BMP8:  NULL Frame.image"));
  EXPECT_FALSE(fs::exists(dir / "none4.bmp"));
  frame_unload(&empty);
  frame_unload(&f);
}

TEST_F(BmpTest, EightBitExportReadsBackThroughOurReader) {
  // A view, so that the pitch differs from the width.
  Frame* page = frame_new(9, 4);
  // The 36 values are all different, the highest being 245, so a pixel taken from the wrong place
  // in the page is noticed.
  for (int i = 0; i < 36; ++i) page->image[i] = uint8_t(i * 7);
  Frame* view = frame_new_view(page, 1, 1, 5, 3);
  RGBcolor pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  frame_export_bmp8(at("eight.bmp"), view, pal);
  // Each row of 5 bytes is padded to 8, whatever the pitch of 9 in memory.
  EXPECT_EQ(fs::file_size(dir / "eight.bmp"), 1078u + 3 * 8);

  Frame* back = frame_import_bmp_raw(at("eight.bmp"));
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(px(back, x, y), px(view, x, y));
  RGBcolor read_pal[256];
  EXPECT_EQ(loadbmppal(at("eight.bmp"), read_pal, 256), 8);
  EXPECT_EQ(read_pal[77].r, pal[77].r);
  EXPECT_EQ(read_pal[77].g, pal[77].g);
  EXPECT_EQ(read_pal[77].b, pal[77].b);
  frame_unload(&back);
  frame_unload(&view);
  frame_unload(&page);
}

TEST_F(BmpTest, TwentyFourBitExportOfASurface) {
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(5, 2, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &s), 0);
  // Each channel has its own range and alpha is 99, a value that must not turn up in the file.
  for (int i = 0; i < 10; ++i)
    s->colors32()[i] = RGBcolor{uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), 99};
  surface_export_bmp24(at("t24.bmp"), s);
  std::string b = read("t24.bmp");
  // Five pixels take 15 bytes and one pad byte makes 16.
  ASSERT_EQ(b.size(), 54u + 2 * 16);
  // The bottom row (pixels 5..9) first, the fourth byte dropped, one pad byte.
  EXPECT_EQ(b.substr(54, 16), hexbytes({5, 15, 25, 6, 16, 26, 7, 17, 27, 8, 18, 28, 9, 19, 29, 0}));
  Surface* back = surface_import_bmp(at("t24.bmp"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->colors32()[3].g, 13);
  // 24-bit files hold no alpha, so the import gives 255 and the 99 is lost on the way.
  EXPECT_EQ(back->colors32()[3].a, 255);
  gfx_surfaceDestroy(&back);
  gfx_surfaceDestroy(&s);

  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8), 0);
  // An 8-bit Surface holds indices without colours, and this call brings no palette. It is refused
  // before the file is created.
  surface_export_bmp24(at("s8.bmp"), s8);
  EXPECT_TRUE(log.contains("surface_export_bmp24 got 8bit Surface"));
  EXPECT_FALSE(fs::exists(dir / "s8.bmp"));
  gfx_surfaceDestroy(&s8);
}

TEST_F(BmpTest, PalettedImportAsASurfaceGoesThroughThePalette) {
  BmpFile bmp;
  bmp.width = 2, bmp.height = 1, bmp.bits = 4;
  bmp.palette = grey_palette(16);
  // One byte holds both pixels, index 3 on the left and index 10 on the right. The other three are
  // padding.
  bmp.pixels = hexbytes({0x3A, 0, 0, 0});
  Surface* s = surface_import_bmp(write("p4.bmp", bmp.bytes()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->colors32()[0].r, bmp.palette[3].r);
  EXPECT_EQ(s->colors32()[1].g, bmp.palette[10].g);
  // The palette entry has 0 in its fourth byte, so an opaque pixel shows that the value was set by
  // the reader.
  EXPECT_EQ(s->colors32()[1].a, 255);
  gfx_surfaceDestroy(&s);
  EXPECT_EQ(open_file_count(), 0);
  // Palette and pixels come from the one open file.
  EXPECT_FALSE(log.contains("twice")) << log.text();
}

TEST_F(BmpTest, RawImportRefusesTrueColourFiles) {
  BmpFile bmp;
  bmp.bits = 24;
  bmp.pixels = std::string(48, '\0');
  // A Frame from this function holds palette indices, and a 24-bit file has none to give.
  EXPECT_EQ(frame_import_bmp_raw(write("t.bmp", bmp.bytes())), nullptr);
  EXPECT_TRUE(log.contains("frame_import_bmp_raw should not have been called!"));
  EXPECT_EQ(open_file_count(), 0);
}

// ---- Files exchanged with ImageMagick -----------------------------------------------------

bool have_imagemagick() {
  // identify exists only with a real ImageMagick.
  return std::system("identify -version >/dev/null 2>&1") == 0 &&
         std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and that must be the
// test itself. The loop that runs once makes it behave as a single statement.
#define REQUIRE_IMAGEMAGICK()                                                              \
  do {                                                                                     \
    if (!have_imagemagick())                                                               \
      GTEST_SKIP() << "ImageMagick (convert, identify) is not installed: apt-get install " \
                      "imagemagick";                                                       \
  } while (0)

// Runs a shell command and returns its standard output.
std::string run(const std::string& cmd) { return run_command(cmd).out; }

// Single quotes keep spaces and other special characters from the shell. A path must not contain a
// single quote itself.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The pixels of a 32-bit Surface as ImageMagick's "rgba:" output orders them.
std::string surface_rgba(const Surface* s) {
  std::string out;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      // Steps by pitch, so padding at the end of a Surface row stays out. Channels are taken by
      // name, because they lie in memory as blue, green, red, alpha.
      const RGBcolor& c = s->colors32()[y * s->pitch + x];
      out += static_cast<char>(c.r);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.a);
    }
  return out;
}

// A 7 x 5 pattern (odd width: every depth pads its rows) of 35 colours, as
// raw RGB or RGBA bytes.
std::string pattern(bool alpha) {
  std::string out;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      out += static_cast<char>((x * 37 + y * 11) % 256);
      out += static_cast<char>((y * 53 + x * 5) % 256);
      out += static_cast<char>((x * y * 17 + 90) % 256);
      // Alpha runs from 0 to 220 and never reaches 255, so a reader that made every pixel opaque
      // would not match.
      if (alpha) out += static_cast<char>((x * 30 + y * 10) % 256);
    }
  return out;
}

TEST_F(BmpTest, FilesThatImageMagickWritesImportWithItsPixels) {
  REQUIRE_IMAGEMAGICK();
  const std::string rgb = write("pattern.rgb", pattern(false));
  const std::string rgba = write("pattern.rgba", pattern(true));
  // The three header fields are checked after each conversion. They make sure that convert really
  // chose the variant, since an option without effect would leave a format untested.
  struct Case {
    const char* name;
    std::string args;    // input and options of convert, before the output
    const char* format;  // convert's output prefix
    uint32_t header_size;
    int bits;
    uint32_t compression;
  } cases[] = {
      {"1-bit", "-type Bilevel", "BMP3", 40, 1, 0},
      {"4-bit", "-colors 16 -type Palette -compress None", "BMP3", 40, 4, 0},
      {"8-bit", "-type Palette -compress None", "BMP3", 40, 8, 0},
      {"RLE8", "-type Palette -compress RLE", "BMP3", 40, 8, 1},
      {"24-bit", "-type TrueColor", "BMP3", 40, 24, 0},
      {"32-bit", "-define bmp3:alpha=true", "BMP3", 40, 32, 0},
      {"32-bit bit fields", "", "BMP", 124, 32, 3},
      {"core 4-bit", "-colors 16 -type Palette", "BMP2", 12, 4, 0},
      {"core 8-bit", "-type Palette -compress None", "BMP2", 12, 8, 0},
      {"core 24-bit", "-type TrueColor", "BMP2", 12, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files with fewer bits cannot store alpha, so they are made from the RGB input.
    const bool with_alpha = c.bits == 32;
    const std::string out = at("im.bmp");
    // All cases share one file name. Were the old file left there, a conversion that failed would
    // go unnoticed and the previous case would be read again.
    fs::remove(out);
    run("convert -size 7x5 -depth 8 rgb" + std::string(with_alpha ? "a" : "") + ":" +
        quoted(with_alpha ? rgba : rgb) + " " + c.args + " " + c.format + ":" + quoted(out));
    BMPFileHeader header;
    BMPInfoHeader info;
    std::string errmsg;
    int fnum = open_bmp_and_read_header(out, header, info, errmsg);
    ASSERT_GT(fnum, 0) << errmsg;
    file_close(fnum);
    // The file is the variant the case is about.
    EXPECT_EQ(info.header_size, c.header_size);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.compression, c.compression);

    Surface* s = surface_import_bmp(out);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->width, 7);
    ASSERT_EQ(s->height, 5);
    // Compared with ImageMagick's own reading of the file and not with the pattern, because going
    // down to 16 colours or to two levels changes the pixels.
    EXPECT_EQ(surface_rgba(s), run("convert " + quoted(out) + " -depth 8 rgba:-"));
    gfx_surfaceDestroy(&s);
  }
}

TEST_F(BmpTest, Rle4FileReadsAsImageMagickReadsIt) {
  REQUIRE_IMAGEMAGICK();
  // ImageMagick does not write RLE4, so the file is made here: runs, an
  // absolute run with padding, a delta and end-of-lines.
  BmpFile bmp;
  bmp.width = 7, bmp.height = 4, bmp.bits = 4, bmp.compression = BMP_RLE4;
  for (int i = 0; i < 16; ++i)
    bmp.palette.push_back(RGBcolor{uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5), 0});
  // Three absolute pixels fill 2 bytes and need no padding, while the five before them fill 3 and
  // do.
  bmp.pixels = hexbytes({0x07, 0x1F,                          // bottom row: 1 F 1 F 1 F 1
                         0x00, 0x00,                          // next row
                         0x00, 0x05, 0x23, 0x45, 0x60, 0x00,  // 2 3 4 5 6 (padded)
                         0x02, 0x77,                          // 7 7
                         0x00, 0x00,                          // next row
                         0x00, 0x02, 0x02, 0x01,              // delta (2, 1): the top row
                         0x00, 0x03, 0x89, 0xA0,              // 8 9 A at x 2..4
                         0x00, 0x01, 0x00, 0x00});  // ImageMagick reads a little past the end code
  const std::string path = write("rle4.bmp", bmp.bytes());
  Surface* s = surface_import_bmp(path);
  ASSERT_NE(s, nullptr);
  // All pixels are compared, so both readers must also agree on those that no code sets, such as x
  // 0 and 1 of the top row.
  EXPECT_EQ(surface_rgba(s), run("convert " + quoted(path) + " -depth 8 rgba:-"));
  gfx_surfaceDestroy(&s);
}

// The colour map entries that identify -verbose lists, as r, g, b.
std::vector<std::array<int, 3>> identify_colormap(const std::string& verbose) {
  std::vector<std::array<int, 3>> entries;
  std::istringstream in(verbose);
  std::string line;
  // Lines before the heading are passed over, since entries count only once the list has begun.
  bool in_map = false;
  while (std::getline(in, line)) {
    if (line.find("Colormap:") != std::string::npos) {
      in_map = true;
      continue;
    }
    if (!in_map) continue;
    int index, r, g, b;
    // An entry looks like 5: (10,20,30). The first line that does not give four numbers ends the
    // list, so similar text further down is not taken for colours.
    if (std::sscanf(line.c_str(), " %d: (%d,%d,%d)", &index, &r, &g, &b) != 4) break;
    entries.push_back({r, g, b});
  }
  return entries;
}

TEST_F(BmpTest, EightBitFilesWeWriteOpenInImageMagickWithOurPaletteAndPixels) {
  REQUIRE_IMAGEMAGICK();
  Frame* f = frame_new(7, 3);
  // The indices go from 3 to 243 in steps of 12, so the rows use widely spread palette entries
  // without wrapping round.
  for (int i = 0; i < 21; ++i) f->image[i] = uint8_t(i * 12 + 3);
  RGBcolor pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i * 7), uint8_t(255 - i), 0};
  const std::string path = at("ours.bmp");
  frame_export_bmp8(path, f, pal);

  // Error output is joined in, so that a failed check below prints what identify had to say.
  const std::string verbose = run("identify -verbose " + quoted(path) + " 2>&1");
  EXPECT_NE(verbose.find("Geometry: 7x3"), std::string::npos) << verbose;
  // Only 21 colours are in use, but the whole palette has to be written.
  EXPECT_NE(verbose.find("Colormap entries: 256"), std::string::npos) << verbose;
  auto map = identify_colormap(verbose);
  // Stops here if entries are missing, because the loop below uses all 256 indices.
  ASSERT_EQ(map.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(map[i][0], pal[i].r) << i;
    EXPECT_EQ(map[i][1], pal[i].g) << i;
    EXPECT_EQ(map[i][2], pal[i].b) << i;
  }
  // Built from the top row down, the order in which convert writes raw pixels. A file with its
  // rows stored the wrong way up would not match.
  std::string expected;
  for (int i = 0; i < 21; ++i) {
    const RGBcolor& c = pal[f->image[i]];
    expected += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  EXPECT_EQ(run("convert " + quoted(path) + " -depth 8 rgb:-"), expected);
  frame_unload(&f);
}

// ---- The enginetool subcommand ------------------------------------------------------------------

TEST_F(BmpTest, EngineToolImportsAndWritesBackAs24Bit) {
  const char* tool = std::getenv("ENGINETOOL");
  // The path of the tool comes from the environment. Without it there is nothing to run, and a
  // null pointer must not reach quoted().
  ASSERT_NE(tool, nullptr);
  BmpFile bmp;
  bmp.width = 3, bmp.height = 2, bmp.bits = 8;
  bmp.palette = grey_palette(256);
  bmp.pixels = hexbytes({1, 2, 3, 0, 4, 5, 6, 0});
  const std::string in = write("in.bmp", bmp.bytes());
  const std::string out = at("out.bmp");
  // Run in the test's folder, where the tool's own log goes.
  const std::string cd = "cd " + quoted(dir.string()) + " && ";
  EXPECT_EQ(std::system((cd + quoted(tool) + " bmp-import " + quoted(in) + " " + quoted(out) +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  Surface* s = surface_import_bmp(out);
  ASSERT_NE(s, nullptr);
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(out, header, info, errmsg);
  ASSERT_GT(fnum, 0);
  file_close(fnum);
  // An 8-bit file went in, so the depth shows that the tool converted the pixels to colours and
  // did not just copy the file.
  EXPECT_EQ(info.bits, 24);
  // Top row: indices 4, 5, 6.
  EXPECT_EQ(s->colors32()[1].r, bmp.palette[5].r);
  EXPECT_EQ(s->colors32()[1].g, bmp.palette[5].g);
  EXPECT_EQ(s->colors32()[1].b, bmp.palette[5].b);
  // In an image 3 wide, pixel 3 is the first of the bottom row, which is index 1.
  EXPECT_EQ(s->colors32()[3].b, bmp.palette[1].b);
  gfx_surfaceDestroy(&s);

  // A refused file: the check's text and code on stderr, a failing exit.
  bmp.height = -2;
  const std::string bad = write("bad.bmp", bmp.bytes());
  // The order of the redirections matters. Error output first goes where standard output goes,
  // into the captured text, and only then is standard output thrown away. The echo is a separate
  // command, so its line with the exit code is captured as well.
  const std::string err = run(cd + quoted(tool) + " bmp-import " + quoted(bad) + " " +
                              quoted(at("o2.bmp")) + " 2>&1 >/dev/null; echo \"exit=$?\"");
  EXPECT_NE(err.find(bad + ": Unsupported non-flipped image (-2)"), std::string::npos) << err;
  EXPECT_EQ(err.find("exit=0"), std::string::npos) << err;
  // The refusal has to come before the output file is created.
  EXPECT_FALSE(fs::exists(dir / "o2.bmp"));
}

// ---- Page snapshots ------------------------------------------------------------------------

TEST_F(BmpTest, SnapshotWritesTheLastShownPageElseTheDrawingPage) {
  // Starts with no pages from earlier tests. The two page numbers are saved because the test
  // points both at its own pages.
  reset_vpages_for_tests();
  const int saved_vpage = vpage, saved_last = last_vispage;
  for (int i = 0; i < 256; ++i)
    display_palette.col[i] = RGBcolor{uint8_t(i), 0, uint8_t(255 - i), 255};

  Frame* page8 = frame_new(3, 2, 1, true);
  // In a page 3 wide, image[4] is the pixel (1, 1).
  page8->image[4] = 9;
  Frame* page32 = frame_new(2, 2, 1, true, false, true);
  page32->surf->colors32()[0] = RGBcolor{1, 2, 3, 255};
  vpage = register_page(page8);
  // The two pages differ in kind, so the depth of the saved file tells which one was used: 24 bits
  // for this page, 8 for the drawing page.
  last_vispage = register_page(page32);
  frame_unload(&page8);
  frame_unload(&page32);

  // The name is given without an extension; the function adds .bmp.
  bmp_screenshot(at("shot1"));
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(at("shot1.bmp"), header, info, errmsg);
  ASSERT_GT(fnum, 0) << errmsg;
  file_close(fnum);
  EXPECT_EQ(info.bits, 24);

  // A last page that no longer exists: the drawing page, with the display palette.
  free_page(last_vispage);
  bmp_screenshot(at("shot2"));
  Frame* back = frame_import_bmp_raw(at("shot2.bmp"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->image[4], 9);
  RGBcolor pal[256];
  loadbmppal(at("shot2.bmp"), pal, 256);
  // Entry 9 of the display palette has red 255 - 9 = 246, so the colours come from there and not
  // from the drawing palette.
  EXPECT_EQ(pal[9].r, 246);
  frame_unload(&back);

  // An 8-bit Surface page is written only when it shows a Frame.
  Frame* base = frame_new(2, 2, 1, true);
  base->image[1] = 5;
  Surface* view = nullptr;
  // This Surface shares the pixels of base, so there is a Frame with indices behind it that can be
  // exported.
  ASSERT_EQ(gfx_surfaceCreateFrameView(base, &view), 0);
  Frame* viewpage = frame_with_surface(view);
  gfx_surfaceDestroy(&view);
  last_vispage = register_page(viewpage);
  // The registered page holds the Frame, and through it the Surface and base, so the local handles
  // are no longer needed for the snapshot.
  frame_unload(&viewpage);
  bmp_screenshot(at("shot3"));
  back = frame_import_bmp_raw(at("shot3.bmp"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->image[1], 5);
  frame_unload(&back);
  frame_unload(&base);

  Surface* plain8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &plain8), 0);
  Frame* plainpage = frame_with_surface(plain8);
  gfx_surfaceDestroy(&plain8);
  // The page from the step before is given up first, so that its number is not lost when
  // last_vispage changes.
  free_page(last_vispage);
  last_vispage = register_page(plainpage);
  frame_unload(&plainpage);
  bmp_screenshot(at("shot4"));
  // This Surface has its own 8-bit pixels and no Frame behind it, so the snapshot ends with a
  // message and no file.
  EXPECT_TRUE(log.contains("surface_export_bmp: SF_8bit not supported"));
  EXPECT_FALSE(fs::exists(dir / "shot4.bmp"));

  reset_vpages_for_tests();
  // The page numbers go back after the reset, so they end at their saved values whatever the reset
  // does to them.
  vpage = saved_vpage;
  last_vispage = saved_last;
}

}  // namespace
