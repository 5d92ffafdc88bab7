/*
 * Turns sprite records in lump files into Frames, keeping loaded ones in the sprite cache.
 * frame_load looks in the cache first and falls back to frame_load_uncached, where load_from_lumps
 * picks a decoder by type: four-plane 320 x 200 pages for tile sets, and for other types an rgfx
 * document if there is one, else the older page or packed 4-bit lumps. Sprites from those older
 * lumps then get a SpriteSet. load_sprite_and_pal adds the matching palette on top, while
 * load_spritesheet_frames stands apart and cuts frames from an image file.
 */
#include "gfx/sprite_lumps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"
#include "gfx/animation.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/frame_links.h"
#include "gfx/image_import.h"
#include "gfx/palette.h"
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"

namespace {

constexpr int32_t kPageW = 320;
constexpr int32_t kPageH = 200;
// The decoder takes 80 bytes for each of 200 rows, 16000 per plane, so a page must hold at least
// four times that.
constexpr int32_t kPlaneBytes = MXS_PAGE_BYTES / 4;
// Category of the frame-time profiler that file loading is counted under.
constexpr int kLoadingCategory = 8;

// Links a new SpriteSet to the first Frame; a record the constructor
// refused to link is not kept.
void attach_spriteset(Frame* first) {
  SpriteSet* set = spriteset_new(first);
  if (set && first->sprset != set) spriteset_free(set);
}

// Old-format sprites share their type's global animations.
void inherit_global_animations(Frame* first, int32_t type) {
  if (!first->sprset) return;
  AnimationSet* own = first->sprset->get_animset();
  if (!own) return;
  // The reference held so far is given up before the pointer to it is overwritten.
  if (own->inherit) animationset_unref(own->inherit);
  own->inherit = global_animations_for_type(type);
}

Frame* load_from_lumps(int32_t type, int32_t record) {
  if (type == sprTypeTileset || type == sprTypeTilesetStrip) {
    Frame* page = frame_load_mxs(graphics_file("til"), record);
    if (type == sprTypeTileset || !page) return page;
    // Tile sets get no SpriteSet.
    Frame* strip = mxs_frame_to_tileset(page);
    // The page was only a step towards the strip; the caller receives and owns the strip alone.
    frame_unload(&page);
    return strip;
  }
  // A document wins over the old lumps, and its frames skip the SpriteSet and animation steps
  // below.
  if (Frame* fromdoc = rgfx_load_spriteset_from_file(type, record)) return fromdoc;
  if (type == sprTypeBackdrop) {
    Frame* page = frame_load_mxs(graphics_file("mxs"), record);
    if (page) attach_spriteset(page);
    return page;
  }
  const SpriteTypeInfo& info = sprite_type_info(type);
  Frame* frames = frame_load_4bit(graphics_file("pt" + std::to_string(type)), record, info.frames,
                                  info.width, info.height);
  // A missing lump gives a blank sprite.
  if (!frames) frames = frame_new(info.width, info.height, info.frames, true);
  if (!frames) return nullptr;
  initialise_backcompat_pt_frameids(frames, type);
  attach_spriteset(frames);
  // Has to follow attach_spriteset: while the first Frame has no SpriteSet this returns without
  // doing anything.
  inherit_global_animations(frames, type);
  return frames;
}

}  // namespace

// Bytes from one packed frame to the next. 3 x 5 is 15 pixels, 7.5 bytes, giving 8; 5 x 5 is 25
// pixels, 12.5 bytes, giving 12.
int64_t frame_4bit_bytes(int32_t w, int32_t h) {
  const int64_t pixels = int64_t(w) * h;
  int64_t half = pixels / 2;
  // An odd count ends in a half: round it to the even neighbour.
  if ((pixels & 1) && (half & 1)) ++half;
  return half;
}

Frame* frame_load(int32_t sprite_type, int32_t record) {
  // Keys pack the record into six decimal digits; anything outside that
  // would alias another type's key, so it is loaded without the cache.
  if (uint32_t(sprite_type) > uint32_t(sprTypeLast) || record < 0 ||
      record >= SPRITE_CACHE_MULTIPLIER) {
    return frame_load_uncached(sprite_type, record);
  }
  const int32_t key = sprite_cache_key(sprite_type, record);
  if (Frame* hit = sprite_cache_lookup(key)) return hit;
  Frame* loaded = frame_load_uncached(sprite_type, record);
  // A failed load is not entered in the cache, so the next request tries the file again.
  if (!loaded) return nullptr;
  return sprite_cache_insert(key, loaded);
}

Frame* frame_load_uncached(int32_t sprite_type, int32_t record) {
  // The unsigned cast lets one comparison reject negative types too: -1 becomes 4294967295.
  if (uint32_t(sprite_type) > uint32_t(sprTypeLast) || record < 0) {
    debug_at_level(errBug, "frame_load: invalid type=" + std::to_string(sprite_type) +
                               " and rec=" + std::to_string(record));
    return nullptr;
  }
  // Switched here, around the whole call, so that the previous category comes back whichever
  // return load_from_lumps takes.
  const int previous = frame_timer.switch_to(kLoadingCategory);
  Frame* result = load_from_lumps(sprite_type, record);
  frame_timer.switch_to(previous);
  return result;
}

Frame* frame_load_4bit(const std::string& filename, int32_t record, int32_t frames, int32_t w,
                       int32_t h) {
  int fh = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) {
    debugerror("frame_load_4bit: could not open " + filename);
    return nullptr;
  }
  // Cleared: a short file leaves colour 0, never stale memory.
  Frame* arr = frame_new(w, h, frames, true);
  if (!arr || record < 0) {
    file_close(fh);
    frame_unload(&arr);
    return nullptr;
  }
  const int64_t frame_bytes = frame_4bit_bytes(w, h);
  const int64_t record_bytes = frame_bytes * frames;
  // Each column takes ceil(h / 2) bytes; read at least that much per frame
  // so that odd sizes never decode past the buffer.
  const int64_t column_bytes = (int64_t(h) + 1) / 2;
  const int64_t decode_bytes = std::max(frame_bytes, column_bytes * w);
  // Frames start frame_bytes apart, but the last one needs room for its full decode. Two 3 x 5
  // frames have frame_bytes 8 and decode_bytes 9, so the buffer is 17 bytes; 16 are read and the
  // last stays 0.
  std::vector<uint8_t> data(size_t(frame_bytes * (frames - 1) + decode_bytes), 0);
  // File positions count from 1, so record 0 starts at byte 1.
  file_read(fh, record * record_bytes + 1, data.data(),
            std::min<int64_t>(record_bytes, int64_t(data.size())));
  for (int32_t f = 0; f < frames; ++f) {
    Frame& fr = arr[f];
    const uint8_t* src = data.data() + f * frame_bytes;
    // Pixels are stored column by column, two to a byte with the upper one in the high half: 0x5A
    // puts 5 at y and 10 at y + 1. With an odd height the low half of a column's last byte is
    // dropped.
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t y = 0; y < h; y += 2) {
        const uint8_t byte = *src++;
        fr.image[y * fr.pitch + x] = byte >> 4;
        if (y + 1 < h) fr.image[(y + 1) * fr.pitch + x] = byte & 15;
      }
    }
  }
  lazyclose(fh);
  return arr;
}

// Null only when the Frame cannot be made. A negative record, an unopenable file or a short one
// gives a blank page, so callers cannot tell these from an empty picture.
Frame* frame_load_mxs(const std::string& filename, int32_t record) {
  const auto started = std::chrono::steady_clock::now();
  Frame* page = frame_new(kPageW, kPageH, 1, true);
  if (!page) return nullptr;
  if (record < 0) {
    debug_at_level(errBug, "frame_load_mxs: attempted to read a negative record number " +
                               std::to_string(record));
    return page;
  }
  int fh = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) {
    debugerror("frame_load_mxs: Couldn't open " + filename);
    return page;
  }
  const int64_t length = file_length(fh);
  // The whole page must be present: record 2 needs a file of three pages. Widening to 64 bits
  // before adding 1 keeps the largest record from overflowing.
  if (length < (int64_t(record) + 1) * MXS_PAGE_BYTES) {
    debugerror("frame_load_mxs: wanted page " + std::to_string(record) + "; " + filename +
               " is only " + std::to_string(length) + " bytes");
    file_close(fh);
    return page;
  }
  std::vector<uint8_t> data(MXS_PAGE_BYTES, 0);
  file_read(fh, int64_t(record) * MXS_PAGE_BYTES + 1, data.data(), MXS_PAGE_BYTES);
  for (int32_t plane = 0; plane < 4; ++plane) {
    const uint8_t* src = data.data() + plane * kPlaneBytes;
    for (int32_t y = 0; y < kPageH; ++y) {
      uint8_t* row = page->image + y * page->pitch;
      // Each plane holds every fourth pixel of a row: plane 1 fills x = 1, 5, 9 and so on up to
      // 317.
      for (int32_t i = 0; i < kPageW / 4; ++i) row[4 * i + plane] = *src++;
    }
  }
  lazyclose(fh);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (ms > 100.0) {
    debugline("FRAME_LOAD_MXS(" + filename + ") took " + std::to_string(std::lround(ms)) + "ms");
  }
  return page;
}

void load_sprite_and_pal(GraphicPair& pair, int32_t sprite_type, int32_t record, int32_t pal) {
  // Released before the type is checked, so a rejected type does not leave the previous sprite and
  // palette in use.
  frame_unload(&pair.sprite);
  palette16_unload(&pair.pal);
  if (!valid_sprite_type(sprite_type) || sprite_type == sprTypeFrame) {
    debug("load_sprite_and_pal: bad spritetype " + std::to_string(sprite_type) + " (index " +
          std::to_string(record) + " pal " + std::to_string(pal) + ")");
    return;
  }
  pair.sprite = frame_load(sprite_type, record);
  if (sprite_type_info(sprite_type).paletted) {
    // -1 asks for the sprite's own default palette, which is why the sprite is loaded first. If
    // that load failed, -1 is passed on as it is.
    if (pal == -1 && pair.sprite) pal = pair.sprite->defpal;
    pair.pal = palette16_load(pal, sprite_type, record, true);
  } else if (pal != -1) {
    debug("load_sprite_and_pal: spritetype " + std::to_string(sprite_type) + " with pal " +
          std::to_string(pal));
  }
}

Frame* load_spritesheet_frames(const std::string& filename, XYPair size, int32_t count) {
  Frame* sheet = image_import_as_frame_8bit(filename, master_palette, false, -1);
  if (!sheet) return nullptr;
  Frame* frames = frame_new(size.x, size.y, count, true);
  // Frames lie side by side along the sheet's top edge. Drawing the sheet shifted left brings the
  // wanted part to x = 0: with a width of 32, frame 2 is drawn at -64 and shows columns 64 to 95.
  // Frames past the sheet's right edge stay blank.
  for (int32_t i = 0; frames && i < count; ++i)
    frame_draw(sheet, nullptr, -(i * size.x), 0, false, &frames[i]);
  frame_unload(&sheet);
  return frames;
}
