// Drawing subcommands: a demonstration page with one of each primitive and
// a few kinds of blit, written as an 8-bit BMP for looking at.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/needs_gamedata.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "tools/enginetool/enginetool.h"

namespace {

// A 24 x 24 round sprite: a ring of colour `ring`, a core of colours 1..15
// (so a Palette16 remaps it visibly) and colour 0 around it.
Frame* demo_sprite(int ring) {
  Frame* f = frame_new(24, 24, 1, true);
  if (!f) return nullptr;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int dx = x - 12, dy = y - 12, d2 = dx * dx + dy * dy;
      uint8_t c = 0;
      if (d2 < 64) c = uint8_t(1 + (x + y) % 15);
      else if (d2 < 121) c = uint8_t(ring);
      f->image[y * f->pitch + x] = c;
    }
  return f;
}

void draw_demo_page(Frame* page) {
  frame_clear(page, uilook[0]);
  setclip(0, 0, 999999, 999999, page);

  // Row 1: pixels, lines and filled rectangles.
  for (int i = 0; i < 20; ++i) putpixel(page, 4 + i * 2, 6, 15);
  drawline(page, 4, 12, 60, 40, 14);
  drawline(page, 4, 44, 60, 44, 10, 6, 3);   // dashed
  rectangle(page, 70, 4, 40, 40, 4);
  rectangle(page, 150, 44, -30, -40, 2);     // negative size: extends left and up
  fuzzyrect(page, 160, 4, 40, 40, 15, 50);
  fuzzyrect(page, 205, 4, 40, 40, 11, 25, false, 3);
  rectangle(page, 250, 4, 60, 40, 9);
  trans_rectangle(page, 265, 14, 40, 24, RGBcolor{255, 255, 255, 255}, 0.5);

  // Row 2: ellipses, ants and styled boxes.
  ellipse(page, 30, 80, 20, 15, 4);
  ellipse(page, 90, 80, 26, 14, -1, 10, 0.5);
  drawants(page, 130, 58, 40, 40, 15);
  drawstyledrect(page, XYPair{180, 58}, XYPair{40, 40}, 1, 12, 33, true, 2);
  int32_t ticks = 0;
  drawhighlightbox(page, -1, ticks, 230, 58, 40, 40);
  drawstyledrect(page, XYPair{280, 58}, XYPair{30, 40}, 3, 13, 60, false, 1);

  // Row 3: blits. Opaque, transparent, through a Palette16, blended at 50 %,
  // added, and scaled by 2, over a striped background so the effects show.
  for (int x = 0; x < 320; x += 8) rectangle(page, x, 110, 4, 90, 7);
  Frame* sprite = demo_sprite(15);
  Palette16* pal = palette16_new();
  for (int i = 0; i < 16; ++i) pal->col[i] = uint8_t(32 + i * 2);
  pal->col[15] = 4;
  frame_draw(sprite, nullptr, 4, 116, false, page);
  frame_draw(sprite, nullptr, 34, 116, true, page);
  frame_draw(sprite, pal, 64, 116, true, page);
  DrawOptions blended;
  blended.with_blending = 1;
  blended.opacity = 0.5f;
  frame_draw(sprite, nullptr, 94, 116, true, page, &blended);
  DrawOptions added = blended;
  added.blend_mode = blendAdd;
  frame_draw(sprite, nullptr, 124, 116, true, page, &added);
  DrawOptions scaled;
  DrawOptions_constructor(scaled, 2);
  frame_draw(sprite, pal, 160, 116, true, page, &scaled);
  // Clipped: half of it falls off the right edge.
  frame_draw(sprite, nullptr, 308, 150, true, page);
  palette16_unload(&pal);
  frame_unload(&sprite);
}

int draw_demo(const EngineArgs& args) {
  const std::string& out = args[0];
  set_gfxio_defaults();
  RGBcolor pal[256];
  default_master_palette(pal);
  setdrawpalette(pal);
  DefaultUIColors(pal, uilook, boxlook);
  Frame* page = frame_new(320, 200, 1, true);
  if (!page) return engine_fail("cannot make a 320x200 page");
  draw_demo_page(page);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  frame_export_bmp8(out, page, pal);
  frame_unload(&page);
  if (!std::filesystem::is_regular_file(out, ec)) return engine_fail("cannot write " + out);
  return 0;
}

const EngineCommand draw_demo_command(
    "draw-demo", "OUT.bmp  (a 320x200 page of primitives and blits, as an 8-bit BMP)", 1,
    draw_demo);

}  // namespace
