// Door lumps: the door positions of every map and one map's door links.
#include "fuzz/fuzz_harness.h"

#include "fixtures/zone_door_lumps.h"
#include "gamedata/maps/doors.h"

// The first byte chooses the reader and the rest is the file: even values read door positions for
// four map numbers, odd ones read door links.
std::vector<std::string> fuzz_seeds() {
  using fixtures::DoxDoor;
  return {"d" + fixtures::dox_bytes(2, {DoxDoor{0, 0, 3, 4, 1}, DoxDoor{1, 5, 10, 11, 1}}),
          "l" + fixtures::door_link_bytes({{0, 1, 2, 0, 0}, {3, 4, 1, 5, -6}})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no choice to read, and size - 1 would wrap round.
  if (size == 0) return 0;
  const std::string path = fuzz::scratch_file("input.dox", data + 1, size - 1);
  if (data[0] % 2 == 0) {
    static MapDoors doors;
    for (int map : {0, 1, 5, 1000}) DeserializeDoors(path, doors, map);
  } else {
    static MapDoorLinks links;
    DeserializeDoorLinks(path, links);
  }
  return 0;
}
