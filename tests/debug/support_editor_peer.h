// The player beside a test editor (enginetool editor-peer): the demo game
// copied as the editor's working folder W, the steps run by the peer, and
// what both sides left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/version.h"

#include "fixtures/lumps.h"
#include "support/test_files.h"

struct EditorRun {
  CommandRun player;
  std::string peer;       // what editor-peer printed
  int peer_exit = -1;
  std::string log;
};

class EditorPeerRun : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_editor_peer"};
  std::string work;

  void SetUp() override;

  // The editor's version is the player's own unless given: another version
  // gets a warning box, which under a replay would take the replay's keys.
  std::string handshake(const std::string& editor_version = short_version()) const {
    return "send V QUENDARO,4,x," + editor_version + "\\nG " + work + "\\nW " + work + "\\n\n";
  }
  // Waits until the player took the working folder, so that notices reach a
  // playing game.
  std::string linked() const { return "await " + dir.at("g_debug.txt") + " Vantor working folder\n"; }

  // The peer runs steps; the player gets extra_args after the usual ones.
  EditorRun run(const std::string& steps, const std::string& extra_args = "");
  // The hash of every file in W.
  std::map<std::string, int64_t> hashes() const;
};

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
