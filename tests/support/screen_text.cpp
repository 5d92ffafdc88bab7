/*
 * Finds text in screenshots by drawing it with the default font and sliding the resulting mask of
 * lit pixels over the picture. text_mask makes the mask, find_in tries it at each offset for both
 * picture types, and first_showing repeats that search over a list of shots.
 */
#include "support/screen_text.h"

#include <algorithm>

#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"

namespace test_support {

namespace {

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> lit;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && lit[size_t(y * w + x)]; }
};

// The text drawn in colour 1 on 0 with the default game font, its unlit
// columns on the right trimmed.
Mask text_mask(const std::string& text) {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  Font* font = font_load_from_bits(bits);
  // Eight pixels for each character and one spare cell: three characters give a width of 32.
  const int w = 8 * int(text.size()) + 8, h = 10;
  Frame* f = frame_new(w, h, 1, true);
  frame_clear(f, 0);
  setclip(0, 0, 999999, 999999, f);
  TextRenderState st;
  st.font = font;
  st.fgcolor = 1;
  st.bgcolor = 0;
  render_text(f, st, text, 999999, 0, 0, 999999, false, true);
  palette16_unload(&st.localpal);
  int last = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (f->image[size_t(y) * size_t(f->pitch) + size_t(x)]) last = std::max(last, x + 1);
  Mask m;
  m.w = last;
  m.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < last; ++x) m.lit.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)] != 0);
  frame_unload(&f);
  font_unload(&font);
  return m;
}

template <class Pic>
std::vector<TextAt> find_in(const Pic& pic, const std::string& text) {
  std::vector<TextAt> found;
  const Mask m = text_mask(text);
  int fx = -1, fy = -1;   // the first lit pixel
  for (int y = 0; y < m.h && fy < 0; ++y)
    for (int x = 0; x < m.w && fy < 0; ++x)
      if (m.at(x, y)) fx = x, fy = y;
  // A text with no lit pixel, such as spaces alone, is found nowhere.
  if (fy < 0) return found;
  // Offsets start at -1 and may run one pixel past the far edge, so blank borders of the mask can
  // lie off the picture. With 200 rows and a mask of 10, oy goes from -1 to 191.
  for (int oy = -1; oy + m.h <= pic.h + 1; ++oy) {
    for (int ox = -1; ox + m.w <= pic.w + 1; ++ox) {
      // Off the picture counts as another colour than any of its own.
      auto px = [&](int x, int y) -> int64_t {
        const int X = ox + x, Y = oy + y;
        return X < 0 || Y < 0 || X >= pic.w || Y >= pic.h ? -1 : int64_t(pic.at(X, Y));
      };
      // The first lit pixel sets the colour for this offset; off the picture there is none to
      // match.
      const int64_t c = px(fx, fy);
      if (c < 0) continue;
      bool ok = true;
      // Goes one pixel beyond the mask on each side, so that the surroundings of its outermost lit
      // pixels are checked too.
      for (int y = -1; y <= m.h && ok; ++y)
        for (int x = -1; x <= m.w && ok; ++x) {
          if (m.at(x, y)) {
            ok = px(x, y) == c;
          } else if (m.at(x - 1, y) || m.at(x + 1, y) || m.at(x, y - 1) || m.at(x, y + 1)) {
            // Only the four direct neighbours of a lit pixel must differ; diagonal ones may share
            // its colour.
            ok = px(x, y) != c;
          }
        }
      if (ok) found.push_back({ox, oy, ox + m.w, uint32_t(c)});
    }
  }
  return found;
}

}  // namespace

std::vector<TextAt> find_text(const Picture& pic, const std::string& text) { return find_in(pic, text); }
std::vector<TextAt> find_text(const RgbPicture& pic, const std::string& text) { return find_in(pic, text); }

std::vector<Picture> screenshots(const fixtures::TempDir& dir) {
  std::vector<Picture> shots;
  for (const std::string& f : checkpoints(dir)) shots.push_back(load_bmp(f));
  return shots;
}

int first_showing(const std::vector<Picture>& shots, const std::string& text, int from) {
  for (int i = std::max(from, 0); i < int(shots.size()); ++i)
    if (!find_text(shots[size_t(i)], text).empty()) return i;
  return -1;
}

}  // namespace test_support
