// Frame: the image object of the whole graphics layer (a sprite frame, a tile
// set, a backdrop, a glyph sheet, a video page). Normally 8-bit palette
// indices with an optional 8-bit mask; or backed by a Surface, which is how
// 32-bit images and pages are held.
//
// Frames are reference counted. The frames of one sprite are one block of
// consecutive records; references are taken and released on element 0 only,
// and the block is freed as a whole. A view shows a rectangle of another
// Frame's pixels and keeps that Frame alive.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"   // RGBcolor, frame_reference, frame_unload
#include "core/xypair.h"

struct SpriteCacheEntry;
struct GraphicPair;

// Frame.flags bits.
enum FrameFlags : int32_t {
  FRAME_CACHED = 1,      // the array is held by the sprite cache
  FRAME_ARRAYELEM = 2,   // element 1 or later of an array
  FRAME_ISVIEW = 4,      // a view of another Frame's pixels
  FRAME_NOCONVERT = 16,  // made by duplicate_page; left alone by the switch to 32-bit pages
};

// Reference counts with a meaning of their own.
constexpr int32_t FRAME_NOT_COUNTED = -1234;   // never changed by referencing or releasing
constexpr int32_t FRAME_FREED_MARK = -4321;    // written just before the pixels are freed

struct Frame {
  int32_t w = 0;       // 0 only for an empty view
  int32_t h = 0;
  XYPair offset;       // added, times the draw scale, to the draw position
  int32_t pitch = 0;   // bytes per row of image and mask; w unless a view
  uint8_t* image = nullptr;   // null when Surface-backed or made without pixels
  uint8_t* mask = nullptr;    // 0 = transparent; null = no mask
  int32_t refcount = 0;
  int32_t arraylen = 0;       // frames in the array this record belongs to
  int32_t frameid = 0;
  Frame* base = nullptr;      // a view's (non-view) base, one reference held
  SpriteCacheEntry* cacheentry = nullptr;
  int32_t flags = 0;          // FrameFlags
  Surface* surf = nullptr;    // backing Surface, one reference held
  SpriteSet* sprset = nullptr;  // element 0 only
  int32_t defpal = -1;        // default 16-colour palette number, -1 = none
  // Times the sprite cache has replaced this array's pixels in place
  // (element 0 only), so that copies made from them can tell they are stale.
  int32_t reload_count = 0;
};

// ---- Construction -----------------------------------------------------------

// The first Frame of a new array of `frames` Frames of w x h, or null (bad
// size, no memory). clr zero-fills the pixels (and masks); with_surface32
// backs each Frame by a new 32-bit Surface (filled with draw_palette colour 0
// when clr); no_alloc makes records without any pixels.
Frame* frame_new(int32_t w, int32_t h, int32_t frames = 1, bool clr = false,
                 bool wantmask = false, bool with_surface32 = false, bool no_alloc = false);
// A view of the rectangle (x, y, w, h) of src, clipped to src; an empty (0 x 0)
// view when nothing is left.
Frame* frame_new_view(Frame* src, int32_t x, int32_t y, int32_t w, int32_t h);
// A single Frame holding a new reference to surf; null for a null Surface.
Frame* frame_with_surface(Surface* surf);
// A cleared w x h Frame with both diagonals in UI colour 3: the image shown
// where a sprite cannot be loaded.
Frame* frame_new_placeholder(int32_t w, int32_t h);

// ---- References ---------------------------------------------------------------
// frame_reference (f) and frame_unload (&var) are declared in core/needs_gfx.h.

// Releases what var holds, then stores f there without taking a reference.
void frame_assign(Frame** var, Frame* f);
// Frees a whole array at once, whatever its counts. Refused for an element.
void frame_freemem(Frame* f);
// frame_unload on pair.sprite, then palette16_unload on pair.pal.
void unload_sprite_and_pal(GraphicPair& pair);

// ---- Copies and conversions -------------------------------------------------------

// A new single Frame with its own pixels; null for null.
Frame* frame_duplicate(Frame* f, bool clr = false, bool addmask = false);
// A new array as long as f's, each frame w x h filled with bgcol with the old
// frame drawn at (shiftx, shifty); the shifts may be relative-position codes.
Frame* frame_resized(Frame* f, int32_t w, int32_t h, int32_t shiftx = 0, int32_t shifty = 0,
                     int32_t bgcol = 0);
// Turns a Surface-backed Frame into an 8-bit one in place.
void frame_drop_surface(Frame* f);
// The other way: an 8-bit Frame becomes backed by a 32-bit Surface drawn
// through palette, in place (a cached Frame is refused, a Surface-backed one
// left as it is).
void frame_convert_to_32bit(Frame* f, const RGBcolor* palette);
// A new 32-bit Surface of an 8-bit Frame drawn through palette (256 colours)
// and the optional pal16; the caller owns the reference.
Surface* frame_to_new_surface32(Frame* f, const RGBcolor* palette, Palette16* pal16);
// A 32-bit Surface reference for any Frame (its own Surface when it has a
// 32-bit one); the caller owns the reference.
Surface* frame_to_surface32(Frame* f, const RGBcolor* palette, Palette16* pal16);
// A new Frame backed by a 32-bit Surface that is f smoothly scaled to w x h.
Frame* frame_scaled32(Frame* f, int32_t w, int32_t h, const RGBcolor* palette, Palette16* pal16);

// ---- In place -----------------------------------------------------------------------

// Every pixel becomes palette index colour (and every mask byte 0).
void frame_clear(Frame* f, int32_t colour = 0);
// The 8-bit half of frame_clear: image bytes become colour, mask bytes 0.
void frame_fill(Frame* f, int32_t colour);
void frame_flip_horiz(Frame* f);
void frame_flip_vert(Frame* f);
// Text for logs: "'(0x<addr>) n*w*h offset=x,y img=0x... ... refc=n' ".
std::string frame_describe(Frame* f);

// ---- Lookup -----------------------------------------------------------------------

// Index in the array (sorted by frameid) of the Frame with that id; without
// exact, else the last frame below it in the same group of a hundred; or -1.
int32_t frameid_to_frame_index(Frame* frames, int32_t frameid, bool exact = false);

// ---- Video page slots (the page array vpages itself: gfx/vpages.h) ---------------------

// Stores f in the first empty slot (growing the array when none) with a new
// reference; returns the page number.
int32_t register_page(Frame* f);
// Releases a page and empties its slot.
void free_page(int32_t page);
// A new 320 x 200 view centred on the current video page.
Frame* compat_page_view();
// Where that view's top-left pixel lies on the current video page ((0, 0)
// when there is no page or it is no larger than the view).
XYPair compat_page_origin();
// The page number of a new page that is compat_page_view ().
int32_t compat_page_new();
// The page number of a new page holding a copy of page (flagged noconvert);
// -1 when that page slot is empty or invalid.
int32_t duplicate_page(int32_t page);

// ---- Rotation and zoom (defined in gfx/rotozoom.cpp) -----------------------------------

// A new Frame backed by a Surface holding f rotated by angle degrees and
// zoomed by zoomx, zoomy (negative factors mirror), offset (0, 0). With
// smooth < 1, or when the pages are not 32-bit, f's own 8-bit pixels are
// transformed (a Surface-backed f gives null); otherwise f is first drawn
// into a 32-bit Surface through the draw palette and pal16, smooth 1
// interpolates, and smooth 2 only scales (the angle is ignored). Null,
// reported, when the transform fails.
Frame* frame_rotozoom(Frame* f, Palette16* pal16, double angle, double zoomx, double zoomy,
                      int smooth = 0);
