// The file and game browser's listing: which drives, path parts, folders
// and files a folder shows in a browse mode, what each entry says about
// itself, and their order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "core/xypair.h"

enum BrowseMode : int32_t {
  browseAny = 0,
  browseMusic = 1,
  browseSound = 2,
  browseGames = 3,
  browseReload = 4,
  browseScriptSources = 5,
  browseImages = 6,
  browseFullScreenImages = 7,
  browsePalettes = 8,
  browsePalettedImages = 9,
  browseFolders = 10,
  browseTilemaps = 11,
};

enum BrowseEntryKind : int32_t {
  bkDrive = 0,
  bkParentDir = 1,
  bkSubDir = 2,
  bkSelectable = 3,
  bkRoot = 4,
  bkUnselectable = 6,
};

struct BrowseMenuEntry {
  int32_t kind = 0;
  std::string filename;
  std::string display_name;
  std::string caption;
  std::string about;
};

struct FilePreviewer;

struct BrowserState {
  std::string nowdir;   // ends in "/"; empty while only drives are shown
  MenuState menu;
  int32_t mode = 0;
  bool show_progress = false;
  int32_t progress = 0;
  int32_t drive_count = 0;
  std::string info;
  bool is_game_browser = false;
  bool show_hidden = false;
  bool refresh_drives = false;
  std::string fmask;
  FilePreviewer* previewer = nullptr;   // owned by browse
  XYPair preview_area;                  // the free area right of the list
};

// Rebuilds entries for state.nowdir and state.mode; state.menu.last is the
// last entry, state.menu.pt the entry the cursor starts on.
void build_listing(std::vector<BrowseMenuEntry>& entries, BrowserState& state);
void browse_add_files(const std::string& mask, int attribute, BrowserState& state,
                      std::vector<BrowseMenuEntry>& entries);
// The browse order of the entries from start on: natural order of captions
// (letter case ignored), then grouped by kind, keeping that order in a group.
void sort_browse_entries(std::vector<BrowseMenuEntry>& entries, size_t start, size_t end);

bool browse_check_reload_document(const std::string& path, std::string& about);
bool looks_like_script_source(const std::string& path);
// 1-based position of the first word start of text where typed matches, 0
// for none; words beginning with skip are passed over unless typed does.
int find_word_start_match(const std::string& text, const std::string& typed, const std::string& skip);
