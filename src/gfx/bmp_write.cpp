// Writing BMP files: the header, 24- and 32-bit export of a 32-bit Surface,
// and the snapshot of a video page. Every BMP the program writes (frames,
// pages, screenshots) goes through write_bmp_header here.
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"   // vpage
#include "core/needs_backends.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "storage/filelayer.h"

namespace {

// Builds BMP fields low byte first in a byte vector and writes them as one block. write_bmp_header
// returns the number of a file that is still open, so its caller must write any colour table and
// the pixel rows, then close it. surface_export_bmp24 does this one row at a time, while
// bmp_screenshot hands a page's Frame and the display palette to frame_export_image.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

int write_bmp_header(const std::string& filename, int32_t width, int32_t height, int32_t bits) {
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits make 72 bits, and (72 + 31) / 32 *
  // 4 = 12 bytes.
  const int64_t row_bytes = (int64_t{width} * bits + 31) / 32 * 4;
  const int64_t image_size = row_bytes * height;
  const uint32_t colours = bits <= 8 ? 1u << bits : 0;
  // Colour table entries take 4 bytes each, so pixels start at 54 + 4 * 256 = 1078 for 8 bits and
  // at 54 for 24.
  const uint32_t data_offset = 54 + 4 * colours;

  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != FILE_OK) {
    debugerror("write_bmp_header: couldn't open " + filename);
    return -1;
  }
  std::vector<uint8_t> out;
  out.reserve(54);
  put16(out, BMP_MAGIC);
  put32(out, static_cast<uint32_t>(data_offset + image_size));
  put16(out, 0);
  put16(out, 0);
  put32(out, data_offset);

  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, static_cast<uint32_t>(bits));
  put32(out, BMP_RGB);
  put32(out, static_cast<uint32_t>(image_size));
  put32(out, 2834);   // 72 dots per inch
  put32(out, 2834);
  put32(out, colours);
  put32(out, colours);
  file_write(fnum, 0, out.data(), static_cast<int64_t>(out.size()));
  return fnum;
}

bool surface_export_bmp24(const std::string& filename, Surface* surf) {
  if (!surf) return false;
  if (surf->format != SURFACE_32BIT) {
    debug_at_level(errShowBug, "surface_export_bmp24 got 8bit Surface");
    return false;
  }
  int fnum = write_bmp_header(filename, surf->width, surf->height, 24);
  if (fnum < 0) return false;
  // Must equal row_bytes in the header; the padding stays zero because the loop fills just the
  // first 3 * width bytes.
  std::vector<uint8_t> row((static_cast<size_t>(surf->width) * 3 + 3) / 4 * 4, 0);
  // A positive height in the header means the bottom row is stored first.
  for (int32_t y = surf->height - 1; y >= 0; --y) {
    const RGBcolor* in = surf->colors32() + static_cast<size_t>(y) * surf->pitch;
    for (int32_t x = 0; x < surf->width; ++x) {
      row[3 * x] = in[x].b;
      row[3 * x + 1] = in[x].g;
      row[3 * x + 2] = in[x].r;
    }
    file_write(fnum, 0, row.data(), static_cast<int64_t>(row.size()));
  }
  return file_close(fnum) == FILE_OK;
}

void bmp_screenshot(const std::string& name) {
  // Falls back to vpage when the last shown page no longer exists.
  const int32_t page = vpage_exists(last_vispage) ? last_vispage : vpage;
  Frame* f = vpage_frame(page);
  if (!f) return;
  frame_export_image(f, name + ".bmp", display_palette.col);
}
