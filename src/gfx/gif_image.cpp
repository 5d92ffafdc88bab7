// One image of a GIF file: its graphic control block, descriptor and the
// indices coded with variable-length LZW in 255-byte sub-blocks.
#include <algorithm>
#include <vector>

#include "gfx/gif_internal.h"

namespace {

// Codes packed least significant bit first into bytes, the bytes into
// sub-blocks of at most 255, each behind its length.
class CodeWriter {
 public:
  explicit CodeWriter(std::FILE* f) : f_(f) {}
  void write(uint32_t code, int size) {
    for (int i = 0; i < size; ++i) {
      if (code & (1u << i)) byte_ |= uint8_t(1u << bits_);
      if (++bits_ == 8) flush_byte();
    }
  }
  // The partial byte, the last sub-block and the zero-length terminator.
  void finish() {
    if (bits_ > 0) flush_byte();
    flush_block();
    std::fputc(0, f_);
  }

 private:
  void flush_byte() {
    block_[count_++] = byte_;
    byte_ = 0;
    bits_ = 0;
    if (count_ == 255) flush_block();
  }
  void flush_block() {
    if (count_ == 0) return;
    std::fputc(count_, f_);
    std::fwrite(block_, 1, size_t(count_), f_);
    count_ = 0;
  }

  std::FILE* f_;
  uint8_t byte_ = 0;
  int bits_ = 0;
  uint8_t block_[255] = {};
  int count_ = 0;
};

void write_lzw(std::FILE* f, const RGBcolor* pixels, int64_t count, int bit_depth) {
  std::fputc(bit_depth, f);
  const uint32_t clear_code = 1u << bit_depth;
  const uint32_t end_code = clear_code + 1;
  int code_size = bit_depth + 1;
  uint32_t max_code = end_code;
  // (current code, next index) -> code; 0 = no entry (no entry is ever code
  // 0, which is a plain index).
  std::vector<uint16_t> table(size_t(4096) * 256, 0);
  CodeWriter out(f);
  out.write(clear_code, code_size);
  if (count > 0) {
    uint32_t current = pixels[0].a;
    for (int64_t i = 1; i < count; ++i) {
      const uint8_t index = pixels[i].a;
      uint16_t& entry = table[size_t(current) * 256 + index];
      if (entry) {
        current = entry;
        continue;
      }
      out.write(current, code_size);
      ++max_code;
      entry = uint16_t(max_code);
      if (max_code >= (1u << code_size)) ++code_size;
      if (max_code == 4095) {
        // The table is full: start afresh rather than code on with a
        // frozen table.
        out.write(clear_code, code_size);
        std::fill(table.begin(), table.end(), uint16_t(0));
        code_size = bit_depth + 1;
        max_code = end_code;
      }
      current = index;
    }
    out.write(current, code_size);
  }
  out.write(clear_code, code_size);
  out.write(end_code, bit_depth + 1);
  out.finish();
}

}  // namespace

void gif_put16(std::FILE* f, int32_t v) {
  std::fputc(v & 0xFF, f);
  std::fputc((v >> 8) & 0xFF, f);
}

void gif_write_color_table(std::FILE* f, const GifPalette& palette) {
  const int entries = 1 << palette.bit_depth;
  for (int i = 0; i < 3; ++i) std::fputc(0, f);
  for (int i = 1; i < entries; ++i) {
    std::fputc(palette.colors[i].r, f);
    std::fputc(palette.colors[i].g, f);
    std::fputc(palette.colors[i].b, f);
  }
}

void gif_write_image(std::FILE* f, const RGBcolor* pixels, int32_t left, int32_t top,
                     int32_t width, int32_t height, int32_t delay, const GifPalette& palette,
                     bool deltas, bool local_table) {
  // Graphic control: disposal "leave in place" (1) for deltas, else
  // "restore to background" (2); transparent index 0 always present.
  const uint8_t control[] = {0x21, 0xF9, 0x04, uint8_t(deltas ? 0x05 : 0x09)};
  std::fwrite(control, 1, sizeof control, f);
  // A 16-bit field: a longer pause is written as the longest delay, not
  // wrapped round to a short one.
  gif_put16(f, std::clamp(delay, 0, 0xFFFF));
  std::fputc(0, f);   // transparent index
  std::fputc(0, f);   // block terminator

  std::fputc(0x2C, f);
  gif_put16(f, left);
  gif_put16(f, top);
  gif_put16(f, width);
  gif_put16(f, height);
  if (local_table) {
    std::fputc(0x80 + palette.bit_depth - 1, f);
    gif_write_color_table(f, palette);
  } else {
    std::fputc(0, f);
  }
  write_lzw(f, pixels, int64_t(width) * height, palette.bit_depth);
}
