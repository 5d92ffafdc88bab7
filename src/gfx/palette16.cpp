// 16-colour palettes: records, reference counting, the cache by palette
// number, the palette lump, and recolouring.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"  // getdefaultpal
#include "gfx/colormatch.h"
#include "gfx/palette.h"
#include "storage/filelayer.h"

// Loads small palettes, which are lists of indices into draw_palette, and shares them through a
// cache indexed by palette number. The cache holds one reference to each of its records;
// palette16_reference and cache hits in palette16_load add one per holder, and palette16_unload
// takes one away. Unnumbered records are deleted with their last reference, while numbered ones
// stay until the cache is emptied. Updating a cached palette rewrites the record in place, so
// pointers already handed out stay good and show the new colours.
std::vector<Palette16*> palette16_cache;

namespace {

constexpr int32_t kFreedMark = -4321;
constexpr int kCurrentPalMagic = 4444;

void free_palette(Palette16* pal) {
  pal->refcount = kFreedMark;
  delete pal;
}

// offset counts from 0, while file_read is given positions from 1. The low byte comes first, so
// 0x5C 0x11 gives 92 + 17 * 256 = 4444.
int32_t read_int16_at(int fh, int64_t offset) {
  uint8_t b[2] = {0, 0};
  file_read(fh, offset + 1, b, 2);
  return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

// The 16 bytes of palette num; bytes past the end of the file read as 0.
void read_pal_record(int fh, int headersize, int num, Palette16& pal) {
  uint8_t bytes[16] = {};
  file_read(fh, int64_t(headersize) + 16 * int64_t(num) + 1, bytes, 16);
  pal.numcolors = 16;
  // col has room for more than 16 entries; clearing all of it leaves nothing old after the
  // record's own.
  std::memset(pal.col, 0, sizeof pal.col);
  std::memcpy(pal.col, bytes, 16);
}

}  // namespace

Palette16* palette16_new() { return new Palette16; }

Palette16* palette16_new_from_indices(std::span<const int32_t> indices) {
  if (indices.size() > 256) {
    debug_at_level(errShowBug, "PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!");
    return nullptr;
  }
  auto* pal = new Palette16;
  pal->numcolors = int32_t(indices.size());
  // Only the low byte is kept: 256 is stored as 0, -1 as 255.
  for (size_t i = 0; i < indices.size(); ++i) pal->col[i] = uint8_t(indices[i] & 0xFF);
  return pal;
}

bool read_pal_header(int fh, int& numpals, int& headersize) {
  if (read_int16_at(fh, 0) == kCurrentPalMagic) {
    headersize = 16;
    const int32_t last = read_int16_at(fh, 2);
    // The header stores the last palette's number, not a count: 99 means 100 palettes and a file
    // of 16 * 100 + 16 = 1616 bytes. A different length is only logged, and this count still
    // stands.
    numpals = last + 1;
    const int64_t length = file_length(fh);
    if (length != 16 * int64_t(numpals) + 16) {
      debug("Mismatched .pal header (last=" + std::to_string(last) + ") and size " +
            std::to_string(length));
    }
  } else {
    headersize = 7;
    numpals = 100;
  }
  return true;
}

// The new record is unknown to the cache, so the caller owns it. Null means a negative num, a file
// that did not open, or a num at or past the header's count.
Palette16* palette16_load_pal_uncached(const std::string& filename, int num) {
  if (num < 0) {
    debug_at_level(errShowBug, "PALETTE16_LOAD_PAL_UNCACHED: negative pal num");
    return nullptr;
  }
  int fh = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return nullptr;
  int numpals = 0, headersize = 0;
  read_pal_header(fh, numpals, headersize);
  Palette16* pal = nullptr;
  if (num < numpals) {
    pal = new Palette16;
    read_pal_record(fh, headersize, num, *pal);
  }
  lazyclose(fh);
  return pal;
}

// A negative num asks for the default palette, except that autotype -2 gives null. Without a
// default, or when the cache lacks the number, the result is a new record that is not added to the
// cache.
Palette16* palette16_load(int num, int autotype, int spriteid, bool expect_exists) {
  if (num < 0) {
    if (autotype == -2) return nullptr;
    num = getdefaultpal(autotype, spriteid);
    if (num < 0) return palette16_new();
  }
  if (size_t(num) < palette16_cache.size() && palette16_cache[num]) {
    Palette16* pal = palette16_cache[num];
    pal->refcount += 1;
    return pal;
  }
  if (expect_exists) debug("failed to load palette " + std::to_string(num));
  return palette16_new();
}

Palette16* palette16_reference(Palette16* pal) {
  if (!pal) return nullptr;
  if (pal->refcount <= 0) {
    debug_at_level(errShowBug, "PALETTE16_REFERENCE: Bad refc " + std::to_string(pal->refcount));
    return nullptr;
  }
  pal->refcount += 1;
  return pal;
}

// Clears the caller's pointer before touching the count, so a second call on the same variable
// does nothing.
void palette16_unload(Palette16** var) {
  if (!var || !*var) return;
  Palette16* pal = *var;
  *var = nullptr;
  if (pal->refcount > 0) {
    pal->refcount -= 1;
    if (pal->refcount > 0) return;
  } else if (pal->refcount < 0) {
    // Already released: report, and never release it again.
    showbug("Too many frees of " + palette16_describe(pal));
    return;
  }
  if (pal->palnum < 0) {
    free_palette(pal);
  } else {
    // The cache's own reference went: keep the record for the cache.
    showbug("Too many frees of " + palette16_describe(pal));
  }
}

std::string palette16_describe(const Palette16* pal) {
  if (!pal) return "'(null)'";
  std::string text = "<Palette16 num=" + std::to_string(pal->palnum) +
                     " numcolors=" + std::to_string(pal->numcolors) +
                     " refc=" + std::to_string(pal->refcount) + " ";
  const int n = std::clamp(pal->numcolors, 0, 256);
  for (int i = 0; i < n; ++i) {
    if (i) text += ",";
    text += std::to_string(pal->col[i]);
  }
  return text + ">";
}

void palette16_empty_cache() {
  for (Palette16*& pal : palette16_cache) {
    if (!pal) continue;
    // A count of 1 means that only the cache still holds the record.
    if (pal->refcount == 1) {
      free_palette(pal);
    } else {
      // Someone else still holds it (or the count is broken): let it go
      // without freeing, so that holders keep a valid record.
      debug_at_level(errBug, "Palette16 leak/bad refc: " + palette16_describe(pal));
    }
    pal = nullptr;
  }
  palette16_cache.clear();
}

void palette16_fill_cache() {
  const std::string filename = graphics_file("pal");
  if (filename.empty()) return;
  int fh = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return;
  int numpals = 0, headersize = 0;
  read_pal_header(fh, numpals, headersize);
  if (numpals >= 1) {
    if (palette16_cache.size() < size_t(numpals)) palette16_cache.resize(size_t(numpals), nullptr);
    // Taken slots are skipped, so shared records keep their contents. The cache may be longer than
    // the file's count; slots past the end of the file get 16 zeros.
    for (size_t i = 0; i < palette16_cache.size(); ++i) {
      if (palette16_cache[i]) continue;
      auto* pal = new Palette16;
      read_pal_record(fh, headersize, int(i), *pal);
      pal->palnum = int32_t(i);
      palette16_cache[i] = pal;
    }
  }
  lazyclose(fh);
}

void palette16_reload_cache() {
  const double start = debug_clock_seconds();
  // Emptying has to come first, because filling skips slots that are taken.
  palette16_empty_cache();
  palette16_fill_cache();
  const double took = debug_clock_seconds() - start;
  if (took > 0.1) {
    debugline("PALETTE16_RELOAD_CACHE() took " + std::to_string(int64_t(took * 1000)) + "ms");
  }
}

void palette16_update_cache(int num) {
  if (num < 0) return;
  if (size_t(num) >= palette16_cache.size() || !palette16_cache[num]) {
    palette16_fill_cache();
    return;
  }
  Palette16* fresh = palette16_load_pal_uncached(graphics_file("pal"), num);
  if (!fresh) return;
  Palette16* cached = palette16_cache[num];
  // The copy overwrites the whole record, so the holders' count is saved here and put back after
  // it.
  const int32_t refcount = cached->refcount;
  *cached = *fresh;
  cached->refcount = refcount;
  cached->palnum = num;
  free_palette(fresh);
}

// Works in place, so holders of a shared record all see the change. Each result is replaced by the
// index of a near draw_palette colour, so repeated calls add up rounding.
void palette16_mix_color(Palette16* pal, int32_t color, double amount, int mode, double scale) {
  if (!pal) return;
  const int target[3] = {(color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
  const int n = std::clamp(pal->numcolors, 0, 256);
  for (int i = 0; i < n; ++i) {
    const RGBcolor& c = draw_palette[pal->col[i]];
    const int v[3] = {c.r, c.g, c.b};
    int out[3] = {0, 0, 0};
    for (int ch = 0; ch < 3; ++ch) {
      double x = 0;
      if (mode == 0) {
        // scale acts on the old colour only: 100 mixed toward 200 with scale 1 and amount 0.25
        // gives 75 + 50 = 125.
        x = v[ch] * scale * (1 - amount) + target[ch] * amount;
      } else if (mode == 1) {
        // Multiplies instead: 100 with target 200, scale 1 and amount 0.5 gives 100 * 227.5 / 255,
        // rounded to 89. Any other mode leaves x at 0, which is black.
        x = v[ch] * scale * (target[ch] * amount + 255 * (1 - amount)) / 255;
      }
      out[ch] = int(std::clamp(std::nearbyint(x), 0.0, 255.0));
    }
    pal->col[i] = uint8_t(nearcolor_query_draw_palette((out[0] << 16) | (out[1] << 8) | out[2]));
  }
}
