// The editor link's share of a tick: the idle per-tick hook beside a bare
// non-blocking recv on the same socket (goal: at most 2x), and 1 000
// distinct changed-lump notices read in one tick beside inserting the same
// names into a hash set (goal: at most 3x). Every notice is logged as a
// "msg: " line, each line one write to the debug log (kept open and looked
// at with one fstat before each line), so BM_ThousandBareLogLines shows the
// floor of that: 1 000 fstat + write pairs on a file in the same folder.
// The log goes to the current folder, as a test play's log goes to the
// game's folder (run from a tmpfs and from a disk folder to see both); it
// is emptied between rounds so that it never reaches its size cap.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <unordered_set>
#include <vector>

#include "peer_ratio.h"
#include "core/channel.h"
#include "core/debuglog.h"
#include "debug/editor_link.h"
#include "game/commandline.h"
#include "game/game_flow.h"
#include "support/debug_state_hooks.h"

namespace {

// The debug log of a game started by the editor: in an absolute folder,
// past start-up.
struct BenchLog {
  BenchLog() {
    log_dir = std::filesystem::current_path().string() + "/";
    debug_in_startup = false;
    empty();
  }
  ~BenchLog() { std::filesystem::remove(log_dir + "g_debug.txt"); }
  static void empty() {
    std::error_code ec;
    std::filesystem::resize_file(log_dir + "g_debug.txt", 0, ec);
  }
};

struct LinkedChannel {
  int fds[2] = {-1, -1};
  BenchLog log;
  LinkedChannel() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    vantor_channel = new IPCChannel;
    vantor_channel->read_handle = vantor_channel->write_handle = fds[0];
    cmdline.spawned_from_vantor = true;
    editor_link.handshake_done = true;
    game_opened = true;
  }
  ~LinkedChannel() {
    if (vantor_channel) channel_close(vantor_channel);
    close(fds[1]);
    game_opened = false;
    cmdline.spawned_from_vantor = false;
    reset_editor_link();
  }
};

std::vector<std::string> names() {
  std::vector<std::string> n;
  for (int i = 0; i < 1000; ++i) n.push_back("lump" + std::to_string(i) + ".xyz");
  return n;
}

void BM_EditorLinkTickIdle(benchmark::State& state) {
  LinkedChannel link;
  double total = 0;
  for (auto _ : state) total += peer_ratio::seconds([] { editor_link_tick(); });
  peer_ratio::record_ours("tick", total, state);
}
BENCHMARK(BM_EditorLinkTickIdle);

void BM_BareNonBlockingRecv(benchmark::State& state) {
  LinkedChannel link;
  char buf[4096];
  double total = 0;
  for (auto _ : state)
    total += peer_ratio::seconds([&] {
      benchmark::DoNotOptimize(recv(link.fds[0], buf, sizeof buf, MSG_DONTWAIT));
    });
  peer_ratio::report_peer("tick", total, state);
}
BENCHMARK(BM_BareNonBlockingRecv);

void BM_ThousandChangedLumpNotices(benchmark::State& state) {
  LinkedChannel link;
  std::string bytes;
  for (const std::string& n : names()) bytes += "M " + n + "\n";
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor_link.modified_lumps.clear();
    BenchLog::empty();
    send(link.fds[1], bytes.data(), bytes.size(), 0);
    state.ResumeTiming();
    total += peer_ratio::seconds([] { drain_editor_messages(); });
  }
  peer_ratio::record_ours("notices", total, state);
}
BENCHMARK(BM_ThousandChangedLumpNotices);

void BM_ThousandBareLogLines(benchmark::State& state) {
  const std::string path = std::filesystem::current_path().string() + "/bare_log_lines.txt";
  std::vector<std::string> lines;
  for (const std::string& n : names()) lines.push_back("msg: M " + n + "\r\n");
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(ftruncate(fd, 0));
    state.ResumeTiming();
    for (const std::string& l : lines) {
      struct stat st {};
      benchmark::DoNotOptimize(fstat(fd, &st));
      benchmark::DoNotOptimize(write(fd, l.data(), l.size()));
    }
  }
  close(fd);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ThousandBareLogLines);

void BM_ThousandNamesIntoAHashSet(benchmark::State& state) {
  const std::vector<std::string> list = names();
  double total = 0;
  for (auto _ : state) {
    std::unordered_set<std::string> set;
    total += peer_ratio::seconds([&] {
      for (const std::string& n : list) set.insert(n);
    });
    benchmark::DoNotOptimize(set);
  }
  peer_ratio::report_peer("notices", total, state);
}
BENCHMARK(BM_ThousandNamesIntoAHashSet);

}  // namespace
