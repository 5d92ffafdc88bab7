// Dissolve effects: a sprite vanishing over tlength ticks. The caller runs a
// tick counter t from 0 to tlength and at each tick asks for the sprite's
// look (frame_dissolved) or has it drawn (frame_draw_dissolved). Kinds 0 to
// 11 reshape pixels and mask in a new 8-bit Frame; kinds 12 to 17 draw the
// unchanged sprite with changing opacity, palette or size. A kind depends
// only on (t, tlength, the sprite), so any tick can be drawn on its own;
// only "Vaporize" (6) draws from the shared random generator at each call.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"
#include "gfx/drawopts.h"

enum DissolveKind : int32_t {
  dissolveRandomScatter = 0,
  dissolveCrossfade = 1,
  dissolveDiagonalVanish = 2,
  dissolveSinkIntoGround = 3,
  dissolveSquash = 4,
  dissolveMelt = 5,
  dissolveVaporize = 6,
  dissolvePhaseOut = 7,
  dissolveSqueeze = 8,
  dissolveShrink = 9,
  dissolveFlicker = 10,
  dissolveShrinkToCenter = 11,
  dissolveFade = 12,
  dissolveGhostlyFade = 13,
  dissolveFadeToWhite = 14,
  dissolvePuff = 15,
  dissolveFadeUp = 16,
  dissolveBlip = 17,
};
constexpr int32_t DISSOLVE_KIND_COUNT = 18;

// The captions the program shows for the kinds, by kind number.
constexpr const char* dissolve_kind_captions[DISSOLVE_KIND_COUNT] = {
    "Random scatter", "Crossfade", "Diagonal Vanish", "Sink into Ground", "Squash",
    "Melt",           "Vaporize",  "Phase out",       "Squeeze",          "Shrink",
    "Flicker",        "Shrink to Center", "Fade",     "Ghostly fade",     "Fade to white",
    "Puff",           "Fade up",   "Blip"};

// The look of 8-bit Frame f at tick t of a dissolve of kind 0..11: a new
// single Frame (the caller's reference) that always has a mask from tick 1
// to tlength, a plain copy before tick 1 and a blank copy after tlength.
// Null (reported) when f has no 8-bit image. Other kinds log and give an
// unchanged copy.
Frame* frame_dissolved(Frame* f, int32_t tlength, int32_t t, int32_t kind);

// Draws f onto dest as it looks at tick t, with the arguments of frame_draw
// (gfx/blit.h). Nothing is drawn after tlength; before tick 1 f is drawn
// plainly. opts null means the default draw options.
void frame_draw_dissolved(Frame* f, Palette16* pal16, int32_t x, int32_t y, bool trans,
                          Frame* dest, DrawOptions* opts, int32_t tlength, int32_t t,
                          int32_t kind);
