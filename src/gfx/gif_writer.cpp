// The GIF writer's file-level operations: the header, the two kinds of
// frames (with their delta against the previous frame), the size fix-ups
// and the trailer.
#include "gfx/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "gfx/gif_internal.h"
#include "gfx/palette.h"

namespace {

// The logical screen and image sizes are 16-bit fields.
bool storable_size(int32_t width, int32_t height) {
  return width >= 0 && height >= 0 && width <= 0xFFFF && height <= 0xFFFF;
}

bool same_rgb(const RGBcolor& a, const RGBcolor& b) {
  return a.b == b.b && a.g == b.g && a.r == b.r;
}

// A frame of another size starts afresh: nothing to delta against. When it
// is smaller, the last frame is disposed to the background after all (its
// control flags are rewritten), so that none of it shows around the new one.
void handle_frame_size(GifWriter& w, int32_t width, int32_t height) {
  if (width == w.last_w && height == w.last_h) return;
  if ((width < w.last_w || height < w.last_h) && w.last_frame_pos >= 0) {
    const long here = std::ftell(w.f);
    std::fseek(w.f, w.last_frame_pos + 3, SEEK_SET);
    std::fputc(0x09, w.f);
    std::fseek(w.f, here, SEEK_SET);
  }
  w.max_w = std::max(w.max_w, width);
  w.max_h = std::max(w.max_h, height);
  w.last_w = width;
  w.last_h = height;
  w.old_image.assign(size_t(width) * size_t(height), RGBcolor{});
  w.first_frame = true;
  w.size_changed = true;
}

// Whether a frame may be written at all, before anything changes.
bool frame_acceptable(const GifWriter& w, const void* pixels, int32_t width, int32_t height) {
  if (!w.f || !storable_size(width, height)) return false;
  return pixels || width == 0 || height == 0;
}

// The previous frame to delta against, if any; the frame after this one
// has a predecessor either way.
const RGBcolor* take_previous(GifWriter& w) {
  const bool has_prev = !w.first_frame && w.deltas;
  w.first_frame = false;
  return has_prev ? w.old_image.data() : nullptr;
}

bool same_table(const GifPalette& a, const GifPalette& b) {
  if (a.bit_depth != b.bit_depth) return false;
  return std::memcmp(a.colors, b.colors, sizeof(RGBcolor) * (size_t(1) << a.bit_depth)) == 0;
}

// Index 0 is transparent in delta frames, so an opaque pixel of index 0 is
// given the table entry nearest to entry 0's colour (the first of equals).
int substitute_for_index0(const GifPalette& pal) {
  const int entries = 1 << pal.bit_depth;
  int best = 1;
  int32_t best_d = nearcolor_distance(pal.colors[1], pal.colors[0]);
  for (int i = 2; i < entries; ++i) {
    const int32_t d = nearcolor_distance(pal.colors[i], pal.colors[0]);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

bool GifBegin(GifWriter& writer, std::FILE* file, int32_t width, int32_t height, bool loop,
              bool transparent, const GifPalette* global_palette) {
  if (!file) return false;
  const bool bad_palette =
      global_palette && (global_palette->bit_depth < 1 || global_palette->bit_depth > 8);
  if (!storable_size(width, height) || bad_palette) {
    std::fclose(file);
    return false;
  }
  writer = GifWriter{};
  writer.f = file;
  writer.first_frame = true;
  writer.deltas = !transparent;
  writer.last_frame_pos = -1;
  writer.old_image.assign(size_t(width) * size_t(height), RGBcolor{});
  writer.max_w = writer.last_w = width;
  writer.max_h = writer.last_h = height;

  std::fputs("GIF89a", file);
  gif_put16(file, width);
  gif_put16(file, height);
  if (!global_palette) {
    // A 2-entry black table: every frame brings its own.
    const uint8_t screen[] = {0xF0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::fwrite(screen, 1, sizeof screen, file);
  } else {
    std::fputc(0xF0 + global_palette->bit_depth - 1, file);
    std::fputc(0, file);
    std::fputc(0, file);
    gif_write_color_table(file, *global_palette);
    writer.global_palette = std::make_unique<GifPalette>(*global_palette);
  }
  if (loop) {
    static const uint8_t netscape[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                       'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    std::fwrite(netscape, 1, sizeof netscape, file);
  }
  return true;
}

bool GifWriteFrame(GifWriter& writer, const RGBcolor* pixels, int32_t width, int32_t height,
                   int32_t delay, int bit_depth, bool dither) {
  if (bit_depth < 1 || bit_depth > 8 || !frame_acceptable(writer, pixels, width, height))
    return false;
  handle_frame_size(writer, width, height);
  const RGBcolor* prev = take_previous(writer);

  // Only changed pixels count towards a delta frame's palette.
  const size_t total = size_t(width) * size_t(height);
  std::vector<RGBcolor> work;
  if (prev) {
    work.reserve(total);
    for (size_t i = 0; i < total; ++i)
      if (!same_rgb(pixels[i], prev[i])) work.push_back(pixels[i]);
  } else if (total) {
    work.assign(pixels, pixels + total);
  }
  auto tree = std::make_unique<NearColorTree>();
  gif_make_palette(*tree, work.data(), int32_t(work.size()), bit_depth);
  work = {};

  // prev is old_image itself: both mappings read a pixel's predecessor
  // before they overwrite it, and nothing else.
  RGBcolor* out = writer.old_image.data();
  if (dither)
    gif_dither_image(*tree, pixels, prev, out, width, height);
  else
    gif_threshold_image(*tree, pixels, prev, out, width, height);

  writer.last_frame_pos = std::ftell(writer.f);
  gif_write_image(writer.f, out, 0, 0, width, height, delay, tree->palette, writer.deltas, true);
  return true;
}

bool GifWriteFrame8(GifWriter& writer, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t delay, const GifPalette* palette) {
  if (!frame_acceptable(writer, pixels, width, height)) return false;
  const GifPalette* pal = palette ? palette : writer.global_palette.get();
  if (!pal || pal->bit_depth < 1 || pal->bit_depth > 8) return false;
  handle_frame_size(writer, width, height);
  const RGBcolor* prev = take_previous(writer);

  const bool local_table =
      palette && !(writer.global_palette && same_table(*writer.global_palette, *palette));
  const int entries = 1 << pal->bit_depth;
  const int index0 = writer.deltas ? substitute_for_index0(*pal) : 0;

  const size_t total = size_t(width) * size_t(height);
  RGBcolor* out = writer.old_image.data();
  for (size_t i = 0; i < total; ++i) {
    int index = pixels[i];
    // An index past the table would be read as a control code of the LZW
    // stream; it is written like index 0.
    if (index == 0 || index >= entries) index = index0;
    const RGBcolor& c = pal->colors[index];
    if (prev && same_rgb(c, prev[i]))
      out[i].a = 0;   // keeps the colour that shows through
    else
      out[i] = RGBcolor{c.b, c.g, c.r, uint8_t(index)};
  }

  writer.last_frame_pos = std::ftell(writer.f);
  gif_write_image(writer.f, out, 0, 0, width, height, delay, *pal, writer.deltas, local_table);
  return true;
}

bool GifEnd(GifWriter& writer) {
  if (!writer.f) return false;
  std::fputc(0x3B, writer.f);
  if (writer.size_changed) {
    std::fseek(writer.f, 6, SEEK_SET);
    gif_put16(writer.f, writer.max_w);
    gif_put16(writer.f, writer.max_h);
  }
  // Single writes go unchecked, but a file that could not be written whole
  // (a full disk) must not be reported as finished.
  bool written = std::ferror(writer.f) == 0;
  if (std::fclose(writer.f) != 0) written = false;
  writer.f = nullptr;
  writer.old_image = {};
  writer.global_palette.reset();
  return written;
}

void gif_palette_from_pal16(GifPalette& out, const RGBcolor* palette, const Palette16* pal16) {
  out = GifPalette{};
  if (!pal16) {
    out.bit_depth = 8;
    std::copy(palette, palette + 256, out.colors);
    return;
  }
  // At least one colour, so that the depth is at least 1 bit.
  const int n = std::clamp(pal16->numcolors, 1, 255);
  int bits = 0;
  while ((n >> bits) != 0) ++bits;
  out.bit_depth = bits;
  for (int i = 0; i < n; ++i) out.colors[i] = palette[pal16->col[i]];
  out.colors[n] = palette[pal16->col[0]];
}
