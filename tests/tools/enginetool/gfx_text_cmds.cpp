// Text subcommands: render marked-up text into an 8-bit BMP to look at.
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "tools/enginetool/enginetool.h"

namespace {

constexpr int32_t kMaxSide = 4096;

// render-text W H TEXT OUT.bmp: a W x H page cleared to colour 0, TEXT drawn
// at (0, 0) in font 0 (the built-in font as the game font), colour 15,
// wrapped at W, markup and newlines honoured; written with the default
// master palette.
int render_text_cmd(const EngineArgs& args) {
  int32_t w = 0, h = 0;
  if (!parse_int(args[0], w, true) || !parse_int(args[1], h, true) || w < 1 || h < 1 ||
      w > kMaxSide || h > kMaxSide)
    return engine_fail("render-text: W and H must be whole numbers from 1 to " +
                       std::to_string(kMaxSide));
  const std::string& text = args[2];
  const std::string& out = args[3];

  default_master_palette(master_palette);
  DefaultUIColors(master_palette, uilook, boxlook);
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  game_font_bits = bits;
  setfont(bits);
  set_fallback_font(bits);

  Frame* page = frame_new(w, h, 1, true);
  if (!page) return engine_fail("render-text: no page of that size");
  setclip(0, 0, 999999, 999999, page);
  TextRenderState st;
  st.font = fonts[0];
  st.fgcolor = 15;
  st.bgcolor = 0;
  render_text(page, st, text, 999999, 0, 0, w, true, true);
  palette16_unload(&st.localpal);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  frame_export_bmp8(out, page, master_palette);
  frame_unload(&page);
  unload_all_fonts();
  if (!std::filesystem::exists(out, ec)) return engine_fail("render-text: cannot write " + out);
  return 0;
}

const EngineCommand render_text_command("render-text", "W H TEXT OUT.bmp", 4, render_text_cmd);

}  // namespace
