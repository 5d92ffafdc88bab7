// The title's load menu in the player, replayed headless: a first run of
// the save demo game finds no used slot, starts a new game without showing
// the menu, and saves slot 1. With that save in the slots, a game that shows
// the load menu at the start draws its rows and cursor box (checkpoint
// screenshots); Down and Enter load the second slot and the load-game script
// traces it, "NEW GAME" starts a new game, and Esc quits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "support_replays.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGenTitleBits = 101;   // bit 12: no load menu at the start

// The save demo game with the load menu shown at the start.
bool write_menu_game(const std::string& path) {
  std::vector<fixtures::Lump> lumps = fixtures::save_demo_game_lumps();
  std::string& gen = fixtures::lump_named(lumps, "demo.gen").data;
  fixtures::set_bsave_word(gen, kGenTitleBits, fixtures::bsave_word(gen, kGenTitleBits) & ~(1 << 12));
  return fixtures::write_lumped_file(path, lumps);
}

// Where the menu draws, in a 320 x 200 view.
BoxAt row_box(int row) { return centred_box(160, 44 * (row + 1), 310, 42); }
BoxAt row_cursor(int row) { return centred_box(160, 44 * (row + 1), 312, 44); }
const BoxAt kExitBox = centred_box(270, 11, 80, 14);
const BoxAt kButtonBox = centred_box(50, 11, 80, 14);
const BoxAt kButtonCursor = centred_box(50, 11, 82, 16);

constexpr int kNoMenu = -100, kCursorUnseen = -50;

// The menu's state in a screenshot: kNoMenu, else the row the cursor box is
// on, -1 on the top-left button, kCursorUnseen when neither.
int menu_state(const Picture& p) {
  if (!kExitBox.outlined_in(p) || !row_box(3).outlined_in(p)) return kNoMenu;
  for (int row = 0; row < 3; ++row)
    if (row_cursor(row).outlined_in(p)) return row;
  if (kButtonCursor.outlined_in(p)) return -1;
  return kCursorUnseen;
}

// The menu states of a run's screenshots, each run of equal ones once.
std::vector<int> menu_states(const fixtures::TempDir& dir) {
  std::vector<int> states;
  for (const std::string& snap : checkpoints(dir)) {
    const int s = menu_state(load_bmp(snap));
    if (states.empty() || states.back() != s) states.push_back(s);
  }
  return states;
}

// Something other than the box's own colour in the rectangle: a text.
bool has_text(const Picture& p, int x, int y, int w, int h) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (p.at(xx, yy) != p.at(x, y)) return true;
  return false;
}

class TitleLoadReplay : public ::testing::Test {
 protected:
  // The first run, once for every test: no used slot yet.
  static void SetUpTestSuite() {
    first = std::make_unique<FirstRun>();
    fixtures::TempDir& d = first->dir;
    ASSERT_TRUE(write_menu_game(d.at("menu.rpg")));
    first->run.emplace(d, replay_options(d.at("menu.rpg"),
                                         test_support::KeyRecording()
                                             .presses({{40, kReplayEsc}, {60, kReplayEsc}, {80, kReplayEsc}})
                                             .bytes(),
                                         1));
    first->traced = test_support::traced_values(first->run->out);
    first->snaps = checkpoints(d).size();
    first->states = menu_states(d);
    first->save = read_file(d.at(std::string(fixtures::save_demo_name) + ".saves/0.rsav"));
  }
  static void TearDownTestSuite() { first.reset(); }

  void SetUp() override {
    ASSERT_FALSE(first->save.empty()) << first->run->out;
    ASSERT_TRUE(write_menu_game(dir.at("menu.rpg")));
    fs::create_directories(saves());
  }
  std::string saves() const { return dir.at(std::string(fixtures::save_demo_name) + ".saves/"); }
  void use_slot(int slot) { write_file(saves() + std::to_string(slot) + ".rsav", first->save); }
  const test_support::PlayerRun& play(const std::vector<std::pair<int, uint8_t>>& keys) {
    run_.reset();
    run_.emplace(dir, replay_options(dir.at("menu.rpg"), test_support::KeyRecording().presses(keys).bytes(), 1));
    log = run_->reports();
    return *run_;
  }

  struct FirstRun {
    fixtures::TempDir dir{"qnd_title_first"};
    std::optional<test_support::PlayerRun> run;
    std::vector<std::string> traced;
    size_t snaps = 0;
    std::vector<int> states;
    std::string save;
  };
  static std::unique_ptr<FirstRun> first;
  fixtures::TempDir dir{"qnd_title_load"};
  std::optional<test_support::PlayerRun> run_;
  std::string log;
};

std::unique_ptr<TitleLoadReplay::FirstRun> TitleLoadReplay::first;

TEST_F(TitleLoadReplay, NoUsedSlotStartsANewGameWithoutAMenuFrame) {
  EXPECT_EQ(first->run->exit_code(), 0) << first->run->out;
  ASSERT_FALSE(first->traced.empty()) << first->run->out;
  EXPECT_EQ(first->traced[0].substr(0, 8), "map = 0,") << "the new-game script ran";
  EXPECT_GT(first->snaps, 3u);
  // The game first; the menu only once it had saved slot 1 and ended (the
  // game over starts again, and finds a used slot), where Esc quit.
  EXPECT_EQ(first->states, (std::vector<int>{kNoMenu, 0}));
}

TEST_F(TitleLoadReplay, TheMenuShowsItsRowsAndDownAndEnterLoadTheSecondSlot) {
  use_slot(0);
  use_slot(1);
  const test_support::PlayerRun& run = play({{20, kReplayDown}, {28, kReplayEnter}, {60, kReplayEsc}, {80, kReplayEsc}});
  EXPECT_EQ(run.exit_code(), 0) << log;
  const std::vector<std::string> loaded = test_support::traced_values(run.out);
  ASSERT_EQ(loaded.size(), 2u) << run.out << log;
  EXPECT_EQ(loaded[0], first->traced[0]) << "the saved game came back";
  EXPECT_EQ(loaded[1].substr(0, 10), "slot = 1, ") << loaded[1];
  EXPECT_NE(loaded[1].find("last = 2"), std::string::npos) << loaded[1];

  // The cursor box on slot 1, then on slot 2; then the loaded game, which
  // ends at once and starts again at the menu, where Esc quits.
  EXPECT_EQ(menu_states(dir), (std::vector<int>{kNoMenu, 0, 1, kNoMenu, 0})) << log;
  // The first frame of the menu: four rows, the top-left and EXIT boxes;
  // the two used rows show their previews' texts at x 14, the others none.
  const std::vector<std::string> snaps = checkpoints(dir);
  size_t at = 0;
  while (at < snaps.size() && menu_state(load_bmp(snaps[at])) != 0) ++at;
  ASSERT_LT(at, snaps.size());
  const Picture menu = load_bmp(snaps[at]);
  for (int row = 1; row < 4; ++row) EXPECT_TRUE(row_box(row).outlined_in(menu)) << row;
  EXPECT_TRUE(kButtonBox.outlined_in(menu));
  for (int row = 0; row < 4; ++row) {
    const int top = 25 + 44 * row;
    EXPECT_EQ(has_text(menu, 14, top, 100, 36), row < 2) << "row " << row;
    EXPECT_TRUE(has_text(menu, 290, top, 22, 8)) << "the slot number of row " << row;
  }
}

TEST_F(TitleLoadReplay, NewGameStartsOne) {
  use_slot(1);   // only the second slot: the new-game script starts afresh
  const test_support::PlayerRun& run = play({{20, kReplayUp}, {28, kReplayEnter}, {60, kReplayEsc}, {80, kReplayEsc}});
  EXPECT_EQ(run.exit_code(), 0) << log;
  const std::vector<std::string> traced = test_support::traced_values(run.out);
  ASSERT_EQ(traced.size(), 1u) << run.out << log;
  EXPECT_EQ(traced[0], first->traced[0]);
  EXPECT_EQ(menu_states(dir), (std::vector<int>{kNoMenu, 0, -1, kNoMenu, 0})) << log;
  EXPECT_TRUE(fs::exists(saves() + "0.rsav")) << "the new game saved slot 1";
}

TEST_F(TitleLoadReplay, EscQuitsFromTheMenu) {
  use_slot(0);
  const test_support::PlayerRun& run = play({{20, kReplayEsc}});
  EXPECT_EQ(run.exit_code(), 0) << log;
  EXPECT_TRUE(test_support::traced_values(run.out).empty()) << run.out;
  EXPECT_EQ(menu_states(dir), (std::vector<int>{kNoMenu, 0})) << "the menu, and nothing after it";
}

}  // namespace
