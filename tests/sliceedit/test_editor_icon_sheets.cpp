// The slice editor's icon sheets in a replayed play of a game whose master
// palette is not the sheets' own: F8 on the item screen opens the editor,
// and its rows show each slice's type icon in the sheet's colours, which the
// game's palette holds at other indices than the sheet's file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/image_files.h"
#include "fixtures/lumps.h"
#include "sliceedit/support_editor_replay.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"

namespace fs = std::filesystem;

namespace {

using namespace editor_replay;

// Two colours that the demo's palette lacks, which the test's game holds at
// 77 and 78 while the sheets hold them at 1 and 2.
constexpr uint32_t kLeft = 0xFA0AC8, kRight = 0x0AFA78;
constexpr int kCellW = 9, kCellH = 8;

// A sheet of `cells` cells, each kLeft in its left four columns and kRight
// in the rest: a two-tone block that nothing else on the screen draws.
std::string icon_sheet(int cells) {
  const int w = cells * kCellW;
  std::vector<uint8_t> px(size_t(w) * kCellH);
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = x % kCellW < 4 ? 1 : 2;
  return fixtures::bmp8_bytes(w, kCellH, {{0, 0, 0}, {0xFA, 0x0A, 0xC8}, {0x0A, 0xFA, 0x78}}, px);
}

// How many cells of the two-tone pattern the picture shows.
int icons_shown(const RgbPicture& pic) {
  int found = 0;
  for (int y = 0; y + kCellH <= pic.h; ++y)
    for (int x = 0; x + kCellW <= pic.w; ++x) {
      bool all = true;
      for (int dy = 0; dy < kCellH && all; ++dy)
        for (int dx = 0; dx < kCellW && all; ++dx)
          all = pic.at(x + dx, y + dy) == (dx < 4 ? kLeft : kRight);
      found += all;
    }
  return found;
}

TEST(EditorIconSheets, TheTypeIconsKeepTheirColoursInTheGamesOwnPalette) {
  fixtures::TempDir dir{"qnd_editor_icons"};
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  std::string& palette = fixtures::lump_named(lumps, "palettes.bin").data;
  ASSERT_GE(palette.size(), size_t(4 + 768));
  for (const auto& [index, rgb] : {std::pair{77, kLeft}, std::pair{78, kRight}})
    for (int c = 0; c < 3; ++c) palette[size_t(4 + index * 3 + c)] = char((rgb >> (16 - 8 * c)) & 0xFF);
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), lumps));
  // The sheets where the player looks for its data, beside the game.
  fs::create_directories(dir.at("data/icons"));
  const std::pair<const char*, int> sheets[] = {{"slice_types_8x8.bmp", 14},
                                                {"slice_fill_modes_8x8.bmp", 3},
                                                {"slice_cover_modes_8x8.bmp", 4},
                                                {"slice_blend_modes_8x8.bmp", 3},
                                                {"slice_other_8x8.bmp", 6}};
  for (const auto& [name, cells] : sheets)
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(std::string("data/icons/") + name), icon_sheet(cells)));

  Recording r;
  r.press(kEnter, 40);   // a new game
  r.press(kEsc, 20);     // the menu
  r.press(kEnter, 30);   // Items
  r.press(kF8, 60);      // the slice editor on the item screen's tree
  r.tick += 20;
  const test_support::PlayerRun run = play(dir, r, r.tick - 40);
  const std::vector<std::string> snaps = run.checkpoints();
  ASSERT_FALSE(snaps.empty()) << run.log;
  const RgbPicture last = load_rgb(snaps.back());
  ASSERT_FALSE(last.empty());
  // One type icon for each slice row the editor lists.
  EXPECT_GE(icons_shown(last), 5) << snaps.back() << "\n" << run.log.substr(0, 3000);
}

}  // namespace
