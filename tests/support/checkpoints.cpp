/*
 * Turns BMP screenshots into plain pixel vectors and lists them. load_bmp uses the program's own
 * importer and keeps palette indexes, while load_rgb parses the bytes itself and yields colours,
 * which crop can cut. A failed read gives a picture of size zero.
 */
#include "support/checkpoints.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "gfx/frame_files.h"
#include "gfx/frame.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

Picture load_bmp(const std::string& path) {
  Picture p;
  Frame* f = frame_import_bmp_raw(path);
  if (!f) return p;
  p.w = f->w;
  p.h = f->h;
  for (int y = 0; y < f->h; ++y)
    for (int x = 0; x < f->w; ++x) p.px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
  frame_unload(&f);
  return p;
}

RgbPicture load_rgb(const std::string& path) {
  const std::string b = read_file(path);
  auto u32 = [&](size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
           uint32_t(uint8_t(b[o + 3])) << 24;
  };
  RgbPicture p;
  // 54 bytes are the 14-byte file header and a 40-byte info header, so the fixed offsets below
  // stay inside the data.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const size_t data = u32(10), header = u32(14);
  const int w = int(u32(18)), h = int(int32_t(u32(22))), bits = int(uint8_t(b[28]));
  if (w <= 0 || h <= 0 || (bits != 8 && bits != 24 && bits != 32)) return p;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15, stored as 16.
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) / 4 * 4;
  if (b.size() < data + stride * size_t(h)) return p;
  p.w = w;
  p.h = h;
  p.bits = bits;
  p.px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom first, so y 0 is the last one.
    const size_t row = data + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t o = row + size_t(x) * size_t(bits / 8);
      // The palette follows both headers: with a 40-byte info header, index 3 is at 14 + 40 + 12 =
      // 66.
      if (bits == 8) o = 14 + header + 4 * size_t(uint8_t(b[row + size_t(x)]));
      p.px[size_t(y) * size_t(w) + size_t(x)] = u32(o) & 0xFFFFFF;
    }
  }
  return p;
}

RgbPicture crop(const RgbPicture& pic, int x0, int y0, int w, int h) {
  RgbPicture out;
  out.w = w;
  out.h = h;
  out.bits = pic.bits;
  // load_rgb keeps only 24 bits, so the filler 0xFF000000 never equals a loaded colour.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      out.px.push_back(x >= 0 && y >= 0 && x < pic.w && y < pic.h ? pic.at(x, y) : 0xFF000000u);
  return out;
}

std::vector<std::string> checkpoints(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind("checkpoint", 0) == 0) names.push_back(e.path().string());
  // Directory order is unspecified; text order puts checkpoint10 before checkpoint2.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> checkpoints(const fixtures::TempDir& dir) { return checkpoints(dir.path()); }
