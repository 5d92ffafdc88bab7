// A floating list of the standard animation names, from which the author
// picks the animation a slice should play.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sliceedit/modular_menu.h"

struct AnimationNameEntry {
  std::string name;
  int32_t kinds;   // bit set of sprite kinds; 65535 all
  std::string description;
};
// The thirteen standard names, then an entry with an empty name.
const std::vector<AnimationNameEntry>& standard_animation_names();

class AnimationNamePicker : public ModularMenu {
 public:
  AnimationNamePicker(const std::vector<AnimationNameEntry>& names, int32_t kind_mask, bool allow_none);
  std::vector<int32_t> row_name_index;   // -1 "Cancel", -2 "None"
  std::string prompt;
  int32_t picked_row = -1;
  const std::vector<AnimationNameEntry>* names;
  int32_t kind_mask;
  int32_t allow_none;

  void update() override;
  void each_tick() override;
  void draw_underlays() override;
  // The answer: "" for nothing or "Cancel", "(none)" for "None", else the name.
  std::string picked_name() const;
};

std::string pick_name_from_table(const std::string& prompt, const std::vector<AnimationNameEntry>& names,
                                 const std::string& helpkey, int32_t kind_mask, bool allow_none);
std::string pick_animation_name(const std::string& prompt, int32_t kind_mask, bool allow_none);
