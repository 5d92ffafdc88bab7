// The menu with which the slice editor picks one of the game's own slice
// collections by number, drawn as a live preview behind the rows.
#pragma once
#include <cstdint>

#include "sliceedit/modular_menu.h"

struct Slice;

class CollectionPickerMenu : public ModularMenu {
 public:
  int32_t shown_id = 0;
  int32_t picked_id = -1;       // -1: cancelled
  Slice* preview_root = nullptr;  // made and deleted by the caller
  Slice* preview = nullptr;
  // Under preview_root the preview is freed with it, by the caller, and
  // this menu must not free it again.
  bool preview_in_root = false;

  ~CollectionPickerMenu() override;
  void update() override;
  void each_tick() override;
  void draw_underlays() override;
};
