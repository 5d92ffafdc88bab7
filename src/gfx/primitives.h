// Drawing primitives onto a Frame or a video page: pixels, lines, filled,
// dithered and translucent rectangles, ellipses, marching ants, a few
// composite boxes, the software mouse cursor and the debug overlays.
//
// Colours are palette indices. On a Frame backed by a 32-bit Surface the
// primitives write draw_palette(colour) instead ("converted"), except
// putpixel, which writes its value as it is. Positions and sizes of
// rectangles may be relative-position codes (core/needs_menus.h); a negative
// width or height extends the rectangle left or up from x or y.
//
// Every primitive tolerates any coordinates: what lies outside the Frame or
// the calling thread's clip rectangle (gfx/clip.h) is not drawn. The page
// forms behave exactly like the Frame forms on vpages[page]; a page number
// that names no page draws nothing.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"
#include "core/xypair.h"

// ---- Pixels and lines ---------------------------------------------------------------

// Ignores the clip rectangle; only 0 <= x < w, 0 <= y < h is checked. The low
// byte of value on an 8-bit Frame, value itself as a 32-bit pixel on a
// Surface-backed one.
void putpixel(Frame* fr, int32_t x, int32_t y, int32_t value);
void putpixel(int32_t x, int32_t y, int32_t value, int32_t page);

// Walked from the end with the smaller y. With dash_cycle non-zero only the
// first dash_len of every dash_cycle visible points are drawn.
void drawline(Frame* fr, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
              int32_t dash_cycle = 0, int32_t dash_len = 0);
void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t page,
              int32_t dash_cycle = 0, int32_t dash_len = 0);

// ---- Filled shapes ------------------------------------------------------------------

void rectangle(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
void rectangle(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t page);

// About percent per cent (clamped to 1..99) of zoom x zoom blocks filled in a
// regular pattern. The pattern is fixed to the Frame when stationary, else to
// the rectangle; offset shifts it diagonally.
void fuzzyrect(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour,
               int32_t percent = 50, bool stationary = false, int32_t zoom = 1,
               int32_t offset = 0);
void fuzzyrect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t page,
               int32_t percent = 50, bool stationary = false, int32_t zoom = 1,
               int32_t offset = 0);

// color mixed over the rectangle with weight opacity (0..1). An 8-bit Frame
// is remapped through a palette mixed toward color; a 32-bit Surface is
// blended by the back end; an 8-bit Surface is refused.
void trans_rectangle(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, RGBcolor color,
                     double opacity);
void trans_rectangle(int32_t x, int32_t y, int32_t w, int32_t h, RGBcolor color,
                     double opacity, int32_t page);

// Centre (x, y), semi-major radius, semi-minor semiminor (0: a circle),
// rotated by angle radians. The outline has no gaps; fillcolour -1: no fill.
void ellipse(Frame* fr, double x, double y, double radius, int32_t colour,
             int32_t fillcolour = -1, double semiminor = 0, double angle = 0);

// ---- Outlines and composite boxes ---------------------------------------------------

// Marching ants: every third pixel a gap, the others in colour (-1: UI colour
// 13) and UI colour 0, shifting with the frame tick counter.
void drawants(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour = -1);
void drawants(int32_t x, int32_t y, int32_t w, int32_t h, int32_t page, int32_t colour = -1);
// Ants along one edge (direction 0 up, 1 right, 2 down, 3 left) of a 20 x 20
// map tile on dpage, placed through the camera.
void drawants_for_tile(XYPair tile, int32_t direction);

// Colour >= 0: a solid rectangle. Colour < 0: UI colour 0 under a 25 % fuzzy
// pattern of UI colour 2, crawling with ticks when colour is -1.
void drawhighlightbox(Frame* fr, int32_t colour, int32_t& ticks, int32_t x, int32_t y,
                      int32_t w, int32_t h);
void drawhighlightbox(int32_t page, int32_t colour, int32_t& ticks, int32_t x, int32_t y,
                      int32_t w, int32_t h);

// Style 0 solid, 1 fuzzy (percent, stationary, zoom), 3 translucent at
// percent / 100; other styles draw nothing.
void drawstyledrect(Frame* fr, XYPair pos, XYPair size, int32_t style, int32_t colour,
                    int32_t percent, bool stationary, int32_t zoom);
void drawstyledrect(int32_t page, XYPair pos, XYPair size, int32_t style, int32_t colour,
                    int32_t percent, bool stationary, int32_t zoom);

// The software mouse cursor at the mouse position, with marks for held
// buttons, in UI colours 3 and 4 alternating by frame.
void drawmousecrosshair(int32_t page);

// ---- Debug overlays -----------------------------------------------------------------

// What the overlays show. Frame pacing, input replay and show_overlay_message
// (the back ends) keep it up to date; drawdebugoverlays only reads it, apart
// from emptying an expired message.
struct OverlayState {
  std::string message;        // the overlay message; "" = none
  double message_expiry = 0;  // timer_seconds() after which it is emptied
  int32_t fps_mode = 0;       // 0 off, 1 display rate, 2 draw rate
  double display_fps = 0;
  double draw_fps = 0;
  bool show_replay = false;   // the input-replay status switch
  bool replaying = false;     // an input recording is being replayed
  int32_t replay_elapsed_ms = 0;
  int32_t replay_total_ms = 0;
  int32_t replay_tick = 0;
  int32_t replay_last_tick = 0;
  int32_t replay_loop = 0;    // counting from 0
  int32_t replay_loops = 1;
  double replay_speed = 1;
};
extern OverlayState overlay_state;

// Draws the frame-rate display, the input-replay status and the overlay
// message onto page; true when it drew something.
bool drawdebugoverlays(int32_t page);

// ---- The names the game's screens use for the page forms ---------------------------

inline void rectangle_page(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour,
                           int32_t page) {
  rectangle(x, y, w, h, colour, page);
}
inline void drawline_page(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
                          int32_t page, int32_t dash_cycle = 0, int32_t dash_len = 0) {
  drawline(x1, y1, x2, y2, colour, page, dash_cycle, dash_len);
}
inline void fuzzyrect_page(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour,
                           int32_t page, int32_t percent = 50, bool stationary = false,
                           int32_t zoom = 1, int32_t offset = 0) {
  fuzzyrect(x, y, w, h, colour, page, percent, stationary, zoom, offset);
}
