// The settings and tools menu of the slice editor as a class, for tests.
#pragma once
#include <cstdint>
#include <string>

#include "sliceedit/modular_menu.h"

struct Slice;
struct SliceEditState;

class SliceEditSettingsMenu : public ModularMenu {
 public:
  SliceEditSettingsMenu(SliceEditState& state, Slice*& tree_root, bool is_limited)
      : editor(state), root(tree_root), limited(is_limited ? -1 : 0) {
    floating = -1;
    menuopts.edged = -1;
    title = "Slice editor settings/tools (F8)";
    helpkey = "sliceedit_settings";
  }
  SliceEditState& editor;
  Slice*& root;
  int32_t limited;

  void update() override;
  void each_tick() override;
};

// The name of a hide mode, "Invalid value N" outside 0..3.
std::string hide_mode_caption(int32_t mode);
