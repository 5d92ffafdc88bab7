// Pieces shared by the primitive files (not for use outside them).
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"

// Writes single pixels into a Frame's own 8-bit buffer, its 8-bit Surface or
// its 32-bit Surface, checking the Frame's bounds (not the clip rectangle).
class PixelWriter {
 public:
  // ok() is false for a Frame without any pixels.
  explicit PixelWriter(Frame* fr);
  bool ok() const { return p8_ || p32_; }
  bool is32() const { return p32_ != nullptr; }
  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  // What a colour index becomes in this Frame: the index, or its draw-palette
  // colour on a 32-bit Surface.
  uint32_t convert(int32_t colour) const;
  void put(int64_t x, int64_t y, uint32_t value) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const int64_t at = y * pitch_ + x;
    if (p8_)
      p8_[at] = static_cast<uint8_t>(value);
    else
      p32_[at] = value;
  }
  // Caller has checked the bounds.
  void put_unchecked(int32_t x, int32_t y, uint32_t value) const {
    const int64_t at = int64_t(y) * pitch_ + x;
    if (p8_)
      p8_[at] = static_cast<uint8_t>(value);
    else
      p32_[at] = value;
  }

 private:
  uint8_t* p8_ = nullptr;
  uint32_t* p32_ = nullptr;
  int32_t pitch_ = 0;
  int32_t w_ = 0;
  int32_t h_ = 0;
};

// The packed 0xRRGGBB of a colour.
inline int32_t rgb_packed(const RGBcolor& c) { return (c.r << 16) | (c.g << 8) | c.b; }
