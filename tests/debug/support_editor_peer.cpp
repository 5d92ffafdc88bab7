/*
 * Runs the player against a test editor process over a socket and gathers what both leave behind.
 * SetUp writes the demo game and its working copy, run starts the two processes and reads their
 * output files back, and hashes lets a test compare the working copy before and after.
 */
#include "debug/support_editor_peer.h"

#include <cstdlib>
#include <filesystem>

#include "fixtures/demo_game.h"
#include "storage/records.h"

namespace fs = std::filesystem;

void EditorPeerRun::SetUp() {
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  work = dir.at("W");
  fs::copy(dir.at("demo.rpgdir"), work, fs::copy_options::recursive);
  fs::create_directories(dir.at("tmp"));
}

// Starts the peer in the background and waits for its socket to appear, at most 500 * 0.01 = 5
// seconds of sleeping, before starting the player. The player's exit code is saved before wait
// replaces $?, then becomes the script's own, while the peer's goes through peer_exit.txt.
// extra_args is not quoted, so the shell splits it into separate arguments.
EditorRun EditorPeerRun::run(const std::string& steps, const std::string& extra_args) {
  fixtures::write_file_bytes(dir.at("steps.txt"), steps);
  const std::string socket = dir.at("sock/ch");
  const std::string script =
      "'" + std::string(std::getenv("ENGINETOOL")) + "' editor-peer '" + socket +
      "' steps.txt >peer.txt 2>peer_err.txt & peer=$!; "
      "i=0; while [ $i -lt 500 ] && [ ! -S '" + socket + "' ]; do sleep 0.01; i=$((i+1)); done; "
      "TMPDIR='" + dir.at("tmp") + "' timeout 60 '" + std::getenv("QUENDARO_GAME") +
      "' -from_Vantor '" + socket + "' -autotest -runfast -print " + extra_args +
      " </dev/null >out.txt 2>err.txt; "
      "code=$?; wait $peer; echo $? >peer_exit.txt; exit $code";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  EditorRun r;
  r.player = run_command("cd '" + dir.path() + "' && bash run.sh");
  r.peer = read_file(dir.at("peer.txt"));
  r.peer_exit = std::atoi(read_file(dir.at("peer_exit.txt")).c_str());
  r.log = read_file(dir.at("g_debug.txt"));
  return r;
}

std::map<std::string, int64_t> EditorPeerRun::hashes() const {
  std::map<std::string, int64_t> h;
  for (const auto& entry : fs::directory_iterator(work))
    h[entry.path().filename().string()] = file_hash_of(entry.path().string());
  return h;
}
