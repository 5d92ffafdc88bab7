// What the core asks of the graphics layer (src/gfx), and the plain graphics
// types that the other needs_*.h headers pass around. The graphics library
// defines the functions; the records it owns are only forward-declared here,
// except RGBcolor and TextCharPos, whose fields callers use.
#pragma once
#include <cstdint>
#include <string>

// One colour, four bytes in this memory order: blue, green, red, alpha. Read
// as a 32-bit little-endian word it is 0xAARRGGBB. Palettes are 256 of them.
struct RGBcolor {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  uint8_t a = 0;
};
static_assert(sizeof(RGBcolor) == 4, "RGBcolor is stored and passed as one 32-bit word");

struct Frame;          // reference-counted 8-bit sprite or image
struct Surface;        // 8- or 32-bit pixel buffer of the support layer
struct SurfaceRect;    // {left, top, right, bottom}, all inclusive
struct Palette16;      // reference-counted 16-colour palette
struct DrawOptions;    // options of a draw (scale, colour key, blending...)
struct SpriteSet;
struct AnimationSet;
struct Animation;

// The game's current master palette (scripts may change it); the drawing code
// reads the draw palette instead.
extern RGBcolor master_palette[256];

// Fills video page `page`; -1 is the UI colour "Background" (uilook entry 0).
void clear_page(int page, int colour = -1);
// Whether the graphics layer is up (between mode_setup and restoremode), so
// that there are pages to draw a screen on.
bool graphics_layer_up();

// Counted Frame references, as the "Frame ptr" element type holds them.
// frame_reference adds one reference (null passes through) and returns f;
// frame_unload takes the Frame out of the variable, nulls it and drops that
// reference (a null variable address or a null Frame does nothing).
Frame* frame_reference(Frame* f);
void frame_unload(Frame** var);

// Where character `charnum` of a text would be drawn.
struct TextCharPos {
  int32_t charnum = 0;
  int32_t exacthit = 0;   // boolean
  int32_t x = 0;          // on its line
  int32_t y = 0;          // top of its line
  int32_t w = 0;          // advance of that character
  int32_t h = 0;          // font height
  int32_t lineh = 0;      // height of its line
};
// `wide` is the wrap width; `withtags` interprets "${...}" markup.
void find_text_char_position(TextCharPos& pos, const std::string& text, int charnum, int wide,
                             int fontnum, bool withtags, int page);
