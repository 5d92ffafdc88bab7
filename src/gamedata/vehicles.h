// Vehicle definitions: record N of the game's ".veh" lump.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct VehicleDef {
  std::string name;  // at most 15 characters
  int speed = 0;     // the leader's walking speed while riding; 3 means 10
  int random_battles = 0;  // -1 none, 1+ that formation set, else the map's own
  int use_button = 0;      // -2 nothing, -1 main menu, 0 dismount, N script N
  int menu_button = 0;
  int riding_tag = 0;
  int on_mount = 0;  // 0 nothing, N > 0 text box N, N < 0 script -N
  int on_dismount = 0;
  int override_walls = 0;  // terrain on which walls are passed while riding
  int blocked_by = 0;
  int mount_from = 0;
  int dismount_to = 0;
  int elevation = 0;  // pixels; 0 on the ground
  // 0 pass walls, 1 (unused), 2 step-on NPCs fire, 3 doors work, 4 show
  // leader, 5 show party, 6 dismount ahead, 7 dismount onto the tile ahead,
  // 8 no shadow, 9 harm-tile immunity.
  std::array<bool, 10> flags{};
};

constexpr int vehicle_record_words = 40;

// Fills vehicle from record n of file; a record past the end reads as zeros.
void load_vehicle_data(const std::string& file, VehicleDef& vehicle, int n);
// Fills vehicle from the words of a record.
void vehicle_from_words(const std::array<int32_t, vehicle_record_words>& words, VehicleDef& vehicle);
