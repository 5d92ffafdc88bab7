// A game "playing" from a test's folder: the working folder and the debug log
// are there, and its lumps are "<folder>/game.*". The log and the error
// reporter start afresh, reports go straight to "g_debug.txt", and error
// screens never wait for a key. All of it is undone when the object goes
// (the folder itself is the caller's).
//
//   fixtures::TempDir dir{"qnd_palette"};
//   GameInFolder game(dir.path());
#pragma once
#include <string>

class GameInFolder {
 public:
  explicit GameInFolder(const std::string& folder);
  ~GameInFolder();
  GameInFolder(const GameInFolder&) = delete;
  GameInFolder& operator=(const GameInFolder&) = delete;
};
