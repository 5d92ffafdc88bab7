// The BMP entry points of Frames: 8- and 4-bit export, 8-bit import.
#include "gfx/frame_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "storage/filelayer.h"

namespace {

// Streams Frames into palette-based BMP files and reads such files back. Both exporters take an
// open file from write_bmp_header, then append the palette and the rows, bottom row first, and
// close the file; that order is the file's layout, so it can't be changed. The importer opens the
// file, checks its depth, lets read_bmp_indexed_pixels build the Frame, and closes the file on
// each path after a successful open.
void write_palette_entry(std::vector<uint8_t>& out, const RGBcolor& c) {
  // BMP stores a palette entry as blue, green, red and a zero byte, so 256 entries take 1024
  // bytes.
  out.insert(out.end(), {c.b, c.g, c.r, 0});
}

}  // namespace

bool frame_export_bmp8(const std::string& filename, Frame* f, const RGBcolor* palette) {
  if (!f || !f->image) {
    debug_at_level(errError, "FRAME_EXPORT_BMP8:  NULL Frame.image");
    return false;
  }
  int fnum = write_bmp_header(filename, f->w, f->h, 8);
  if (fnum < 0) return false;
  std::vector<uint8_t> pal;
  pal.reserve(1024);
  for (int i = 0; i < 256; ++i) write_palette_entry(pal, palette[i]);
  file_write(fnum, 0, pal.data(), static_cast<int64_t>(pal.size()));
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8. The copy
  // below touches just the first w bytes, so the padding stays zero.
  std::vector<uint8_t> row((static_cast<size_t>(f->w) + 3) / 4 * 4, 0);
  for (int32_t y = f->h - 1; y >= 0; --y) {
    std::memcpy(row.data(), f->image + static_cast<size_t>(y) * f->pitch, f->w);
    file_write(fnum, 0, row.data(), static_cast<int64_t>(row.size()));
  }
  return file_close(fnum) == FILE_OK;
}

bool frame_export_bmp4(const std::string& filename, Frame* f, const RGBcolor* palette,
                       Palette16* pal16) {
  if (!f || !f->image) {
    debug_at_level(errError, "FRAME_EXPORT_BMP4:  NULL Frame.image");
    return false;
  }
  int fnum = write_bmp_header(filename, f->w, f->h, 4);
  if (fnum < 0) return false;
  std::vector<uint8_t> pal;
  pal.reserve(64);
  for (int i = 0; i < 16; ++i) write_palette_entry(pal, palette[pal16 ? pal16->col[i] : i]);
  file_write(fnum, 0, pal.data(), static_cast<int64_t>(pal.size()));
  const size_t row_bytes = (static_cast<size_t>(f->w) + 1) / 2;
  // Two pixels share a byte, rounded up, before the padding: a width of 9 needs 5 bytes, padded to
  // 8.
  std::vector<uint8_t> row((row_bytes + 3) / 4 * 4);
  for (int32_t y = f->h - 1; y >= 0; --y) {
    // Pixels are OR-ed into the row, so bits left from the previous row would mix with the new
    // ones.
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* in = f->image + static_cast<size_t>(y) * f->pitch;
    // Even x fills the high nibble, odd x the low one: pixels 3 and 10 become 0x3A.
    for (int32_t x = 0; x < f->w; ++x) {
      // The value is taken as it is: a pixel of 16 or more spills into the
      // neighbouring nibble, as the format leaves it.
      if (x & 1)
        row[x >> 1] |= in[x];
      else
        row[x >> 1] |= static_cast<uint8_t>(in[x] << 4);
    }
    file_write(fnum, 0, row.data(), static_cast<int64_t>(row.size()));
  }
  return file_close(fnum) == FILE_OK;
}

Frame* frame_import_bmp_raw(const std::string& filename) {
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, header, info, errmsg);
  if (fnum < 0) return nullptr;
  if (info.bits > 8) {
    file_close(fnum);
    debug_at_level(errShowBug, "frame_import_bmp_raw should not have been called!");
    return nullptr;
  }
  Frame* f = read_bmp_indexed_pixels(fnum, header, info);
  file_close(fnum);
  return f;
}
