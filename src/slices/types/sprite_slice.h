// Sprite slices: one frame of a game sprite (loaded with its 16-colour
// palette through the sprite cache), an image file of the program's data
// (an "asset"), or a Frame handed over directly. They flip, rotate, zoom,
// blend, scale to the slice's size and play dissolves that tick by
// themselves. The image is loaded lazily: changes only mark it stale and the
// next draw or query loads it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/xypair.h"
#include "gfx/drawopts.h"
#include "gfx/palette.h"   // GraphicPair

struct Slice;
struct Frame;
namespace Reload {
struct Node;
}

// Booleans held as int32 are -1 for true and 0 for false.
//
// The defaults are those of a slice made by NewSliceByType. The record holds
// counted references (img, source): copy it only through NewSpriteSlice and
// CloneSpriteSlice, which take references of their own.
struct SpriteSliceData {
  int32_t spritetype = 0;     // sprite type 0..12, or -1 for an asset or a given Frame
  std::optional<std::string> assetfile;   // the asset's file name, for spritetype -1
  int32_t load_asset_as_32bit = 0;        // import the asset as a 32-bit image
  int32_t record = 0;         // sprite record within the type
  int32_t frame = 0;          // index of the frame shown
  int32_t paletted = -1;      // the type draws through a 16-colour palette
  int32_t pal = -1;           // palette number, -1 the record's default
  int32_t trans = -1;         // colour 0 is transparent
  int32_t loaded = 0;         // img matches the settings above
  int32_t reload_count = 0;   // the source's reload counter when it was taken
  GraphicPair img;            // what is drawn: the frame array and its palette,
                              // or, when scaled, one resized frame
  Frame* source = nullptr;    // the unscaled frame array (or the given Frame)
  int32_t flipHoriz = 0;
  int32_t flipVert = 0;
  int32_t scaled = 0;         // the image is resized to the slice's size
  int32_t rotate = 0;         // degrees; drawn at angle -rotate; not stored in files
  float zoom = 1.0f;          // both axes; not stored in files
  int32_t rotozoom_smooth = 0;   // 0..2, for the rotation routine; not stored in files
  DrawOptions drawopts = def_drawoptions;   // blending and the other draw options
  bool dissolving = false;
  bool d_back = false;        // the dissolve runs backwards
  bool d_auto = false;        // the dissolve advances by itself at each draw
  int32_t d_time = 0;         // length in ticks, -1 the default length
  int32_t d_tick = 0;
  int32_t d_type = 0;         // dissolve kind 0..17
};

// A Sprite slice appended to parent (an orphan when null), its record a copy
// of dat except that paletted, pal and trans are -1 and zoom 1.0. The copy
// holds references of its own on any image dat holds.
Slice* NewSpriteSlice(Slice* parent, const SpriteSliceData& dat);

// The record of a Sprite slice; null (with the type error reported) for any
// other slice or null.
SpriteSliceData* GetSpriteSliceData(Slice* slice);
// The record of a Sprite slice, or null without any report (for code that
// asks of any slice whether it is a sprite).
SpriteSliceData* sprite_slice_data_of(Slice* slice);

// Keep values: spritetype -2, record below 0, pal below -1, frame below 0,
// -2 for the three flags. An invalid spritetype (outside 0..12) ends the
// call before anything changes.
void ChangeSpriteSlice(Slice* slice, int32_t spritetype = -2, int32_t record = -1,
                       int32_t pal = -2, int32_t frame = -1, int32_t fliph = -2,
                       int32_t flipv = -2, int32_t trans = -2);
// Re-applies the record's settings and reloads the image.
void spritesliceupdate(Slice* slice);
// Shows the asset file name (found through the data folders).
void setspritetoasset(Slice* slice, const std::string& filename, bool warn_if_missing = true);
// Scales the image to size, which becomes the slice's size.
void ScaleSpriteSlice(Slice* slice, XYPair size);

// d_type is clamped to 0..17 and the start tick to -1..max(d_time + 1, 0).
void DissolveSpriteSlice(Slice* slice, int32_t d_type, int32_t d_time, int32_t start_tick = 0,
                         bool backwards = false, bool automatic = false);
void CancelSpriteSliceDissolve(Slice* slice);
// -1 while a dissolve runs (with only_automatic: an automatic one); 0 for
// any other slice.
int SpriteSliceIsDissolving(Slice* slice, bool only_automatic = false);

// Frame queries; each loads the image first when it is not loaded.
// sprite_slice_frameid, sprite_slice_set_frame and sprite_slice_set_frameid
// are declared in core/needs_slices.h.
int sprite_slice_num_frames(SpriteSliceData* sprite, Slice* slice);
// The index of a frame id in the source (-1 when there is none).
int sprite_slice_frameid_index(SpriteSliceData* sprite, Slice* slice, int frameid, bool exact);
// The frame count of a group of a hundred ids; a negative group means the
// current frame index's group (index / 100).
int sprite_slice_frame_group(SpriteSliceData* sprite, Slice* slice, int group);

// Loads the image when it is missing or stale (a placeholder when nothing
// could be loaded).
void LoadSpriteSliceImage(Slice* slice, bool warn_if_missing = true);
// Loads the asset image (or takes the given Frame) into img.
void LoadAssetSprite(Slice* slice, bool warn_if_missing = true);

// The per-slice operations.
void DrawSpriteSlice(Slice* slice, int page);
void DisposeSpriteSlice(Slice* slice);
void CloneSpriteSlice(Slice* source, Slice* copy);
void SaveSpriteSlice(Slice* slice, Reload::Node* node);
void LoadSpriteSlice(Slice* slice, Reload::Node* node);
