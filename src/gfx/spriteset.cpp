// The sprite type table, SpriteSet records, and the two conversions that the
// loader of old sprite lumps needs (frame ids, tileset page to tile strip).
#include "gfx/spriteset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/frame_links.h"
#include "gfx/frame_util.h"

namespace {

// Indexed by sprite type + 1.
constexpr SpriteTypeInfo sprite_types[] = {
    {"Frame or Asset", 16, 16, 1, -1, -1, 0},
    {"Hero", 32, 40, 8, -1, 26, 0},
    {"Small Enemy", 34, 34, 1, -1, 27, 0},
    {"Medium Enemy", 50, 50, 1, -1, 28, 0},
    {"Large Enemy", 80, 80, 1, -1, 29, 0},
    {"Walkabout", 20, 20, 8, -1, 30, 0},
    {"Weapon", 24, 24, 2, -1, 31, 0},
    {"Attack", 50, 50, 3, -1, 32, 0},
    {"Box Border", 16, 16, 16, -1, 83, 0},
    {"Portrait", 50, 50, 1, -1, 84, 0},
    {"Backdrop", 320, 200, 1, 0, 100, -1},
    {"Enemy", 50, 50, 1, -1, 220, 0},
    {"Tileset", 320, 200, 1, 0, 33, 0},
    {"Tileset (tilestrip)", 20, 3200, 1, 0, 33, 0},
};
// Ties the table to the enum: types -1..12 need 14 rows, and a type added without its row does not
// compile.
static_assert(sizeof sprite_types / sizeof sprite_types[0] == sprTypeLast - sprTypeFirst + 1);

// Frame ids of frames 0..7 of old ".pt" heroes and walkabouts.
constexpr int32_t hero_pt_frameids[8] = {0, 1, 100, 101, 200, 300, 400, 500};
// Walkabout frames pair up in four groups, so frame 5 gets id 201; hero frames pair only up to id
// 101, and frame 5 gets 300.
constexpr int32_t walkabout_pt_frameids[8] = {0, 1, 100, 101, 200, 201, 300, 301};

// Digits only, without the 0x prefix, which the caller writes.
std::string hex_upper(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

}  // namespace

bool valid_sprite_type(int32_t sprite_type) {
  return sprite_type >= sprTypeFirst && sprite_type <= sprTypeLast;
}

const SpriteTypeInfo& sprite_type_info(int32_t sprite_type) {
  if (!valid_sprite_type(sprite_type)) {
    debug_at_level(errShowBug, "sprite_type_info: bad sprite type " + std::to_string(sprite_type));
    return sprite_types[0];
  }
  // Type -1 sits in row 0, so type 4 reads row 5, the walkabout.
  return sprite_types[sprite_type + 1];
}

// The result is a highest record, not a count. With 5 stored in gen, an offset of -1 gives 4 and
// an offset of 0 gives 5. An index outside gen gives -1, which makes a loop from record 0 run zero
// times.
int32_t sprite_type_max_record(const SpriteTypeInfo& info) {
  if (info.count_index < 0 || info.count_index >= static_cast<int32_t>(gen.size())) return -1;
  return gen[info.count_index] + info.count_offset;
}

// ---- SpriteSet ------------------------------------------------------------------------

SpriteSet* spriteset_new(Frame* first) {
  SpriteSet* set = new SpriteSet;
  if (!first) return set;
  if (first->flags & FRAME_ARRAYELEM) {
    debug_at_level(errShowBug, "SPRITESET.constructor: need first Frame in array");
  } else if (first->sprset) {
    debug_at_level(errShowBug, "SPRITESET.constructor: Overwriting Frame->sprset ptr");
  } else {
    // The two pointers are set together; a refused frame leaves set->frames null.
    set->frames = first;
    first->sprset = set;
  }
  return set;
}

SpriteSet* spriteset_for_frame(Frame* first) {
  if (!first) return nullptr;
  if (first->sprset) return first->sprset;
  SpriteSet* set = spriteset_new(first);
  // spriteset_new returns a record even when it refuses the frame, so only the link shows whether
  // it succeeded.
  if (first->sprset != set) {
    // Not linkable (an array element): nobody would ever free it.
    delete set;
    return nullptr;
  }
  return set;
}

// The returned pointer is borrowed: the reference stays with the set and is dropped in
// spriteset_free.
AnimationSet* SpriteSet::get_animset() {
  if (!animset) animset = animationset_new();
  return animset;
}

void spriteset_free(SpriteSet* set) {
  if (!set) return;
  animationset_unref(set->animset);
  // The frame's link is cleared only if it still points at this set, so freeing a set never
  // detaches another one. The frames themselves are not freed.
  if (set->frames && set->frames->sprset == set) set->frames->sprset = nullptr;
  delete set;
}

std::string spriteset_describe(SpriteSet* set) {
  if (!set) return "";
  const int32_t nframes = set->frames ? set->frames->arraylen : 0;
  // Reads the field rather than calling get_animset, so describing a set does not create
  // animations.
  const int32_t nanims = set->animset ? set->animset->num_animations() : 0;
  return "spriteset:<" + std::to_string(nframes) + " frames: 0x" + hex_upper(set->frames) +
         ", " + std::to_string(nanims) + " animations>";
}

// ---- Old-format conversions -------------------------------------------------------------

void initialise_backcompat_pt_frameids(Frame* frames, int32_t sprite_type) {
  // The length check also keeps the loop below inside the 8-entry id tables, since heroes and
  // walkabouts both have 8 frames.
  if (!frames || frames->arraylen != sprite_type_info(sprite_type).frames) {
    debug_at_level(errShowBug, "INITIALISE_BACKCOMPAT_PT_FRAMEIDS: shouldn't have been called");
    return;
  }
  const int32_t* ids = nullptr;
  if (sprite_type == sprTypeHero) ids = hero_pt_frameids;
  if (sprite_type == sprTypeWalkabout) ids = walkabout_pt_frameids;
  if (!ids) return;
  for (int32_t i = 0; i < frames->arraylen; ++i) frames[i].frameid = ids[i];
}

// Cuts the page, 16 tiles across and 10 down, into one column of 20 x 20 tiles, so that each
// tile's pixels lie in one run of 400 bytes.
Frame* mxs_frame_to_tileset(Frame* src) {
  if (!src || !src->image) {
    debug_at_level(errError, "MXS_FRAME_TO_TILESET:  NULL Frame.image");
    return nullptr;
  }
  // The copy below reads 320 x 200 pixels; a smaller page would be read past.
  if (src->w < 320 || src->h < 200) {
    debug_at_level(errShowBug, "mxs_frame_to_tileset: source is " + std::to_string(src->w) +
                                   "*" + std::to_string(src->h) + ", not 320*200");
    return nullptr;
  }
  Frame* strip = frame_new_records(1);
  if (!strip) {
    debug_at_level(errShowError, "Could not create sprite frames, no memory");
    return nullptr;
  }
  // 20 x 3200 is 64000 pixels, the same as the page. A pitch equal to the width leaves no gaps, so
  // tile t starts at byte t * 400.
  strip->w = 20;
  strip->h = 3200;
  strip->pitch = 20;
  strip->refcount = 1;
  strip->arraylen = 1;
  strip->frameid = 0;
  strip->defpal = -1;
  strip->image = frame_alloc_pixels(64000, false);
  if (!strip->image) {
    debug_at_level(errShowError, "Could not allocate sprite frames/surfaces");
    // No pixels exist yet, so only the record has to be released.
    frame_freemem(strip);
    return nullptr;
  }
  for (int32_t t = 0; t < 160; ++t) {
    // Tiles are numbered along the rows of the page. Tile 37 is column 5, row 2, so it is read
    // from x 100, y 40 and written to strip rows 740..759. Source rows step by src->pitch, which
    // may exceed 320.
    const int32_t sx = (t % 16) * 20;
    const int32_t sy = (t / 16) * 20;
    for (int32_t row = 0; row < 20; ++row)
      std::memcpy(strip->image + (t * 20 + row) * 20,
                  src->image + static_cast<size_t>(sy + row) * src->pitch + sx, 20);
  }
  return strip;
}
