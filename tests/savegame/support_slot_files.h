// Writers of small save slot documents for the slot menu and text code
// tests: only the nodes the previews and codes read.
#pragma once
#include <string>
#include <vector>

struct SlotHero {
  int party_slot;
  int id;
  std::string name;
  int level = 1;
  int pic = 0;
  int pal = -1;
};

struct SlotFile {
  bool with_map = true;
  int map = 0;
  std::vector<SlotHero> heroes;
  int days = 0, hours = 0, minutes = 0;
  std::vector<std::pair<int, int>> globals;           // id, value
  std::vector<std::pair<int, std::string>> strings;   // id, text
};

// Writes the document to path; false when it could not be written.
bool write_slot_file(const std::string& path, const SlotFile& slot);
