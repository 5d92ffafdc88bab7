// The player in a real X window under Xvfb, its mouse and keys driven by
// xdotool, and its checkpoint screenshots read back while it runs: for the
// menus' mouse paths, which recordings cannot hold.
//
//   XvfbPlayer player(dir, "game.rpg");
//   std::optional<TextAt> row = player.wait_for("Potion");
//   player.click(row->x + 4, row->y + 4);
#pragma once
#include <optional>
#include <string>

#include "backends/xvfb_support.h"
#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/screen_text.h"

class XvfbPlayer {
 public:
  // Starts a server and the player in folder (its working folder, HOME in
  // "cfg"), with args after the window options; ready() tells whether the
  // window came up.
  XvfbPlayer(const fixtures::TempDir& folder, const std::string& args);
  ~XvfbPlayer();
  XvfbPlayer(const XvfbPlayer&) = delete;
  XvfbPlayer& operator=(const XvfbPlayer&) = delete;

  bool ready() const { return ready_; }
  // Reads checkpoints from folder from now on (a game writes them in its own
  // folder).
  void watch(const std::string& folder) { shots_folder_ = folder; }
  // The newest checkpoint that reads; empty when there is none.
  RgbPicture latest();
  // Waits (up to timeout seconds) for a checkpoint that shows text, or, with
  // gone, for one that no longer does; the first place it shows.
  std::optional<test_support::TextAt> wait_for(const std::string& text, double timeout = 30);
  bool wait_gone(const std::string& text, double timeout = 30);
  // The last picture wait_for or wait_gone looked at.
  const RgbPicture& seen() const { return seen_; }

  // Pointer and buttons at page coordinates (the window's scale applied);
  // button 1 left, 3 right, 4 and 5 the wheel.
  void move(int x, int y);
  void click(int x, int y, int button = 1);
  void drag(int x, int y, int to_x, int to_y);
  void wheel(int x, int y, int button, int notches);
  // A key held for a few ticks (an xdotool key name).
  void key(const std::string& name);
  // Lets the player run on.
  static void idle(double seconds);
  // What the player printed and logged, for failure messages.
  std::string reports() const;

 private:
  void xdo(const std::string& args);
  bool locate();
  const fixtures::TempDir& folder_;
  XvfbServer xvfb_;
  bool ready_ = false;
  int win_x_ = 0, win_y_ = 0, scale_ = 1;
  RgbPicture seen_;
  std::string shots_folder_;
};

// Whether this machine can run these tests at all.
bool xvfb_player_available();
