// Reading BMP files: the header check, the palette and the pixel readers.
//
// Every read goes into a zero-filled buffer, so a file that ends early gives
// index 0 (or zero bytes) for what it lacks, never leftover memory. Sizes
// are checked against BMP_MAX_PIXELS before anyone allocates for them, and
// the RLE readers never write outside the Frame however their deltas move.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gfx/bmp.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/surface.h"
#include "storage/filelayer.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Reads n bytes from the current position into buf, zero-filling whatever
// the file does not have.
void read_zero_filled(int fnum, uint8_t* buf, size_t n) {
  std::memset(buf, 0, n);
  if (n) file_read(fnum, 0, buf, static_cast<int64_t>(n));
}

std::string hex_upper(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// A mask of the form 0xFF << shift (0 <= shift <= 24): its shift, else -1.
int byte_mask_shift(uint32_t mask) {
  for (int shift = 0; shift <= 24; ++shift)
    if ((mask >> shift) == 0xFF && (uint32_t{0xFF} << shift) == mask) return shift;
  return -1;
}

// Bytes per stored row (with the padding to 4 bytes) of width pixels.
size_t padded_row_bytes(int32_t width, int bits) {
  int64_t bytes = (int64_t{width} * bits + 7) / 8;
  return static_cast<size_t>((bytes + 3) / 4 * 4);
}

// The bytes of RLE data from the file's current position, read ahead in
// blocks; next() is false at the end of the file.
class RleBytes {
 public:
  explicit RleBytes(int fnum) : fnum_(fnum) {}
  bool next(uint8_t& byte) {
    if (pos_ == len_) {
      if (at_end_) return false;
      len_ = static_cast<size_t>(file_read(fnum_, 0, buf_, sizeof buf_));
      pos_ = 0;
      if (len_ < sizeof buf_) at_end_ = true;
      if (len_ == 0) return false;
    }
    byte = buf_[pos_++];
    return true;
  }

 private:
  int fnum_;
  uint8_t buf_[4096];
  size_t len_ = 0;
  size_t pos_ = 0;
  bool at_end_ = false;
};

// The position of the RLE decoder. Positions are 64-bit so that a long file
// of runs and deltas cannot overflow them; pixels outside the Frame are
// dropped.
struct RlePen {
  Frame* f;
  int64_t x = 0;
  int64_t y;
  explicit RlePen(Frame* frame) : f(frame), y(frame->h - 1) {}
  void put(uint8_t v) {
    if (x >= 0 && y >= 0 && x < f->w && y < f->h) f->image[y * f->pitch + x] = v;
    ++x;
  }
};

// RLE8 when four_bit is false, RLE4 when it is true.
void load_rle(int fnum, Frame* f, bool four_bit) {
  if (!f || !f->image) return;
  RleBytes in(fnum);
  RlePen pen(f);
  uint8_t n = 0, v = 0;
  while (in.next(n)) {
    if (n > 0) {
      if (!in.next(v)) return;
      for (int i = 0; i < n; ++i) pen.put(four_bit ? ((i & 1) ? (v & 15) : (v >> 4)) : v);
      continue;
    }
    uint8_t k;
    if (!in.next(k)) return;
    if (k == 0) {
      pen.x = 0;
      pen.y -= 1;
    } else if (k == 1) {
      return;
    } else if (k == 2) {
      uint8_t dx, dy;
      if (!in.next(dx) || !in.next(dy)) return;
      pen.x += dx;
      pen.y -= dy;
    } else if (!four_bit) {
      for (int i = 0; i < k; ++i) {
        if (!in.next(v)) return;
        pen.put(v);
      }
      if (k & 1) in.next(v);
    } else {
      for (int i = 0; i < k; ++i) {
        if (!(i & 1) && !in.next(v)) return;
        pen.put((i & 1) ? (v & 15) : (v >> 4));
      }
      // Absolute runs end on a 16-bit boundary.
      if (k % 4 == 1 || k % 4 == 2) in.next(v);
    }
  }
}

// The uncompressed 8-bit Frame readers: bits is 1, 4 or 8.
void load_indexed(int fnum, Frame* f, int bits) {
  if (!f || !f->image) return;
  std::vector<uint8_t> row(padded_row_bytes(f->w, bits));
  for (int32_t y = f->h - 1; y >= 0; --y) {
    read_zero_filled(fnum, row.data(), row.size());
    uint8_t* out = f->image + static_cast<size_t>(y) * f->pitch;
    for (int32_t x = 0; x < f->w; ++x) {
      switch (bits) {
        case 1:
          out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          out[x] = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
          break;
        default:
          out[x] = row[x];
          break;
      }
    }
  }
}

}  // namespace

int open_bmp_and_read_header(const std::string& filename, BMPFileHeader& header,
                             BMPInfoHeader& info, std::string& errmsg) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) {
    debug("open_bmp_and_read_header: couldn't open " + filename);
    errmsg = "Couldn't open file";
    return BMP_INVALID;
  }
  auto fail = [&](int result, const std::string& text) {
    file_close(fnum);
    errmsg = text;
    debugline(filename + ": " + text);
    return result;
  };

  uint8_t fh[14];
  read_zero_filled(fnum, fh, sizeof fh);
  header = BMPFileHeader{};
  header.magic = le16(fh);
  header.file_size = le32(fh + 2);
  header.reserved1 = le16(fh + 6);
  header.reserved2 = le16(fh + 8);
  header.data_offset = le32(fh + 10);
  if (header.magic != BMP_MAGIC) return fail(BMP_INVALID, "Is not a BMP file");

  uint8_t ih[56];
  read_zero_filled(fnum, ih, 4);
  uint32_t size = le32(ih);
  file_seek(fnum, 15);
  info = BMPInfoHeader{};
  if (size == 12) {
    read_zero_filled(fnum, ih, 12);
    info.header_size = 12;
    info.width = static_cast<int16_t>(le16(ih + 4));
    info.height = static_cast<int16_t>(le16(ih + 6));
    info.planes = le16(ih + 8);
    info.bits = static_cast<int16_t>(le16(ih + 10));
    info.compression = BMP_RGB;
  } else if (size >= 40) {
    read_zero_filled(fnum, ih, sizeof ih);
    info.header_size = size;
    info.width = static_cast<int32_t>(le32(ih + 4));
    info.height = static_cast<int32_t>(le32(ih + 8));
    info.planes = le16(ih + 12);
    info.bits = static_cast<int16_t>(le16(ih + 14));
    info.compression = le32(ih + 16);
    info.image_size = le32(ih + 20);
    info.xpels_per_meter = static_cast<int32_t>(le32(ih + 24));
    info.ypels_per_meter = static_cast<int32_t>(le32(ih + 28));
    info.colors_used = static_cast<int32_t>(le32(ih + 32));
    info.colors_important = static_cast<int32_t>(le32(ih + 36));
    // The three masks that may follow a plain 40-byte header are not used.
    if (size == 52 || size >= 56) {
      info.red_mask = le32(ih + 40);
      info.green_mask = le32(ih + 44);
      info.blue_mask = le32(ih + 48);
    }
    if (size >= 56) info.alpha_mask = le32(ih + 52);
  } else {
    return fail(BMP_UNSUPPORTED, "Unsupported DIB header size " + std::to_string(size));
  }

  if (info.bits <= 8 && info.colors_used <= 0)
    info.colors_used = info.bits >= 0 ? 1 << info.bits : 0;

  const int bits = info.bits;
  const std::string bits_text = std::to_string(bits);
  const std::string comp_text = std::to_string(info.compression);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return fail(bits == 2 || bits == 16 ? BMP_UNSUPPORTED : BMP_INVALID,
                "Unsupported bitdepth " + bits_text);
  if ((info.compression == BMP_RLE8 && bits != 8) || (info.compression == BMP_RLE4 && bits != 4))
    return fail(BMP_INVALID,
                "Invalid compression scheme " + comp_text + " in " + bits_text + "bpp BMP");
  if (bits == 32 && info.compression == BMP_BITFIELDS) {
    if (byte_mask_shift(info.red_mask) < 0 || byte_mask_shift(info.green_mask) < 0 ||
        byte_mask_shift(info.blue_mask) < 0 ||
        (info.alpha_mask != 0 && byte_mask_shift(info.alpha_mask) < 0))
      return fail(BMP_UNSUPPORTED, "Unsupported BMP RGBA bitmasks " + hex_upper(info.red_mask) +
                                       " " + hex_upper(info.green_mask) + " " +
                                       hex_upper(info.blue_mask) + " " +
                                       hex_upper(info.alpha_mask));
  } else if (info.compression != BMP_RGB && info.compression != BMP_RLE8 &&
             info.compression != BMP_RLE4) {
    return fail(BMP_UNSUPPORTED,
                "Unsupported compression scheme " + comp_text + " in " + bits_text + "-bit BMP");
  }
  if (info.height < 0) return fail(BMP_UNSUPPORTED, "Unsupported non-flipped image");
  // Checked before anything is allocated for the image: a damaged header
  // must not make the readers ask for gigabytes or loop over nothing.
  const std::string size_text = std::to_string(info.width) + "*" + std::to_string(info.height);
  if (info.width < 1 || info.height < 1)
    return fail(BMP_INVALID, "Invalid image size " + size_text);
  if (int64_t{info.width} * info.height > BMP_MAX_PIXELS)
    return fail(BMP_UNSUPPORTED, "Unsupported image size " + size_text);

  file_seek(fnum, 15 + int64_t{info.header_size});
  return fnum;
}

void read_bmp_palette(int fnum, const BMPInfoHeader& info, RGBcolor* pal, int count) {
  for (int i = 0; i < count; ++i) pal[i].b = pal[i].g = pal[i].r = 0;
  if (info.bits <= 8) {
    const int entries = 1 << info.bits;
    const int entry_bytes = info.header_size == 12 ? 3 : 4;
    std::vector<uint8_t> raw(static_cast<size_t>(entries) * entry_bytes);
    read_zero_filled(fnum, raw.data(), raw.size());
    for (int i = 0; i < entries && i < count; ++i) {
      const uint8_t* e = &raw[static_cast<size_t>(i) * entry_bytes];
      pal[i].b = e[0];
      pal[i].g = e[1];
      pal[i].r = e[2];
      pal[i].a = 255;
    }
  } else {
    debug_at_level(errBug, "loadbmppal shouldn't have been called!");
  }
}

int loadbmppal(const std::string& filename, RGBcolor* pal, int count) {
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, header, info, errmsg);
  if (fnum < 0) return 0;
  read_bmp_palette(fnum, info, pal, count);
  file_close(fnum);
  return info.bits;
}

Frame* read_bmp_indexed_pixels(int fnum, const BMPFileHeader& header, const BMPInfoHeader& info) {
  Frame* f = frame_new(info.width, info.height, 1, true);
  if (!f) return nullptr;
  file_seek(fnum, int64_t{header.data_offset} + 1);
  if (info.bits == 1) {
    loadbmp1(fnum, f);
  } else if (info.bits == 4) {
    if (info.compression == BMP_RGB)
      loadbmp4(fnum, f);
    else if (info.compression == BMP_RLE4)
      loadbmprle4(fnum, f);   // the Frame was made cleared to 0
    else
      debug("frame_import_bmp_raw should not have been called, bad 4-bit compression");
  } else {
    if (info.compression == BMP_RGB)
      loadbmp8(fnum, f);
    else if (info.compression == BMP_RLE8)
      loadbmprle8(fnum, f);
    else
      debug("frame_import_bmp_raw should not have been called, bad 8-bit compression");
  }
  return f;
}

void loadbmp1(int fnum, Frame* f) { load_indexed(fnum, f, 1); }
void loadbmp4(int fnum, Frame* f) { load_indexed(fnum, f, 4); }
void loadbmp8(int fnum, Frame* f) { load_indexed(fnum, f, 8); }
void loadbmprle4(int fnum, Frame* f) { load_rle(fnum, f, true); }
void loadbmprle8(int fnum, Frame* f) { load_rle(fnum, f, false); }

void loadbmp24(int fnum, Surface* surf) {
  if (!surf || surf->format != SURFACE_32BIT || !surf->pixels) return;
  std::vector<uint8_t> row(padded_row_bytes(surf->width, 24));
  for (int32_t y = surf->height - 1; y >= 0; --y) {
    read_zero_filled(fnum, row.data(), row.size());
    RGBcolor* out = surf->colors32() + static_cast<size_t>(y) * surf->pitch;
    for (int32_t x = 0; x < surf->width; ++x) {
      out[x].b = row[3 * x];
      out[x].g = row[3 * x + 1];
      out[x].r = row[3 * x + 2];
      out[x].a = 255;
    }
  }
}

void loadbmp32(int fnum, Surface* surf, const BMPInfoHeader& info) {
  if (!surf || surf->format != SURFACE_32BIT || !surf->pixels) return;
  const bool masked = info.compression == BMP_BITFIELDS;
  // The header check has refused masks of any other form; a mask that slips
  // through here reads as channel 0 rather than as garbage.
  const int rs = byte_mask_shift(info.red_mask), gs = byte_mask_shift(info.green_mask),
            bs = byte_mask_shift(info.blue_mask), as = byte_mask_shift(info.alpha_mask);
  auto channel = [](uint32_t word, int shift) -> uint8_t {
    return shift < 0 ? 0 : static_cast<uint8_t>(word >> shift);
  };
  std::vector<uint8_t> row(static_cast<size_t>(surf->width) * 4);
  for (int32_t y = surf->height - 1; y >= 0; --y) {
    read_zero_filled(fnum, row.data(), row.size());
    RGBcolor* out = surf->colors32() + static_cast<size_t>(y) * surf->pitch;
    for (int32_t x = 0; x < surf->width; ++x) {
      const uint8_t* p = &row[4 * static_cast<size_t>(x)];
      if (masked) {
        uint32_t word = le32(p);
        out[x].b = channel(word, bs);
        out[x].g = channel(word, gs);
        out[x].r = channel(word, rs);
        out[x].a = info.alpha_mask ? channel(word, as) : 255;
      } else {
        out[x] = RGBcolor{p[0], p[1], p[2], p[3]};
      }
    }
  }
}

Surface* surface_import_bmp(const std::string& filename) {
  BMPFileHeader header;
  BMPInfoHeader info;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, header, info, errmsg);
  if (fnum < 0) return nullptr;
  Surface* surf = nullptr;
  if (info.bits < 24) {
    // Palette and pixels from the one open file: the header check has
    // left it at the palette.
    RGBcolor pal[256] = {};
    read_bmp_palette(fnum, info, pal, 256);
    Frame* f = read_bmp_indexed_pixels(fnum, header, info);
    if (f) {
      surf = frame_to_new_surface32(f, pal, nullptr);
      frame_unload(&f);
    }
  } else if (gfx_surfaceCreate(info.width, info.height, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS,
                               &surf) == 0) {
    file_seek(fnum, int64_t{header.data_offset} + 1);
    if (info.bits == 24)
      loadbmp24(fnum, surf);
    else
      loadbmp32(fnum, surf, info);
  } else {
    surf = nullptr;
  }
  file_close(fnum);
  return surf;
}
