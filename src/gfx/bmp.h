// Windows bitmap (BMP) files: the header check that decides which variants
// are accepted, the pixel readers, the palette, header writing, 24-bit export
// of a 32-bit Surface, import as a Surface, and page snapshots.
//
// Every file goes through the file layer (OPENFILE) in binary mode; every
// multi-byte field is little-endian. The Frame-level entry points (8-bit
// import, 4- and 8-bit export) are in gfx/frame_files.h.
//
// Accepted: 1 bit; 4 bits plain or RLE4; 8 bits plain or RLE8 (into 8-bit
// Frames); 24 bits; 32 bits plain or with 8-bit colour masks (into 32-bit
// Surfaces). Rows must be stored bottom-up.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"

// The 14 bytes at offset 0.
struct BMPFileHeader {
  uint16_t magic = 0;        // 0x4D42, "BM"
  uint32_t file_size = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t data_offset = 0;  // of the pixel data, from the start of the file
};

// The info header at offset 14, as read: a 12-byte core header is widened to
// this form (compression 0, no masks).
struct BMPInfoHeader {
  uint32_t header_size = 0;
  int32_t width = 0;
  int32_t height = 0;          // positive: rows stored bottom-up
  uint16_t planes = 0;
  int16_t bits = 0;            // bits per pixel
  uint32_t compression = 0;    // BMP_RGB, BMP_RLE8, BMP_RLE4, BMP_BITFIELDS
  uint32_t image_size = 0;
  int32_t xpels_per_meter = 0;
  int32_t ypels_per_meter = 0;
  int32_t colors_used = 0;     // at most 8 bits: 0 or less is read as 2^bits
  int32_t colors_important = 0;
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
  uint32_t alpha_mask = 0;
};

constexpr uint16_t BMP_MAGIC = 0x4D42;
constexpr uint32_t BMP_RGB = 0;
constexpr uint32_t BMP_RLE8 = 1;
constexpr uint32_t BMP_RLE4 = 2;
constexpr uint32_t BMP_BITFIELDS = 3;

// Results of the header check besides a file number.
constexpr int BMP_INVALID = -1;      // not a usable BMP
constexpr int BMP_UNSUPPORTED = -2;  // recognised, but a kind this system does not read

// The most pixels (width x height) a BMP may have. A header is checked before
// anything is allocated for it, so a damaged or hostile file cannot make the
// readers ask for gigabytes; 4096 x 4096 is far beyond any game's images.
constexpr int64_t BMP_MAX_PIXELS = int64_t{4096} * 4096;

// Opens filename and checks its headers. Returns the open file number,
// positioned at the palette (the caller closes it), or BMP_INVALID /
// BMP_UNSUPPORTED with the file closed and errmsg set.
int open_bmp_and_read_header(const std::string& filename, BMPFileHeader& header,
                             BMPInfoHeader& info, std::string& errmsg);

// Reads the palette of a BMP of at most 8 bits into pal[0..count-1] (blue,
// green and red of every entry cleared first). Returns the bits per pixel, or
// 0 when the headers could not be read.
int loadbmppal(const std::string& filename, RGBcolor* pal, int count = 256);
// The same from a file that open_bmp_and_read_header left at the palette.
void read_bmp_palette(int fnum, const BMPInfoHeader& info, RGBcolor* pal, int count);
// A new Frame of the pixel indices of a BMP of at most 8 bits read from the
// open file (seeking to its pixel data; the caller closes it), or null.
Frame* read_bmp_indexed_pixels(int fnum, const BMPFileHeader& header, const BMPInfoHeader& info);

// Pixel readers: from the file's current position into a Frame (or Surface)
// of the BMP's size. Rows the file does not hold come out as index 0 (or
// zero bytes); RLE readers expect a Frame cleared to 0.
void loadbmp1(int fnum, Frame* f);
void loadbmp4(int fnum, Frame* f);
void loadbmp8(int fnum, Frame* f);
void loadbmprle4(int fnum, Frame* f);
void loadbmprle8(int fnum, Frame* f);
void loadbmp24(int fnum, Surface* surf);
void loadbmp32(int fnum, Surface* surf, const BMPInfoHeader& info);

// Opens filename for writing and writes the 54 header bytes for an image of
// width x height at bits per pixel; returns the file number (the caller
// writes the palette and the rows, bottom row first, and closes it) or -1.
int write_bmp_header(const std::string& filename, int32_t width, int32_t height, int32_t bits);

// Writes a 32-bit Surface as a 24-bit BMP; true when written.
bool surface_export_bmp24(const std::string& filename, Surface* surf);
// A new 32-bit Surface holding the BMP, or null.
Surface* surface_import_bmp(const std::string& filename);
// Writes the page last shown (else the drawing page) to name + ".bmp".
void bmp_screenshot(const std::string& name);
