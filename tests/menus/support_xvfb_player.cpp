/*
 * Runs the real player on a virtual X display and drives it from outside with xdotool. The
 * constructor starts it in the background and polls locate() until a window fitting the game's
 * page appears. Input methods turn page pixels into display pixels with the position and scale
 * that locate() stores, then sleep so the player has time to react. The waiting methods search
 * either checkpoint screenshots or captures of the display for text, and keep the last picture in
 * seen_.
 */
#include "menus/support_xvfb_player.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace {

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The value of NAME=V in xdotool's --shell output.
int shell_value(const std::string& text, const std::string& name) {
  // The name must begin the line and be followed directly by "=": WIDTH in "WIDTH=640" gives 640.
  // A missing name gives -1.
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(name + "=", 0) == 0) return std::atoi(line.c_str() + name.size() + 1);
  return -1;
}

}  // namespace

bool xvfb_player_available() { return have_program("Xvfb") && have_program("xdotool"); }

void start_new_game(XvfbPlayer& player) {
  // A failed ASSERT_TRUE only leaves this function; the calling test goes on unless it checks for
  // the failure itself.
  ASSERT_TRUE(player.wait_for(kDemoTitle)) << player.reports();
  player.key("Return");
  XvfbPlayer::idle(2.5);   // the map fades in
}

bool eventually(const std::function<bool()>& done, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.2) {
    if (done()) return true;
    pause(0.2);
  }
  // One more check after the last pause, so a condition met during that sleep still counts, and
  // zero seconds still means one try.
  return done();
}

XvfbPlayer::XvfbPlayer(const fixtures::TempDir& folder, const std::string& args, XYPair page,
                       const std::string& screen)
    : folder_(folder), xvfb_(screen, folder.path()), page_(page), shots_folder_(folder.path()) {
  if (!xvfb_.ok()) return;
  std::filesystem::create_directories(folder_.at("cfg"));
  const std::string cfg = folder_.at("cfg");
  // HOME and XDG_CONFIG_HOME point into the run's folder, which keeps the user's own settings out
  // of the test, and the dummy audio driver needs no sound device. The "&" lets this call return
  // at once; the saved process id is what the destructor uses to stop the player.
  std::system(("cd '" + folder_.path() + "' && { " + xvfb_.env() + "SDL_AUDIODRIVER=dummy HOME='" + cfg +
               "' XDG_CONFIG_HOME='" + cfg + "' \"" + std::getenv("QUENDARO_GAME") +
               "\" -zoom 1 -autosnap 3 " + args + " >out.txt 2>err.txt & echo $! >player.pid; }")
                  .c_str());
  // At least 30 seconds of tries (300 pauses of 0.1); after that ready_ is still false.
  for (int tries = 0; tries < 300 && !ready_; ++tries) {
    pause(0.1);
    ready_ = locate();
  }
}

// The player's window: the one whose size is the game's page scaled. A
// game may change the scale when it starts, so it is looked up every time.
bool XvfbPlayer::locate() {
  const CommandRun ids = run_command("DISPLAY=" + xvfb_.display() + " xdotool search --onlyvisible --name '' 2>/dev/null");
  std::istringstream words(ids.out);
  std::string id;
  while (words >> id) {
    const CommandRun g =
        run_command("DISPLAY=" + xvfb_.display() + " xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    const int w = shell_value(g.out, "WIDTH"), h = shell_value(g.out, "HEIGHT");
    // Only a whole multiple of the page in both directions will do, compared by cross-multiplying
    // to avoid rounding. For a 320x200 page, 640x400 fits with scale 2, while 640x480 fails, as
    // 128000 is not 153600.
    if (w < page_.w || w % page_.w != 0 || w * page_.h != h * page_.w) continue;
    win_x_ = shell_value(g.out, "X");
    win_y_ = shell_value(g.out, "Y");
    scale_ = w / page_.w;
    win_w_ = w;
    win_h_ = h;
    win_id_ = id;
    return true;
  }
  // The size and id are cleared so that callers see no window; position and scale keep their last
  // values.
  win_w_ = win_h_ = 0;
  win_id_.clear();
  return false;
}

XvfbPlayer::~XvfbPlayer() {
  const std::string pid = folder_.at("player.pid");
  // Asks the player to end, checks up to 100 times at 0.1 second intervals whether it has gone,
  // and only then forces it. The call blocks until then, so the copy below comes after the
  // player's last writes. The display member is destroyed after this body and so outlasts the
  // player.
  std::system(("kill $(cat '" + pid + "') 2>/dev/null; for i in $(seq 100); do kill -0 $(cat '" + pid +
               "') 2>/dev/null || exit 0; sleep 0.1; done; kill -9 $(cat '" + pid + "') 2>/dev/null")
                  .c_str());
  // As the players' replays do: QUENDARO_KEEP_RUNS=FOLDER keeps what the run
  // left, to look at after the test has gone.
  if (const char* keep = std::getenv("QUENDARO_KEEP_RUNS")) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path to = std::filesystem::path(keep) / (test ? test->name() : "xvfb_player");
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(folder_.path(), to, std::filesystem::copy_options::recursive);
  }
}

RgbPicture XvfbPlayer::latest() {
  // With five shots the first two files are deleted and the fourth is loaded; with fewer than two
  // the result is empty.
  std::vector<std::string> shots = checkpoints(shots_folder_);
  // The newest may still be being written: the one before it is whole. The
  // older ones are not needed again.
  for (size_t i = 0; i + 3 < shots.size(); ++i) std::filesystem::remove(shots[i]);
  if (shots.size() >= 2) return load_rgb(shots[shots.size() - 2]);
  return {};
}

std::optional<test_support::TextAt> XvfbPlayer::wait_for(const std::string& text, double timeout) {
  for (double waited = 0; waited < timeout; waited += 0.2) {
    seen_ = latest();
    if (!seen_.empty()) {
      const std::vector<test_support::TextAt> at = test_support::find_text(seen_, text);
      if (!at.empty()) return at[0];
    }
    pause(0.2);
  }
  return std::nullopt;
}

bool XvfbPlayer::wait_gone(const std::string& text, double timeout) {
  for (double waited = 0; waited < timeout; waited += 0.2) {
    seen_ = latest();
    // An empty picture doesn't count as gone, or the wait would succeed before any screenshot
    // exists.
    if (!seen_.empty() && test_support::find_text(seen_, text).empty()) return true;
    pause(0.2);
  }
  return false;
}

RgbPicture XvfbPlayer::on_screen() {
  if (!locate()) return {};
  const std::string ppm = folder_.at("screen.ppm");
  std::system(("DISPLAY=" + xvfb_.display() + " import -window root -depth 8 '" + ppm + "' >/dev/null 2>&1").c_str());
  Image screen;
  if (!read_ppm(ppm, screen)) return {};
  RgbPicture out;
  out.w = win_w_;
  out.h = win_h_;
  out.bits = 24;
  // Cuts the window out of the capture of the whole display. Parts hanging over the edge become
  // opaque black, so the picture always has win_w_ * win_h_ pixels.
  for (int y = win_y_; y < win_y_ + win_h_; ++y)
    for (int x = win_x_; x < win_x_ + win_w_; ++x)
      out.px.push_back(x >= 0 && y >= 0 && x < screen.width && y < screen.height ? screen.at(x, y) : 0xFF000000u);
  return out;
}

// Like wait_for, but it looks at the display itself, not at the player's checkpoints.
std::optional<test_support::TextAt> XvfbPlayer::wait_on_screen(const std::string& text, double timeout) {
  for (double waited = 0; waited < timeout; waited += 0.2) {
    seen_ = on_screen();
    if (!seen_.empty()) {
      const std::vector<test_support::TextAt> at = test_support::find_text(seen_, text);
      if (!at.empty()) return at[0];
    }
    pause(0.2);
  }
  return std::nullopt;
}

void XvfbPlayer::xdo(const std::string& args) {
  std::system(("DISPLAY=" + xvfb_.display() + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

void XvfbPlayer::move(int x, int y) {
  locate();
  // Half the scale is added to aim at the middle of the enlarged pixel: with the window at 100 and
  // scale 2, x = 10 goes to 121.
  xdo("mousemove " + std::to_string(win_x_ + x * scale_ + scale_ / 2) + " " +
      std::to_string(win_y_ + y * scale_ + scale_ / 2));
  pause(0.3);
}

// Each button change gets ticks of its own.
void XvfbPlayer::click(int x, int y, int button) {
  move(x, y);
  xdo("mousedown " + std::to_string(button));
  pause(0.2);
  xdo("mouseup " + std::to_string(button));
  pause(0.4);
}

void XvfbPlayer::drag(int x, int y, int to_x, int to_y) {
  move(x, y);
  xdo("mousedown 1");
  pause(0.2);
  // Multiplying before dividing makes the eighth step land exactly on the target; a 10 pixel drag
  // goes through 1, 2, 3, 5 and so on to 10.
  for (int step = 1; step <= 8; ++step) move(x + (to_x - x) * step / 8, y + (to_y - y) * step / 8);
  pause(0.3);
  xdo("mouseup 1");
  pause(0.4);
}

// X reports a wheel notch as a click of a button, 4 for up and 5 for down.
void XvfbPlayer::wheel(int x, int y, int button, int notches) {
  move(x, y);
  for (int i = 0; i < notches; ++i) {
    xdo("click " + std::to_string(button));
    pause(0.3);
  }
}

void XvfbPlayer::key(const std::string& name) {
  xdo("keydown " + name);
  pause(0.15);
  xdo("keyup " + name);
  pause(0.4);
}

// The key stays down until let_go is called with the same name.
void XvfbPlayer::hold(const std::string& name) {
  xdo("keydown " + name);
  pause(0.3);
}

void XvfbPlayer::taps(const std::string& name, int count) {
  xdo("key --repeat " + std::to_string(count) + " --delay 150 " + name);
  pause(0.4);
}

void XvfbPlayer::let_go(const std::string& name) {
  xdo("keyup " + name);
  pause(0.3);
}

void XvfbPlayer::button_down(int button) {
  xdo("mousedown " + std::to_string(button));
  pause(0.3);
}

void XvfbPlayer::button_up(int button) {
  xdo("mouseup " + std::to_string(button));
  pause(0.3);
}

int XvfbPlayer::window_width() {
  // Refreshes the size first; it is 0 when no window fits.
  locate();
  return win_w_;
}

int XvfbPlayer::window_height() {
  locate();
  return win_h_;
}

std::string XvfbPlayer::window_title() {
  if (!locate()) return "";
  std::string title =
      run_command("DISPLAY=" + xvfb_.display() + " xdotool getwindowname " + win_id_ + " 2>/dev/null").out;
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  return title;
}

bool XvfbPlayer::full_screen() {
  const std::string xdo = "DISPLAY=" + xvfb_.display() + " xdotool ";
  std::istringstream root_id(run_command(xdo + "search --maxdepth 0 --name '' 2>/dev/null").out);
  std::string root;
  root_id >> root;
  std::istringstream screen(run_command(xdo + "getdisplaygeometry 2>/dev/null").out);
  int sw = 0, sh = 0;
  screen >> sw >> sh;
  std::istringstream ids(run_command(xdo + "search --onlyvisible --name '' 2>/dev/null").out);
  for (std::string id; ids >> id;) {
    // The root window always covers the display and would make every answer true.
    if (id == root) continue;
    const CommandRun g = run_command(xdo + "getwindowgeometry --shell " + id + " 2>/dev/null");
    if (shell_value(g.out, "X") == 0 && shell_value(g.out, "Y") == 0 && shell_value(g.out, "WIDTH") == sw &&
        shell_value(g.out, "HEIGHT") == sh)
      return true;
  }
  return false;
}

// These are display coordinates, not the page pixels that move() takes.
void XvfbPlayer::pointer(int& x, int& y) {
  const CommandRun r = run_command("DISPLAY=" + xvfb_.display() + " xdotool getmouselocation --shell 2>/dev/null");
  x = shell_value(r.out, "X");
  y = shell_value(r.out, "Y");
}

void XvfbPlayer::idle(double seconds) { pause(seconds); }

std::string XvfbPlayer::reports() const {
  return read_file(folder_.at("out.txt")) + read_file(folder_.at("err.txt")) + read_file(folder_.at("g_debug.txt"));
}
