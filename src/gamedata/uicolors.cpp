// UI colours and box styles: the fixed defaults and the guesses that match
// a palette that has none of its own.
#include <cstdint>

#include "gamedata/palettes.h"
#include "gfx/colormatch.h"

UIColors uilook{};
BoxStyles boxlook{};

namespace {

// The colour (0xRRGGBB) that the guess looks for, per UI colour.
constexpr int32_t kGuessTarget[60] = {
    0x000000, 0xA19CB0, 0x4F595A, 0xFFFC62, 0xFFFFFF, 0x8E6B00,  // 0
    0xA19CB0, 0x003B95, 0x228B22, 0x001D48, 0x153289, 0x154C15,  // 6
    0x228B22, 0xFFFFFF, 0x000000, 0x6BEB61, 0xFFFC62, 0x000000,  // 12
    0x8E6B00, 0xFFFFFF, 0xFFFC62, 0xFFFFFF, 0xA19CB0, 0xFFFC62,  // 18
    0xA19CB0, 0x4F595A, 0x8E6B00, 0xFFFFFF, 0xFFFFFF, 0xA19CB0,  // 24
    0xA19CB0, 0xFFFC62, 0xFFFC62, 0x228B22, 0x228B22, 0x003B95,  // 30
    0x228B22, 0x8C8C8C, 0xFFFFFF, 0xFFFFFF, 0xFF5757, 0xFFFFFF,  // 36
    0xFFFFFF, 0x000000, 0x000000, 0xFF0000, 0x000000, 0x000000,  // 42
    0x000050, 0xF0F0F0, 0x000000, 0x000000, 0x00E0E0, 0x80FFFF,  // 48
    0x4F595A, 0xFFFC62, 0x8E6B00, 0x228B22, 0x003B95, 0x001D48,  // 54
};

// UI colours 0 to 17: for the built-in palette, and for data format 7 or older.
constexpr int32_t kDefaultUI[18] = {0,   144, 80, 110, 240, 102, 144, 244, 215,
                                    242, 67,  212, 215, 240, 0,   220, 110, 0};
constexpr int32_t kOldDefaultUI[18] = {0,  7,  8,  14, 15,  6,  7,  1,  2,
                                       18, 21, 35, 37, 15, 240, 10, 14, 240};

struct BoxDefaults {
  int32_t bg, edge;          // built-in palette
  int32_t old_bg, old_edge;  // data format 7 or older
  int32_t guess_bg, guess_edge;
};
constexpr BoxDefaults kBoxDefaults[15] = {
    {242, 40, 18, 28, 0x001D48, 0x8084D0},    {211, 221, 34, 44, 0x123D12, 0x98FA90},
    {83, 90, 50, 60, 0x500000, 0xFF7F7F},     {182, 173, 66, 76, 0x4F7A54, 0xD3F88E},
    {100, 159, 82, 92, 0x5E4600, 0xF1EA89},   {115, 60, 98, 108, 0x471747, 0xDF90FF},
    {132, 156, 114, 124, 0x76352C, 0xD3A560}, {98, 105, 130, 140, 0x2D2200, 0xD7A100},
    {195, 204, 146, 156, 0x4D3836, 0xF6D2B6}, {70, 66, 162, 172, 0x2179D3, 0x0E2059},
    {217, 210, 178, 188, 0x3CB23A, 0x0E300E}, {87, 82, 194, 204, 0xBF0000, 0x340000},
    {108, 232, 210, 220, 0xFFDD30, 0xCD8316}, {54, 116, 226, 236, 0x8236AC, 0x5F1F5F},
    {48, 160, 242, 252, 0x2F342E, 0xBAABC1},
};

constexpr int kVehicleShadow = 17;

int nearest_to(const RGBcolor pal[256], int32_t rgb, int firstindex, int exclude) {
  return nearest_palette_colour(pal, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, firstindex,
                                -1, exclude);
}

void apply_default_ui_colours(const RGBcolor pal[256], UIColors& colours, BoxStyles& boxes,
                              bool old_defaults) {
  GuessDefaultUIColors(pal, colours);
  GuessDefaultBoxStyles(pal, boxes, false);
  for (int i = 0; i < 18; ++i) colours[i] = old_defaults ? kOldDefaultUI[i] : kDefaultUI[i];
  for (int j = 0; j < 15; ++j) {
    boxes[j].bgcol = old_defaults ? kBoxDefaults[j].old_bg : kBoxDefaults[j].bg;
    boxes[j].edgecol = old_defaults ? kBoxDefaults[j].old_edge : kBoxDefaults[j].edge;
    boxes[j].border = 0;
  }
}

}  // namespace

void GuessDefaultUIColors(const RGBcolor pal[256], UIColors& colours) {
  for (int i = 0; i < 60; ++i) {
    // The vehicle shadow must not be index 0, the transparent colour; menu
    // colours 1..8 must never match the background. The background is read
    // from the global table, which may be `colours` itself.
    const int firstindex = i == kVehicleShadow ? 1 : 0;
    const int exclude = (i >= 1 && i <= 8) ? uilook[0] : -1;
    colours[i] = nearest_to(pal, kGuessTarget[i], firstindex, exclude);
  }
}

void GuessDefaultBoxStyles(const RGBcolor pal[256], BoxStyles& boxes, bool keep_borders) {
  for (int j = 0; j < 15; ++j) {
    boxes[j].bgcol = nearest_to(pal, kBoxDefaults[j].guess_bg, 0, -1);
    boxes[j].edgecol = nearest_to(pal, kBoxDefaults[j].guess_edge, 0, -1);
    if (!keep_borders) boxes[j].border = 0;
  }
}

void DefaultUIColors(const RGBcolor pal[256], UIColors& colours, BoxStyles& boxes) {
  apply_default_ui_colours(pal, colours, boxes, false);
}

void OldDefaultUIColors(const RGBcolor pal[256], UIColors& colours, BoxStyles& boxes) {
  apply_default_ui_colours(pal, colours, boxes, true);
}
