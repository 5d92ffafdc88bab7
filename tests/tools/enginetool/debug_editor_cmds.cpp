// The editor link from outside: a test editor that listens on the channel's
// socket, takes the player as its one client and runs a list of steps.
#include "tools/enginetool/enginetool.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plays the editor's side of a socket conversation from a script. One client is accepted on a Unix
// socket, then the steps run in order against it, with text moving through an unescaping helper on
// the way out and a line buffer on the way in. Steps that check something print key=value lines
// and clear a shared verdict when they fail, yet later steps still run. Whatever the client sends
// after the last step is drained and printed before the verdict becomes the exit code.
constexpr int kWaitMs = 10000;

// Turns backslash escapes into bytes in one pass, so a step can carry line breaks and binary bytes
// on a single line. A backslash at the very end, or before a letter not listed here, is kept as it
// stands.
std::string c_unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        int value = 0, digits = 0;
        // Takes at most two hex digits, so a digit after them stays ordinary text: "\x414" becomes
        // "A4", because 4 * 16 + 1 = 65 is 'A' and the last 4 is copied on the next pass.
        while (digits < 2 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
          value = value * 16 + std::stoi(std::string(1, text[++i]), nullptr, 16);
          ++digits;
        }
        out += char(value);
        break;
      }
      default: out += '\\'; out += c; break;
    }
  }
  return out;
}

struct Peer {
  int fd = -1;
  // Bytes received but not yet handed out. One recv may bring several lines or part of one, so the
  // rest has to survive between calls.
  std::string pending;
  bool eof = false;

  // The next line within ms; false on timeout or end of stream.
  bool next_line(std::string& line, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // Buffered lines are served before eof or fd is looked at, so lines that arrived ahead of
      // the end of stream are still returned. A last piece without a line break never is.
      const size_t nl = pending.find('\n');
      if (nl != std::string::npos) {
        line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return true;
      }
      if (eof || fd < 0) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      // A timeout or an interrupted poll goes round again, and the deadline test above decides
      // whether to give up. The wait is recomputed each time, so data arriving in pieces cannot
      // stretch the total.
      if (poll(&p, 1, int(left)) <= 0) continue;
      char buf[65536];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        eof = true;
        continue;
      }
      pending.append(buf, size_t(n));
    }
  }

  // Loops because send may accept only part of the bytes on a stream socket. MSG_NOSIGNAL turns a
  // departed client into a false return instead of a SIGPIPE that would end the process.
  bool send_all(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += size_t(n);
    }
    return true;
  }
};

bool file_holds(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  return s.str().find(text) != std::string::npos;
}

// What a look at a picture file found: absent, whole, or cut short (an
// empty file, or fewer bytes than a BMP header says the file holds).
enum class Look { absent, whole, short_file };

// Judges the file from one complete read, so the size compared and the size reported belong to the
// same bytes. A non-empty file that does not start with "BM" counts as whole; size is left
// untouched when the file is absent.
Look look_at_picture(const std::string& path, size_t& size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Look::absent;
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  size = bytes.size();
  if (bytes.empty()) return Look::short_file;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    if (bytes.size() < 6) return Look::short_file;
    // The header's size field is little-endian in bytes 2 to 5: 36 10 00 00 (hex) gives 0x1036 =
    // 4150, so a file of 4149 bytes is short.
    const uint32_t declared = uint32_t(uint8_t(bytes[2])) | uint32_t(uint8_t(bytes[3])) << 8 |
                              uint32_t(uint8_t(bytes[4])) << 16 | uint32_t(uint8_t(bytes[5])) << 24;
    if (bytes.size() < declared) return Look::short_file;
  }
  return Look::whole;
}

// Returns a listening descriptor that the caller must close, or -1.
int listen_on(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must fit together with its terminating zero, hence >= and the + 1 in the copy. The
  // old name is then unlinked, since bind fails on a path that already exists.
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::string> read_steps(const std::string& steps) {
  std::string text = steps;
  std::error_code ec;
  // The error_code overload keeps step text that is no usable path from throwing; such text is
  // then taken as the steps themselves.
  if (fs::is_regular_file(steps, ec)) {
    std::ifstream in(steps, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

void print_line(const std::string& key, const std::string& value) {
  std::printf("%s=%s\n", key.c_str(), value.c_str());
  // Flushed line by line so that a reader on a pipe sees each result while later steps are still
  // waiting.
  std::fflush(stdout);
}

int editor_peer(const EngineArgs& args) {
  const std::string socket_path = args[0];
  const std::vector<std::string> steps = read_steps(args[1]);
  const int listener = listen_on(socket_path);
  if (listener < 0) return engine_fail("cannot listen on " + socket_path);
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 30000) <= 0) {
    close(listener);
    return engine_fail("no client came to " + socket_path);
  }
  Peer peer;
  peer.fd = accept(listener, nullptr, nullptr);
  // One client is all that is served. The accepted connection lives on without the listener and
  // without the socket's name in the file system.
  close(listener);
  ::unlink(socket_path.c_str());
  if (peer.fd < 0) return engine_fail("accept failed");
  // held is the verdict behind exit code 0 or 1; closed keeps later sends and the final drain away
  // from a descriptor that is gone.
  bool held = true;
  bool closed = false;
  for (const std::string& step : steps) {
    if (step.empty() || step[0] == '#') continue;
    const size_t space = step.find(' ');
    const std::string word = step.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : step.substr(space + 1);
    if (word == "send") {
      if (!closed && !peer.send_all(c_unescape(rest))) print_line("send_failed", rest);
    } else if (word == "expect") {
      std::string line;
      if (peer.next_line(line, kWaitMs)) {
        print_line("recv", line);
        // The received line has lost its line break, so the expected text is written without one.
        // A mismatch uses up the line, and the next expect looks at the one after it.
        if (line != c_unescape(rest)) held = false;
      } else {
        print_line("missing", rest);
        held = false;
      }
    } else if (word == "await") {
      const size_t sp = rest.find(' ');
      const std::string file = rest.substr(0, sp);
      const std::string text = sp == std::string::npos ? "" : c_unescape(rest.substr(sp + 1));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      // Seen once is enough: a file rewritten every frame may be empty at
      // the moment of a second look.
      bool seen = file_holds(file, text);
      while (!seen && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = file_holds(file, text);
      }
      if (!seen) {
        print_line("not_seen", rest);
        held = false;
      }
    } else if (word == "watch") {
      // Reads FILE over and over for MS milliseconds, as an editor showing
      // the forwarded screen would: once it has been seen it must always be
      // there and whole.
      const size_t sp = rest.find(' ');
      const std::string file = rest.substr(0, sp);
      const int ms = sp == std::string::npos ? 0 : std::atoi(rest.c_str() + sp + 1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      bool seen = false, bad = false;
      // Looks at least once, even with MS at 0. Absence is tolerated until the first whole look;
      // after that it prints "vanished=0" and stops. A short file stops the watch at once, seen
      // before or not.
      do {
        size_t size = 0;
        const Look look = look_at_picture(file, size);
        if (look == Look::whole) {
          seen = true;
        } else if (look == Look::short_file || seen) {
          print_line(look == Look::absent ? "vanished" : "short_read", std::to_string(size));
          bad = true;
        }
      } while (!bad && std::chrono::steady_clock::now() < deadline);
      if (!seen && !bad) print_line("not_seen", file);
      if (bad || !seen) held = false;
    } else if (word == "replace") {
      const size_t sp = rest.find(' ');
      const std::string src = rest.substr(0, sp);
      const std::string dest = sp == std::string::npos ? "" : rest.substr(sp + 1);
      std::error_code ec;
      // Copied under a temporary name beside DEST and then renamed over it, so a reader of DEST
      // finds the old file or the new one, never a half-copied one.
      const std::string temp = dest + ".peer-new";
      fs::copy_file(src, temp, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(temp, dest, ec);
      if (ec) {
        print_line("replace_failed", rest);
        held = false;
      }
    } else if (word == "close") {
      close(peer.fd);
      peer.fd = -1;
      closed = true;
    } else {
      return engine_fail("unknown step: " + step);
    }
  }
  if (!closed) {
    std::string line;
    for (;;) {
      // Each further line gets up to 20 seconds. Such lines are printed but do not change the
      // verdict; "eof=1" tells a client that hung up from one that merely went silent.
      if (peer.next_line(line, 2 * kWaitMs)) {
        print_line("recv", line);
        continue;
      }
      if (peer.eof) print_line("eof", "1");
      break;
    }
    close(peer.fd);
  }
  return held ? 0 : 1;
}

const EngineCommand editor_peer_command(
    "editor-peer",
    "SOCKET STEPS  a test editor on SOCKET running STEPS (a file, or the text), one a line: "
    "send TEXT, expect TEXT, await FILE TEXT, watch FILE MS, replace SRC DEST, close",
    2, editor_peer);

}  // namespace
