// The Engine Settings menu's rows: the music and graphics back ends and the
// display settings the graphics back end reports it supports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GfxSettings;

struct EngineSettingsRow {
  int32_t code = 0;      // -1 exit, 0 header or description, 10..15 settings
  std::string caption;
  bool header = false;
  bool shaded = false;
};

// Presets the words a back end leaves alone when it lacks the setting.
void preset_engine_settings(GfxSettings& settings);
// The rows for settings as read back from the back end.
std::vector<EngineSettingsRow> engine_settings_rows(const GfxSettings& settings,
                                                    const std::string& music_name,
                                                    const std::string& music_info,
                                                    const std::string& gfx_name,
                                                    const std::string& gfx_info, int32_t page_width);
