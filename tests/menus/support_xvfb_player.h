// The player in a real X window under Xvfb, its mouse and keys driven by
// xdotool, and its checkpoint screenshots read back while it runs: for the
// menus' mouse paths, which recordings cannot hold.
//
//   XvfbPlayer player(dir, "game.rpg");
//   std::optional<TextAt> row = player.wait_for("Potion");
//   player.click(row->x + 4, row->y + 4);
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "backends/xvfb_support.h"
#include "core/xypair.h"
#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/screen_text.h"

class XvfbPlayer {
 public:
  // Starts a server (of the screen given, Xvfb's WxHxD) and the player in
  // folder (its working folder, HOME in "cfg"), with args after the window
  // options; ready() tells whether the window came up. page is the game's
  // screen size, which the window shows scaled by a whole number.
  XvfbPlayer(const fixtures::TempDir& folder, const std::string& args, XYPair page = {320, 200},
             const std::string& screen = "1024x768x24");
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
  // What the window shows now, read from the X server: the presented page
  // with what only the screen gets (the overlays); empty when no window
  // shows. wait_on_screen waits (up to timeout seconds) for text there.
  RgbPicture on_screen();
  std::optional<test_support::TextAt> wait_on_screen(const std::string& text, double timeout = 30);
  // The last picture wait_for, wait_gone or wait_on_screen looked at.
  const RgbPicture& seen() const { return seen_; }

  // Pointer and buttons at page coordinates (the window's scale applied);
  // button 1 left, 3 right, 4 and 5 the wheel.
  void move(int x, int y);
  void click(int x, int y, int button = 1);
  void drag(int x, int y, int to_x, int to_y);
  void wheel(int x, int y, int button, int notches);
  // A key held for a few ticks (an xdotool key name).
  void key(const std::string& name);
  // A key or a button pressed and kept down until let go, for chords and
  // for what a press alone does; each change gets ticks of its own.
  void hold(const std::string& name);
  // count quick taps of a key, each in ticks of its own.
  void taps(const std::string& name, int count);
  void let_go(const std::string& name);
  void button_down(int button);
  void button_up(int button);
  // The player's window as the X server has it: its size in pixels and its
  // title; 0 x 0 and "" when no window shows.
  int window_width();
  int window_height();
  std::string window_title();
  // Whether a window other than the root covers the whole screen: the
  // player's full-screen mode.
  bool full_screen();
  // The real pointer's place on the screen.
  void pointer(int& x, int& y);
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
  int win_x_ = 0, win_y_ = 0, scale_ = 1, win_w_ = 0, win_h_ = 0;
  std::string win_id_;
  XYPair page_;
  RgbPicture seen_;
  std::string shots_folder_;
};

// Whether this machine can run these tests at all.
bool xvfb_player_available();

// The demo game's title text.
constexpr const char* kDemoTitle = "QUENDARO demo  -  press a key";
// From the demo's title onto the map, the party at the start.
void start_new_game(XvfbPlayer& player);
// Polls until done() holds, up to seconds; whether it did.
bool eventually(const std::function<bool()>& done, double seconds = 20);
