// The save and load slot menus: a modal screen listing save slots with a
// preview of each, returning the slot picked or a code.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "savegame/slot_preview.h"

// One listed slot: its preview and what the menu draws of it.
struct SlotMenuRow {
  SaveSlotPreview preview;
  std::string map_title;
  std::string level_text;
  std::array<GraphicPair, 4> sprites{};
};

// What a slot menu shows when it opens (sprites not loaded).
struct SlotMenuSetup {
  bool loading = false;
  bool at_title = false;
  bool exit_allowed = true;    // "EXIT" drawn and reachable, cancel works
  int last = 3;                // slots 0..last listed
  int cursor = 0;              // a slot, -1 top-left button, -2 "EXIT"
  std::string left_caption;    // "CANCEL" or, at the title, "NEW GAME"
  std::string exit_caption;    // at the title only
  std::vector<SlotMenuRow> rows;
  bool any_used() const;
};
SlotMenuSetup slot_menu_setup(bool loading, bool at_title);

// The slot picked (from 0); -1 new game or nothing to load; -2 cancelled.
int slot_menu(bool loading, bool at_title, bool refuse_sound);
int pick_save_slot();
int pick_load_slot(bool at_title, bool refuse_sound);
