// Reading a vehicle definition record.
#include "gamedata/vehicles.h"

#include <algorithm>
#include <cstdint>

#include "storage/records.h"

void load_vehicle_data(const std::string& file, VehicleDef& vehicle, int n) {
  std::array<int32_t, vehicle_record_words> words{};
  loadrecord(words, file, vehicle_record_words, n);
  vehicle_from_words(words, vehicle);
}

void vehicle_from_words(const std::array<int32_t, vehicle_record_words>& words, VehicleDef& vehicle) {
  // Byte 0 is the name length; a value past 15 is cut to 15 so the name never
  // reads past its 16 bytes.
  const int length = std::min(words[0] & 0xFF, 15);
  vehicle.name.clear();
  for (int i = 1; i <= length; ++i)
    vehicle.name += char((words[size_t(i / 2)] >> (8 * (i % 2))) & 0xFF);
  int* const values[12] = {&vehicle.speed,       &vehicle.random_battles, &vehicle.use_button,
                           &vehicle.menu_button, &vehicle.riding_tag,     &vehicle.on_mount,
                           &vehicle.on_dismount, &vehicle.override_walls, &vehicle.blocked_by,
                           &vehicle.mount_from,  &vehicle.dismount_to,    &vehicle.elevation};
  *values[0] = int16_t(words[8]);
  for (int k = 1; k < 12; ++k) *values[k] = int16_t(words[size_t(10 + k)]);
  for (int i = 0; i < 10; ++i) vehicle.flags[size_t(i)] = (words[9] >> i) & 1;
}
