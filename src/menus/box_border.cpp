// Box borders: the edge line and the border sprite sets around a box.
#include "menus/box_border.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spriteset.h"
#include "gfx/vpages.h"

namespace {

constexpr int kGenMaxBoxBorder = 83;   // general data: highest border sprite set
constexpr int32_t kBorderFrames = 16;

// Frame roles of a border sprite set.
enum BorderPiece : int32_t {
  pieceTopLeft = 0,
  pieceTopFirst = 1,
  pieceTop = 2,
  pieceTopLast = 3,
  pieceTopRight = 4,
  pieceLeftFirst = 5,
  pieceRightFirst = 6,
  pieceLeft = 7,
  pieceRight = 8,
  pieceLeftLast = 9,
  pieceRightLast = 10,
  pieceBottomLeft = 11,
  pieceBottomFirst = 12,
  pieceBottom = 13,
  pieceBottomLast = 14,
  pieceBottomRight = 15,
};

int32_t max_box_border_set() {
  return kGenMaxBoxBorder < static_cast<int>(gen.size()) ? gen[kGenMaxBoxBorder] : 0;
}

// An inclusive pixel range; "no limit" is wider than any Frame.
constexpr int32_t kOpen = 999999;

struct PieceClip {
  int32_t l = -kOpen, t = -kOpen, r = kOpen, b = kOpen;
};

// Draws pieces of the set, each with the caller's clip narrowed to that
// piece's limits, and gives the caller's clip back at the end. Each narrowed
// rectangle is computed from the caller's own, so no piece inherits another's
// limits.
class PiecePainter {
 public:
  PiecePainter(Frame* dest, const GraphicPair& set)
      : dest_(dest), set_(set), saved_(get_clip_state()) {}
  ~PiecePainter() { get_clip_state() = saved_; }
  PiecePainter(const PiecePainter&) = delete;
  PiecePainter& operator=(const PiecePainter&) = delete;

  void draw(int32_t piece, int32_t x, int32_t y, const PieceClip& lim) {
    // The clip the caller had for this Frame (a record held for another
    // Frame means the whole of this one, as every draw treats it).
    int32_t l = 0, t = 0, r = dest_->w - 1, b = dest_->h - 1;
    if (saved_.frame == dest_) {
      l = saved_.clipl;
      t = saved_.clipt;
      r = saved_.clipr;
      b = saved_.clipb;
    }
    l = std::max(l, lim.l);
    t = std::max(t, lim.t);
    r = std::min(r, lim.r);
    b = std::min(b, lim.b);
    if (r >= l && b >= t) {
      setclip(l, t, r, b, dest_);
      frame_draw(set_.sprite + piece, set_.pal, x, y, true, dest_);
    }
  }

 private:
  Frame* dest_;
  const GraphicPair& set_;
  const ClipState saved_;
};

void draw_border_pieces(Frame* dest, const GraphicPair& set, int32_t x, int32_t y, int32_t w,
                        int32_t h) {
  PiecePainter paint(dest, set);
  // Each piece is 16 pixels, half of it outside the box. The limits keep the
  // pieces of a small box from reaching across to its far side.
  const PieceClip top{.b = y + h - 1};
  const PieceClip bottom{.t = y};
  const PieceClip left{.r = x + w - 1};
  const PieceClip right{.l = x};

  for (int32_t tx = x + 8; tx <= x + w - 24; tx += 16) {
    paint.draw(pieceTop, tx, y - 8, top);
    paint.draw(pieceBottom, tx, y + h - 8, bottom);
  }
  for (int32_t ty = y + 8; ty <= y + h - 24; ty += 16) {
    paint.draw(pieceLeft, x - 8, ty, left);
    paint.draw(pieceRight, x + w - 8, ty, right);
  }

  if (w >= 27) {
    paint.draw(pieceTopLast, x + w - 24, y - 8, top);
    paint.draw(pieceTopFirst, x + 8, y - 8, top);
    paint.draw(pieceBottomLast, x + w - 24, y + h - 8, bottom);
    paint.draw(pieceBottomFirst, x + 8, y + h - 8, bottom);
  } else if (w >= 17) {
    // Too narrow for the end pieces: one repeated piece cut to the gap
    // between the corners.
    paint.draw(pieceTop, x + 8, y - 8, PieceClip{x + 8, top.t, x + w - 9, top.b});
    paint.draw(pieceBottom, x + 8, y + h - 8, PieceClip{x + 8, bottom.t, x + w - 9, bottom.b});
  }

  if (h >= 27) {
    paint.draw(pieceLeftLast, x - 8, y + h - 24, left);
    paint.draw(pieceLeftFirst, x - 8, y + 8, left);
    paint.draw(pieceRightLast, x + w - 8, y + h - 24, right);
    paint.draw(pieceRightFirst, x + w - 8, y + 8, right);
  } else if (h >= 17) {
    paint.draw(pieceLeft, x - 8, y + 8, PieceClip{left.l, y + 8, left.r, y + h - 9});
    paint.draw(pieceRight, x + w - 8, y + 8, PieceClip{right.l, y + 8, right.r, y + h - 9});
  }

  paint.draw(pieceTopLeft, x - 8, y - 8, PieceClip{.r = x + w - 1, .b = y + h - 1});
  paint.draw(pieceTopRight, x + w - 8, y - 8, PieceClip{.l = x, .b = y + h - 1});
  paint.draw(pieceBottomLeft, x - 8, y + h - 8, PieceClip{.t = y, .r = x + w - 1});
  paint.draw(pieceBottomRight, x + w - 8, y + h - 8, PieceClip{.l = x, .t = y});
}

int32_t to_int32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A negative extent covers the same pixels counted from the other side
// (in 64 bits: a game's slice may give any size).
void make_positive(int32_t& pos, int32_t& size) {
  if (size < 0) {
    pos = to_int32(int64_t{pos} + 1 + size);
    size = to_int32(-int64_t{size});
  }
}

// Sizes and positions come from games' slices and may be anywhere in the
// 32-bit range, where the edges (x + w ...) would overflow. What lies more
// than kOffFrame pixels outside the frame is never drawn, border pieces
// included, so it is cut away: at the start in whole 16-pixel steps, which
// keeps the pieces along the edge where they were. False when nothing of
// the extent is near the frame.
constexpr int64_t kOffFrame = 64;

// A filled rectangle given in 64 bits, cut to the frame first (a negative
// extent counts from the other side, as rectangle's own does).
void fill_band(Frame* frame, int64_t x, int64_t y, int64_t w, int64_t h, int32_t colour) {
  if (w < 0) {
    x += w + 1;
    w = -w;
  }
  if (h < 0) {
    y += h + 1;
    h = -h;
  }
  const int64_t l = std::max<int64_t>(x, 0), r = std::min<int64_t>(x + w, frame->w);
  const int64_t t = std::max<int64_t>(y, 0), b = std::min<int64_t>(y + h, frame->h);
  if (r <= l || b <= t) return;
  rectangle(frame, int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t), colour);
}

bool cut_to_frame(int32_t& pos, int32_t& size, int32_t frame_size) {
  int64_t p = pos, s = size;
  if (p + s < -kOffFrame || p > int64_t{frame_size} + kOffFrame) return false;
  if (p < -kOffFrame) {
    const int64_t cut = (-kOffFrame - p + 15) / 16 * 16;
    p += cut;
    s -= cut;
  }
  s = std::min(s, int64_t{frame_size} + kOffFrame - p);
  pos = static_cast<int32_t>(p);
  size = static_cast<int32_t>(std::max<int64_t>(s, 0));
  return true;
}

}  // namespace

int32_t box_style_border_set(int32_t style) {
  if (style < 0) return style;
  if (style >= static_cast<int32_t>(boxlook.size())) {
    debug("bad box border " + std::to_string(style));
    return 0;
  }
  return boxlook[style].border - 1;
}

void draw_box_border(Frame* frame, XYPair pos, XYPair size, int32_t edge, int32_t border_set,
                     int32_t fill_mode) {
  if (!frame) return;
  int32_t x = pos.x, y = pos.y, w = size.w, h = size.h;
  make_positive(x, w);
  make_positive(y, h);
  if (!cut_to_frame(x, w, frame->w) || !cut_to_frame(y, h, frame->h)) return;
  if (border_set == -1) {
    draw_thick_rect_outline(frame, x, y, w, h, edge, 1);
    return;
  }
  if (border_set < 0 || border_set > max_box_border_set()) return;
  if (fill_mode != 2) draw_thick_rect_outline(frame, x, y, w, h, edge, 1);

  GraphicPair set;
  load_sprite_and_pal(set, sprTypeBoxBorder, border_set, -1);
  // A set from a damaged game file may hold fewer than the sixteen pieces;
  // it is treated as one that did not load rather than read past its end.
  if (set.sprite && set.sprite->arraylen >= kBorderFrames) {
    draw_border_pieces(frame, set, x, y, w, h);
  }
  unload_sprite_and_pal(set);
}

void draw_thick_rect_outline(Frame* frame, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t colour, int32_t thickness) {
  if (!frame) return;
  int32_t w = resolve_rel_coord(width, frame->w, 0);
  int32_t h = resolve_rel_coord(height, frame->h, 0);
  make_positive(x, w);
  make_positive(y, h);
  if (w == 0 || h == 0) return;
  x = resolve_rel_coord(x, frame->w, w);
  y = resolve_rel_coord(y, frame->h, h);
  // The edges in 64 bits: a slice's rectangle may have any size.
  const int64_t X = x, Y = y, W = w, H = h, T = thickness;
  const int64_t t = std::min(T, W);
  if (H < T) {
    fill_band(frame, X, Y, W, H, colour);
  } else {
    fill_band(frame, X, Y, W, T, colour);
    if (H != T) fill_band(frame, X, Y + H - T, W, T, colour);
  }
  fill_band(frame, X, Y, t, H, colour);
  if (t < W) fill_band(frame, X + W - t, Y, t, H, colour);
}

void draw_thick_rect_outline(int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t colour, int32_t thickness, int32_t page) {
  draw_thick_rect_outline(vpage_frame(page), x, y, width, height, colour, thickness);
}
