/*
 * Turns the back-end names, their info texts and the settings words into menu rows, built afresh
 * on each call. The words link the two entry points: preset_engine_settings writes marker values,
 * and engine_settings_rows leaves out the settings whose marker is still there. The preset
 * therefore has to come before the back end fills in its words.
 */
#include "debug/engine_settings.h"

#include <algorithm>

#include "core/strutil.h"
#include "gfx/gfxio.h"

namespace {

std::string padded(std::string caption) {
  while (caption.size() < 20) caption += ' ';
  return caption;
}

void add_description(std::vector<EngineSettingsRow>& rows, const std::string& text, int32_t page_width) {
  // Keeps 16 pixels free and counts 8 to a character, so a 320-pixel page wraps at 38; a tiny page
  // still gets a width of 1.
  const int width = std::max(1, (page_width - 16) / 8);
  if (text.empty()) return;
  std::vector<std::string> lines;
  split(wordwrap(text, width, "\n"), lines, "\n");
  for (const std::string& line : lines) rows.push_back({0, line, false, true});
}

}  // namespace

void preset_engine_settings(GfxSettings& settings) {
  for (int w : {1, 2, GfxSettings::kAspectRatio, GfxSettings::kBilinear, GfxSettings::kVsync})
    settings.words[w] = -2;
  // The upscaler's marker is -1, not -2. The zoom word is not preset; its row is left out when the
  // word is 0.
  settings.words[GfxSettings::kUpscaler] = -1;
}

std::vector<EngineSettingsRow> engine_settings_rows(const GfxSettings& s, const std::string& music_name,
                                                    const std::string& music_info,
                                                    const std::string& gfx_name,
                                                    const std::string& gfx_info, int32_t page_width) {
  std::vector<EngineSettingsRow> rows;
  rows.push_back({-1, "Exit menu"});
  rows.push_back({0, " Music Backend: music_" + music_name, true, false});
  add_description(rows, music_info, page_width);
  rows.push_back({0, " Graphics Backend: gfx_" + gfx_name, true, false});
  add_description(rows, gfx_info.substr(0, gfx_info.find(" // ")), page_width);
  rows.push_back({10, "Switch backend..."});
  const int32_t* w = s.words;
  if (w[GfxSettings::kUpscaler] != -1)
    rows.push_back({11, padded("Upscaler:") + (w[GfxSettings::kUpscaler] ? "smooth" : "nearest-neighbour")});
  if (w[GfxSettings::kUpscalerZoom] != 0) {
    const int32_t zoom = w[GfxSettings::kUpscalerZoom];
    // A bilinear word still at -2 does not count as off: N/A needs bilinear at 0 and the upscaler
    // at 0 or -1.
    if (w[GfxSettings::kBilinear] == 0 && w[GfxSettings::kUpscaler] <= 0)
      rows.push_back({12, padded("Upscaler zoom:") + "N/A", false, true});
    else
      rows.push_back({12, padded("Upscaler zoom:") + std::to_string(zoom) + "x" + (zoom == 1 ? " (disabled)" : "")});
  }
  if (w[GfxSettings::kBilinear] != -2)
    rows.push_back({13, padded("Bilinear filtering:") + (w[GfxSettings::kBilinear] ? "YES" : "NO")});
  if (w[GfxSettings::kVsync] != -2)
    rows.push_back({14, padded("V-sync:") + (w[GfxSettings::kVsync] ? "YES" : "NO")});
  if (w[GfxSettings::kAspectRatio] != -2)
    rows.push_back({15, padded("Aspect ratio:") + (w[GfxSettings::kAspectRatio] ? "preserve" : "changeable")});
  return rows;
}
