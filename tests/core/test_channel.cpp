// The editor channel against a peer written here: a listening Unix-domain
// socket in the test's own folder, standing in for the editor. The peer needs
// the socket calls themselves, so this test (unlike the code it tests) uses
// the POSIX headers directly.
#include "core/channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/debuglog.h"
#include "support/core_state_hooks.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

int listen_at(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 4) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// The editor's end: listens at a path and talks to the one client.
class EditorPeer {
 public:
  explicit EditorPeer(const std::string& path) : listen_fd_(listen_at(path)) {}
  ~EditorPeer() {
    hang_up();
    if (listen_fd_ >= 0) close(listen_fd_);
  }
  bool listening() const { return listen_fd_ >= 0; }
  // After the player has connected (connect returns once queued).
  bool accept_client() {
    conn_fd_ = accept(listen_fd_, nullptr, nullptr);
    return conn_fd_ >= 0;
  }
  // One write of all the bytes, as the editor sends a line.
  void send_bytes(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = send(conn_fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (put <= 0) return;
      done += static_cast<size_t>(put);
    }
  }
  std::string receive(size_t count) {
    std::string out(count, '\0');
    size_t done = 0;
    while (done < count) {
      ssize_t got = recv(conn_fd_, out.data() + done, count - done, 0);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    out.resize(done);
    return out;
  }
  void hang_up() {
    if (conn_fd_ >= 0) close(conn_fd_);
    conn_fd_ = -1;
  }

 private:
  int listen_fd_ = -1;
  int conn_fd_ = -1;
};

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_debug_log_state();
    std::random_device rd;
    dir = fs::temp_directory_path() / ("qnd_chan_" + std::to_string(rd() % 1000000));
    fs::create_directories(dir);
    log_dir = dir.string() + "/";
    sock = (dir / "editor.sock").string();
  }
  void TearDown() override {
    channel_close(channel);
    reset_debug_log_state();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string log() const { return read_file(dir / "g_debug.txt"); }

  // Opens the channel to a new peer and accepts it on the peer's side.
  std::unique_ptr<EditorPeer> connected_peer() {
    auto peer = std::make_unique<EditorPeer>(sock);
    EXPECT_TRUE(peer->listening());
    EXPECT_EQ(channel_open_client(channel, sock), -1);
    EXPECT_NE(channel, nullptr);
    EXPECT_TRUE(peer->accept_client());
    return peer;
  }

  // Polls as the main loop does, once per tick, until a line or a close.
  int poll_until_line_or_closed(std::string& line) {
    while (channel) {
      if (channel_input_line(channel, line)) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  }

  fs::path dir;
  std::string sock;
  IPCChannel* channel = nullptr;
};

}  // namespace

TEST_F(ChannelTest, LinesTravelBothWays) {
  auto peer = connected_peer();
  std::string line = "stale";

  // Nothing sent: no line, the channel stays open and nothing is counted.
  EXPECT_EQ(channel_input_line(channel, line), 0);
  EXPECT_EQ(line, "");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->bytes_announced, 0);

  // Longer than any one chunk of old: still one line, without its "\n".
  std::string long_line(1200, 'x');
  long_line[0] = 'M';
  long_line[1199] = 'z';
  peer->send_bytes(long_line + "\n");
  EXPECT_EQ(poll_until_line_or_closed(line), 1);
  EXPECT_EQ(line, long_line);

  // Two lines in one write: the second comes from what was already read,
  // and a "\r" before the "\n" stays in the line.
  peer->send_bytes("G first\r\nQ\n");
  EXPECT_EQ(poll_until_line_or_closed(line), 1);
  EXPECT_EQ(line, "G first\r");
  int64_t announced = channel->bytes_announced;
  EXPECT_EQ(channel_input_line(channel, line), 1);
  EXPECT_EQ(line, "Q");
  EXPECT_EQ(channel->bytes_announced, announced);
  EXPECT_EQ(channel->bytes_consumed, channel->bytes_announced);
  EXPECT_EQ(channel_input_line(channel, line), 0);

  // A line that arrives in two parts waits for its end without blocking.
  peer->send_bytes("PAL 1");
  while (channel && channel->read_buffer.empty()) {
    EXPECT_EQ(channel_input_line(channel, line), 0);
    EXPECT_EQ(line, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(channel, nullptr);
  peer->send_bytes("7\n");
  EXPECT_EQ(poll_until_line_or_closed(line), 1);
  EXPECT_EQ(line, "PAL 17");

  // The player's lines reach the editor whole, each with one "\n".
  EXPECT_EQ(channel_write_line(channel, "V 3"), -1);
  EXPECT_EQ(channel_write(channel, "ab", 2), -1);
  EXPECT_EQ(peer->receive(6), "V 3\nab");
  EXPECT_EQ(log(), "");
}

TEST_F(ChannelTest, EditorHangingUpClosesTheChannelOnceAndQuietly) {
  struct Case {
    const char* name;
    std::string sent_before_close;
    std::string expected_log;
    std::string partial_line;
  } cases[] = {
      {"idle", "", "PeekNamedPipe error (closing) : Broken pipe", ""},
      {"mid-line", "SCREEN", "pipe read error (closing): Broken pipe", "SCREEN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_debug_log_state();
    log_dir = dir.string() + "/";
    sock = (dir / ("sock_" + std::string(c.name))).string();
    auto peer = connected_peer();
    std::string line;
    if (!c.sent_before_close.empty()) {
      peer->send_bytes(c.sent_before_close);
      while (channel->read_buffer.empty()) {
        EXPECT_EQ(channel_input_line(channel, line), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    peer->hang_up();
    EXPECT_EQ(poll_until_line_or_closed(line), 0);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(line, c.partial_line);
    std::string after_close = log();
    EXPECT_NE(after_close.find(c.expected_log), std::string::npos) << after_close;
    // A plain line, not counted as an error.
    EXPECT_EQ(after_close.find("! "), std::string::npos) << after_close;

    // Later calls give nothing and log nothing.
    EXPECT_EQ(channel_input_line(channel, line), 0);
    EXPECT_EQ(channel_write_line(channel, "M"), 0);
    channel_close(channel);
    EXPECT_EQ(log(), after_close);
  }
}

TEST_F(ChannelTest, WritingToAnEditorThatHasGoneClosesTheChannel) {
  auto peer = connected_peer();
  peer->hang_up();
  EXPECT_EQ(channel_write_line(channel, "hello"), 0);
  EXPECT_EQ(channel, nullptr);
  EXPECT_NE(log().find("channel_write error (closing) (wrote 0 of 6): Broken pipe"),
            std::string::npos)
      << log();
}

TEST_F(ChannelTest, WithoutAChannelNothingHappensAndNothingIsLogged) {
  std::string line = "x";
  EXPECT_EQ(channel_write(channel, "abc", 3), 0);
  EXPECT_EQ(channel_write_line(channel, "abc"), 0);
  EXPECT_EQ(channel_input_line(channel, line), 0);
  EXPECT_EQ(line, "");
  channel_close(channel);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(log(), "");
}

TEST_F(ChannelTest, OpeningAgainClosesTheOldChannelWithAnError) {
  auto first = connected_peer();
  EditorPeer second((dir / "second.sock").string());
  ASSERT_TRUE(second.listening());
  EXPECT_EQ(channel_open_client(channel, (dir / "second.sock").string()), -1);
  EXPECT_NE(channel, nullptr);
  EXPECT_NE(log().find("! channel_open_client: forgot to close"), std::string::npos) << log();
  // The first editor sees its end closed.
  EXPECT_EQ(first->receive(1), "");
}

TEST_F(ChannelTest, WhatIsNotAListeningSocketIsRefused) {
  std::ofstream(dir / "plain.txt") << "not a socket";
  struct Case {
    std::string path;
    std::string error_text;
  } cases[] = {
      {(dir / "plain.txt").string(), "Socket operation on non-socket"},
      {(dir / "missing.sock").string(), "No such file or directory"},
      {(dir / std::string(200, 'n')).string(), "File name too long"},
  };
  for (const auto& c : cases) {
    reset_debug_log_state();
    log_dir = dir.string() + "/";
    EXPECT_EQ(channel_open_client(channel, c.path), 0) << c.path;
    EXPECT_EQ(channel, nullptr);
    EXPECT_NE(log().find("! channel_open_client: could not open: " + c.error_text),
              std::string::npos)
        << log();
  }
}

TEST_F(ChannelTest, BackslashesInTheNameAreSeparators) {
  EditorPeer peer(sock);
  ASSERT_TRUE(peer.listening());
  std::string name = sock;
  name[name.rfind('/')] = '\\';
  EXPECT_EQ(channel_open_client(channel, name), -1);
}

TEST_F(ChannelTest, LinesBreakingTheProtocolCloseTheChannel) {
  struct Case {
    const char* name;
    size_t length;  // of the line, without "\n"
    bool zero_byte;
    bool accepted;
  } cases[] = {
      {"at the cap", channel_max_line_bytes, false, true},
      {"over the cap", channel_max_line_bytes + 1, false, false},
      {"zero byte", 10, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_debug_log_state();
    log_dir = dir.string() + "/";
    sock = (dir / ("cap_" + std::to_string(c.length) + (c.zero_byte ? "z" : ""))).string();
    auto peer = connected_peer();
    std::string sent(c.length, 'a');
    if (c.zero_byte) sent[4] = '\0';
    // The editor's write blocks until the player has read enough of it.
    std::thread writer([&] { peer->send_bytes(sent + "\nQ\n"); });
    std::string line;
    int got = poll_until_line_or_closed(line);
    if (c.accepted) {
      EXPECT_EQ(got, 1);
      EXPECT_EQ(line.size(), c.length);
      EXPECT_EQ(poll_until_line_or_closed(line), 1);
      EXPECT_EQ(line, "Q");
      channel_close(channel);
    } else {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(channel, nullptr);
      EXPECT_NE(log().find("pipe read error (closing): "), std::string::npos);
    }
    peer->hang_up();  // lets a writer still blocked in send finish
    writer.join();
  }
}

TEST_F(ChannelTest, LinesSplitAnywhereComeOutWholeAndInOrder) {
  auto peer = connected_peer();
  std::mt19937 rng(7);
  std::vector<std::string> sent;
  std::string stream;
  for (int i = 0; i < 400; ++i) {
    sent.push_back("M lump" + std::string(rng() % 40, char('a' + i % 26)) + std::to_string(i));
    stream += sent.back() + "\n";
  }
  // Chunks cut at any byte, several lines or a part of one each; every
  // chunk is read to its end before the next is sent.
  std::vector<std::string> got;
  std::string line;
  for (size_t at = 0; at < stream.size();) {
    const size_t take = std::min<size_t>(1 + rng() % 300, stream.size() - at);
    peer->send_bytes(stream.substr(at, take));
    at += take;
    const int64_t want = int64_t(at);
    while (channel && channel->bytes_announced < want) {
      while (channel_input_line(channel, line)) got.push_back(line);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (channel_input_line(channel, line)) got.push_back(line);
    ASSERT_NE(channel, nullptr);
  }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(channel->bytes_consumed, int64_t(stream.size()));
  EXPECT_TRUE(channel->read_buffer.empty());

  // A line breaking the protocol behind a good one in the same read: the
  // good one is handed out, then the channel closes.
  peer->send_bytes(std::string("P\nbad\0line\nQ\n", 13));
  EXPECT_EQ(poll_until_line_or_closed(line), 1);
  EXPECT_EQ(line, "P");
  EXPECT_EQ(channel_input_line(channel, line), 0);
  EXPECT_EQ(channel, nullptr);
  EXPECT_NE(log().find("pipe read error (closing): zero byte in a line"), std::string::npos) << log();
}

// The peer's user comes from the system, so a process of another user
// listening at the path is refused however it answers.
TEST_F(ChannelTest, AnEditorOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(release[1]);
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    int fd = listen_at(sock);
    char byte = fd >= 0 ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    // Stay until the test is done with the socket.
    if (read(release[0], &byte, 1) < 0) _exit(4);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');

  EXPECT_EQ(channel_open_client(channel, sock), 0);
  EXPECT_EQ(channel, nullptr);
  EXPECT_NE(log().find("! channel_open_client: could not open: the other end runs as another "
                       "user (uid 65534)"),
            std::string::npos)
      << log();

  close(release[1]);
  close(ready[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
