// Doors and door links. A door is a numbered tile of a map (0-99); a door
// link joins a door of one map to a door of a map under two tag conditions.
//
// ".dox" (game_lump_prefix + ".dox"): one 600-byte block per map at
// map * 600: 100 signed 16-bit x, 100 values of y + 1, 100 bit sets (bit 0:
// the door exists; no other bit is defined).
// Door-link lump (maplumpname(map, "d")): a 7-byte header, then five arrays
// of 200 signed 16-bit words: source doors, destination doors, destination
// maps, first and second tag conditions.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int kDoorsPerMap = 100;
constexpr int kDoorLinksPerMap = 200;
constexpr int64_t kDoorBlockBytes = 600;

struct Door {
  int32_t x = 0, y = 0;   // tile position
  int32_t exists = 0;     // -1 or 0
};

struct DoorLink {
  int32_t source = 0;      // door on this map
  int32_t dest = 0;        // door on the destination map
  int32_t dest_map = 0;
  int32_t tag1 = 0, tag2 = 0;   // tag conditions; 0 always passes
};

using MapDoors = std::array<Door, kDoorsPerMap>;
using MapDoorLinks = std::array<DoorLink, kDoorLinksPerMap>;

// The current map's number and its doors, as the map loading left them.
// The number is the game state's current map (defined by the game), so that
// doors, map loading, scripts and saves all read and change one value.
extern int32_t& doors_current_map;
extern MapDoors current_map_doors;

// Fills the doors of map from the door lump. 0, or the OPENFILE error code
// when the file cannot be opened (the doors are then untouched). A door
// whose bit set has other bits than bit 0 shows an error once per run.
int DeserializeDoors(const std::string& filename, MapDoors& doors, int map);
// Fills the links from a door-link lump; an unreadable file is logged
// ("couldn't load " + name) and leaves them as they were.
void DeserializeDoorLinks(const std::string& filename, MapDoorLinks& links);
// Door doornum of map from the game's ".dox": true on success; false (no
// message) for a door outside 0-99, a map outside 0..gen[0], or no lump.
bool read_one_door(Door& door, int map, int doornum);
// The link that door of map (-1: the current map) follows now: the first
// whose source is the door and whose two tag conditions pass. False when the
// door is out of range (logged), cannot be read, does not exist, or has no
// usable link.
bool find_doorlink(DoorLink& link, int door, int map = -1);
// Sends the party through door of the current map: the current map becomes
// the link's destination, its doors are loaded, the leader stands on the
// destination door, the screen fades (with fade) and the map is prepared.
// False, changing nothing, when the door leads nowhere now.
bool usedoor(int door, bool fade);
