// Running enginetool in a real X window under Xvfb for the framebuffer back
// end's tests: a server of a given depth and size, running a command in it,
// and reading the root window back as a PPM image.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/os.h"

inline bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

inline bool read_ppm(const std::string& path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.width >> img.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0) return false;
  img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  return static_cast<bool>(in);
}

class XvfbServer {
 public:
  // -noreset: an X server resets itself when its last client leaves, and SDL
  // opens, closes and reopens the display while starting.
  // -displayfd: the server itself takes the first display number no other
  // server holds and writes it once it accepts clients. Picking a number
  // here and starting a server on it races with other tests and with
  // servers started by hand (this system's Xvfb leaves no lock files to look
  // at), and a lost race would put the test into someone else's server.
  XvfbServer(const std::string& screen, const std::filesystem::path& dir) : dir_(dir) {
    const std::string number_file = (dir_ / "xvfb.display").string();
    std::filesystem::remove(number_file);
    std::system(("Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp -noreset 3>" + number_file + " >" +
                 (dir_ / "xvfb.log").string() + " 2>&1 & echo $! >" + (dir_ / "xvfb.pid").string())
                    .c_str());
    const std::string wait = "for i in $(seq 600); do grep -q '[0-9]' " + number_file +
                             " 2>/dev/null && exit 0; sleep 0.1; done; exit 1";
    if (std::system(wait.c_str()) != 0) return;
    std::ifstream in(number_file);
    ok_ = static_cast<bool>(in >> display_);
  }
  // The server goes with the test: left running, every test would leave one
  // more server holding a display number and its memory.
  ~XvfbServer() {
    std::system(("kill $(cat '" + (dir_ / "xvfb.pid").string() + "') 2>/dev/null").c_str());
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool ok() const { return ok_; }
  // The environment that puts a program into this server's window.
  std::string env() const {
    return "DISPLAY=:" + std::to_string(display_) + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 ";
  }
  std::string display() const { return ":" + std::to_string(display_); }

  // Runs "enginetool display ARGS" and reads the root window back once the
  // page is shown.
  bool capture(const std::string& display_args, Image& img) {
    const std::string ready = (dir_ / "ready.txt").string(), ppm = (dir_ / "root.ppm").string();
    std::filesystem::remove(ready);
    std::string cmd = "cd " + dir_.string() + " && (" + env() + "SDL_VIDEO_CENTERED=1 \"" +
                      std::getenv("ENGINETOOL") + "\" display " + display_args + " >" + ready +
                      " 2>&1 & pid=$!; for i in $(seq 600); do grep -q presented " + ready +
                      " && break; sleep 0.1; done; sleep 0.5; DISPLAY=" + display() +
                      " import -window root -depth 8 " + ppm + "; kill $pid; wait $pid; exit 0)";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream said(ready);
    std::string text((std::istreambuf_iterator<char>(said)), {});
    return text.find("presented") != std::string::npos && read_ppm(ppm, img);
  }

 private:
  std::filesystem::path dir_;
  int display_ = 0;
  bool ok_ = false;
};

// The shell words that start `game` with `args` in the background in `dir`
// on the server's display, its home, settings and temporary folders under
// dir, its output in dir/out.txt, and go on once the player has made its
// window (it logs into dir with "-log ."). `$pid` is the player. They open a
// subshell that the caller's words close.
inline std::string player_in_background(const std::string& dir, const XvfbServer& xvfb, const std::string& game,
                                        const std::string& args) {
  return "cd '" + dir + "' && (HOME='" + dir + "/home' XDG_CONFIG_HOME='" + dir + "/home/.config' TMPDIR='" + dir +
         "/tmp' SDL_AUDIODRIVER=dummy " + xvfb.env() + "'" + game + "' " + args + " >out.txt 2>&1 & pid=$!; " +
         "for i in $(seq 600); do grep -q 'setvideomode' g_debug.txt 2>/dev/null && break; sleep 0.1; done; ";
}
