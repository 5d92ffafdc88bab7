// Sprite types and the SpriteSet record that hangs on the first Frame of a
// loaded sprite. The sprite-set documents (".rgfx") that sprites are read
// from are gfx/rgfx.h.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"   // Frame, SpriteSet, AnimationSet

// Sprite types -1..12.
enum SpriteTypeNum : int32_t {
  sprTypeFrame = -1,        // a loose Frame or asset; no record count
  sprTypeHero = 0,
  sprTypeSmallEnemy = 1,    // 1..3: the old enemy sizes, kept in "enemies.rgfx"
  sprTypeMediumEnemy = 2,
  sprTypeLargeEnemy = 3,
  sprTypeWalkabout = 4,
  sprTypeWeapon = 5,
  sprTypeAttack = 6,
  sprTypeBoxBorder = 7,
  sprTypePortrait = 8,
  sprTypeBackdrop = 9,
  sprTypeEnemy = 10,
  sprTypeTileset = 11,
  sprTypeTilesetStrip = 12, // type 11 cut into a 20 x 3200 strip of tiles
};
constexpr int32_t sprTypeFirst = -1;
constexpr int32_t sprTypeLast = 12;

struct SpriteTypeInfo {
  const char* name;
  int32_t width;        // pixels of one frame
  int32_t height;
  int32_t frames;       // frames in one record
  int32_t paletted;     // -1: drawn through a Palette16; 0: master palette
  int32_t count_index;  // index into gen of the record count; -1 = none
  int32_t count_offset;
};

// The row of a sprite type -1..12. Any other type reports error level 8
// and gives the row of type -1, so callers never index past the table.
const SpriteTypeInfo& sprite_type_info(int32_t sprite_type);
// Whether sprite_type is -1..12.
bool valid_sprite_type(int32_t sprite_type);
// gen(count_index) + count_offset: the highest valid record number of the
// type. -1 (no records) for type -1, which has no record count.
int32_t sprite_type_max_record(const SpriteTypeInfo& info);

// Created for the first Frame of a loaded sprite's array and freed with the
// array (spriteset_free, gfx/frame_links.h).
struct SpriteSet {
  Frame* frames = nullptr;          // element 0 of the array; not a counted reference
  AnimationSet* animset = nullptr;  // one reference, or null until first asked for

  // The set's animations, created empty (one reference held here) on first use.
  AnimationSet* get_animset();
};

// Construction as the sprite loaders need it: links a new SpriteSet to
// first, which must be element 0 of its array and have no sprset yet (else
// error level 8, and the new record stays unlinked; it is still returned and
// belongs to the caller).
SpriteSet* spriteset_new(Frame* first);
// The SpriteSet of a first Frame, constructed on first use.
SpriteSet* spriteset_for_frame(Frame* first);
// spriteset_free and spriteset_describe: gfx/frame_links.h.

// Frame ids of old-format hero and walkabout sprites (hundreds = frame
// group); other types keep 0..n-1. The array must hold the type's frames.
void initialise_backcompat_pt_frameids(Frame* frames, int32_t sprite_type);
// A new 20 x 3200 Frame holding the 160 tiles of a 320 x 200 tileset page,
// tile t at rows 20t..20t+19; null on failure. src stays the caller's.
Frame* mxs_frame_to_tileset(Frame* src);
