// The NPC info overlay with a real pointer: the player runs the demo game in
// an Xvfb window, F6 turns the overlay on, xdotool moves the pointer, and the
// checkpoint screenshots show the box that describes the NPCs under it. The
// new game puts the talker's definition on tile (5, 3), pixel (100, 60).
// At 320 x 200, where the camera stands at (0, 0), and at 640 x 400, where
// the smaller map is centred. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "core/xypair.h"
#include "fixtures/script_assembler.h"
#include "menus/support_xvfb_player.h"
#include "support/screen_text.h"

namespace {

using namespace fixtures::qs;

constexpr int kNewGameScript = 10;
constexpr int kGenNewGameScript = 41, kGenResolutionW = 194, kGenResolutionH = 195;

// The screen position of the NPC whose labels are definition 0 and instance
// 300. The overlay draws one character every 7 pixels, closer than the font's
// cells, so of "300" only its last "0" reads as text: it stands 14 pixels
// right of and 8 below the definition's "0". An edged glyph reads one pixel
// right of and below where it was drawn, at (x, y + 3) for the definition.
std::optional<XYPair> created_npc_on_screen(const RgbPicture& shot) {
  if (shot.empty()) return std::nullopt;
  const std::vector<test_support::TextAt> zeros = test_support::find_text(shot, "0");
  for (const test_support::TextAt& def : zeros)
    for (const test_support::TextAt& last : zeros)
      if (last.x == def.x + 14 && last.y == def.y + 8 && last.colour != def.colour)
        return XYPair{def.x - 1, def.y - 4};
  return std::nullopt;
}

TEST(NpcOverlayXvfb, TheBoxAtThePointerDescribesTheNpcUnderIt) {
  if (!xvfb_player_available()) GTEST_SKIP() << "Xvfb or xdotool missing";
  for (const auto& [w, h] : {std::pair{320, 200}, std::pair{640, 400}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    fixtures::TempDir dir{"qnd_npc_overlay"};
    fixtures::ScriptSource s;
    s.id = kNewGameScript;
    s.name = "place";
    s.root = do_({cmd(125, {n(0), n(5), n(3), n(2)})});   // createnpc: definition 0 on (5, 3), facing down
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({s});
    fixtures::set_demo_gen_words(
        lumps, {{kGenNewGameScript, kNewGameScript}, {kGenResolutionW, int16_t(w)}, {kGenResolutionH, int16_t(h)}});
    ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));

    XvfbPlayer player(dir, "-debugkeys '" + dir.at("demo.rpgdir") + "'");
    ASSERT_TRUE(player.ready()) << player.reports();
    // The player's pointer positions are of a 320 x 200 page scaled to the
    // window; this window shows a 640 x 400 page unscaled.
    const int unit = w / 320;
    auto point_at = [&](int x, int y) { player.move(x / unit, y / unit); };
    ASSERT_TRUE(player.wait_for("press a key")) << player.reports();
    player.key("Return");
    ASSERT_TRUE(player.wait_for("Meadow")) << player.reports();
    point_at(4, 4);   // over the wall in the map's corner: no NPC
    player.key("F6");

    // A created NPC takes the last free instance, number 300.
    std::optional<XYPair> at;
    for (int tries = 0; tries < 100 && !at; ++tries) {
      at = created_npc_on_screen(player.latest());
      if (!at) XvfbPlayer::idle(0.3);
    }
    ASSERT_TRUE(at) << "the overlay labels the NPCs\n" << player.reports();
    const int sx = at->x, sy = at->y;
    // The map's corner is at the page's, or the map is centred on it.
    EXPECT_EQ(sx, 100 + (w > 480 ? (w - 480) / 2 : 0));
    EXPECT_EQ(sy, 60 + (h > 300 ? (h - 300) / 2 : 0));
    EXPECT_TRUE(test_support::find_text(player.latest(), "100,60").empty()) << "no box away from the NPC";

    point_at(sx + 5, sy + 5);
    ASSERT_TRUE(player.wait_for("100,60")) << "the box describes the NPC at (100, 60)\n" << player.reports();
    point_at(4, 4);
    EXPECT_TRUE(player.wait_gone("100,60")) << "the box follows the pointer";
  }
}

}  // namespace
