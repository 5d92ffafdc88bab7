// Reading doors and door links, and finding the link a door follows.
//
// The lumps come from games: positions outside a file read as zeros, and
// door and map numbers are checked before they index anything.
#include "gamedata/maps/doors.h"

#include <atomic>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "gamedata/maps/maplumpname.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

// Belongs to the map numbered doors_current_map. The two must change together, because
// find_doorlink looks here instead of in the lump for that map.
MapDoors current_map_doors{};

namespace {

constexpr int64_t kLinkHeaderBytes = 7;

// Reads count little-endian 16-bit words at 0-based offset; words the file
// does not hold are 0.
void read_words(int fnum, int64_t offset, uint16_t* words, int count) {
  // Sized for the longest array read here, 200 words; a larger count would overrun it.
  uint8_t bytes[2 * kDoorLinksPerMap] = {};
  // The file layer counts positions from 1, hence the + 1. A word counts only if both its bytes
  // arrived: with 3 bytes read, word 0 is kept and word 1 becomes 0.
  const int64_t got = file_read(fnum, offset + 1, bytes, 2 * count);
  for (int i = 0; i < count; ++i)
    words[i] = 2 * i + 1 < got ? static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : 0;
}

int32_t as_signed(uint16_t word) { return static_cast<int16_t>(word); }

void report_unknown_door_bits(uint16_t bits) {
  static std::atomic<bool> shown{false};
  // exchange returns the previous value, so just one caller gets past this line, even when several
  // threads arrive together.
  if (shown.exchange(true)) return;
  showerror_at("A door has unknown bits " + std::to_string(bits) +
                   ". Game data is corrupt or unsupported",
               false, false);
}

// The three fields of one door from its map's block, the words given.
Door door_from_words(uint16_t x, uint16_t y_plus_1, uint16_t bits) {
  // Unknown bits are reported but do not reject the door: a value of 3 still gives an existing
  // door, because bit 0 alone decides.
  if (bits > 1) report_unknown_door_bits(bits);
  return Door{as_signed(x), as_signed(y_plus_1) - 1, (bits & 1) ? -1 : 0};
}

int open_for_reading(const std::string& filename, int& fnum) {
  fnum = 0;
  return OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum);
}

}  // namespace

// The doors are assigned only after the open has succeeded and the words have been read, so the
// caller's table survives an open error. A map past the end of the file gives doors that do not
// exist, each with y -1 from the stored 0.
int DeserializeDoors(const std::string& filename, MapDoors& doors, int map) {
  int fnum = 0;
  const int err = open_for_reading(filename, fnum);
  if (err != FILE_OK) return err;
  // A negative map has no block; it reads like one beyond the file's end.
  uint16_t xs[kDoorsPerMap] = {}, ys[kDoorsPerMap] = {}, bits[kDoorsPerMap] = {};
  if (map >= 0) {
    // For map 2 the block starts at byte 1200, with x words at 1200, y words at 1400 and bit sets
    // at 1600.
    const int64_t base = map * kDoorBlockBytes;
    read_words(fnum, base, xs, kDoorsPerMap);
    read_words(fnum, base + 200, ys, kDoorsPerMap);
    read_words(fnum, base + 400, bits, kDoorsPerMap);
  }
  lazyclose(fnum);
  for (int i = 0; i < kDoorsPerMap; ++i) doors[i] = door_from_words(xs[i], ys[i], bits[i]);
  return 0;
}

void DeserializeDoorLinks(const std::string& filename, MapDoorLinks& links) {
  int fnum = 0;
  if (!fileisreadable(filename) || open_for_reading(filename, fnum) != FILE_OK) {
    debug("couldn't load " + filename);
    return;
  }
  uint16_t words[5][kDoorLinksPerMap];
  // Each array takes 400 bytes after the header, so the third, the destination maps, starts at
  // byte 807.
  for (int a = 0; a < 5; ++a)
    read_words(fnum, kLinkHeaderBytes + a * 2 * kDoorLinksPerMap, words[a], kDoorLinksPerMap);
  lazyclose(fnum);
  for (int i = 0; i < kDoorLinksPerMap; ++i) {
    links[i] = DoorLink{as_signed(words[0][i]), as_signed(words[1][i]), as_signed(words[2][i]),
                        as_signed(words[3][i]), as_signed(words[4][i])};
  }
}

bool read_one_door(Door& door, int map, int doornum) {
  if (doornum < 0 || doornum >= kDoorsPerMap) return false;
  if (map < 0 || map > gen[0]) return false;
  int fnum = 0;
  if (open_for_reading(game_lump_prefix + ".dox", fnum) != FILE_OK) return false;
  // Door 5 of map 1 has its x word at 600 + 10 = 610, its y word at 810 and its bits at 1010.
  const int64_t base = map * kDoorBlockBytes + doornum * 2;
  uint16_t x = 0, y = 0, bits = 0;
  read_words(fnum, base, &x, 1);
  read_words(fnum, base + 200, &y, 1);
  read_words(fnum, base + 400, &bits, 1);
  lazyclose(fnum);
  // Decodes like door_from_words but without the report on unknown bits, so a lookup shows no
  // error.
  door = Door{as_signed(x), as_signed(y) - 1, (bits & 1) ? -1 : 0};
  return true;
}

bool find_doorlink(DoorLink& link, int door, int map) {
  if (map == -1) map = doors_current_map;
  if (door < 0 || door >= kDoorsPerMap) {
    debug("Tried to lookup out-of-range door " + std::to_string(door) + " on map " +
          std::to_string(map));
    return false;
  }
  Door the_door;
  // The current map's doors come from memory, so the result follows the loaded table; other maps
  // are read from the lump. The range check above is what makes this index valid.
  if (map == doors_current_map) {
    the_door = current_map_doors[door];
  } else if (!read_one_door(the_door, map, door)) {
    return false;
  }
  if (!the_door.exists) return false;

  MapDoorLinks links{};
  DeserializeDoorLinks(maplumpname(map, "d"), links);
  // Links are tried in stored order and the first match wins. A link with both tags 0 passes at
  // once, so later links from the same door are never reached.
  for (const DoorLink& candidate : links) {
    if (candidate.source == door && tag_is_set(candidate.tag1, -1) && tag_is_set(candidate.tag2, -1)) {
      link = candidate;
      return true;
    }
  }
  return false;
}
