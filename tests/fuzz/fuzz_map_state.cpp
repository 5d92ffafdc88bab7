// Map-state files: every part of a saved map state, loaded over a map
// whose "t" lump is part of the input too (the saved sizes are checked
// against it).
#include "fuzz/fuzz_harness.h"

#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/zone_door_lumps.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/needs_game.h"

namespace {

// The parts of an input, in this order.
const char* const kSuffixes[] = {"_map.tmp", "_l.reld.tmp", "_n.tmp", "_t.tmp", "_p.tmp", "_z.tmp"};
constexpr size_t kParts = std::size(kSuffixes) + 1;   // and the map's "t" lump

}  // namespace

std::vector<std::string> fuzz_seeds() {
  using fixtures::tilemap_file_bytes;
  using fixtures::tilemap_layers;
  std::string gmap(20 * 4, '\0');
  gmap[0] = 1;
  const std::string npcl_path = fuzz::scratch_dir() + "/seed_l";
  fixtures::write_npc_instance_doc(npcl_path, {fixtures::NPCDocEntry{0, "npc", {{"id", 1}, {"x", 40}}}});
  fixtures::ZoneDoc zdoc;
  zdoc.w = 20;
  zdoc.h = 12;
  const std::string z_path = fuzz::scratch_dir() + "/seed_z";
  fixtures::write_zone_doc(z_path, zdoc);
  const std::string tiles = tilemap_file_bytes(20, 12, tilemap_layers(2, 20, 12));
  return {fuzz::join({gmap, fixtures::read_file_bytes(npcl_path),
                      fixtures::npc_def_bytes({fixtures::new_npc_def_words()}), tiles,
                      tilemap_file_bytes(20, 12, tilemap_layers(1, 20, 12)),
                      fixtures::read_file_bytes(z_path), tiles})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  const std::vector<std::string> parts = fuzz::parts(data, size, kParts);
  const std::string base = mapstatetempname(0, "state");
  for (size_t i = 0; i + 1 < kParts; ++i) fuzz::scratch_file("state0" + std::string(kSuffixes[i]), parts[i]);
  const std::string lump = maplumpname(current_map_number(), "t");
  fuzz::scratch_file(lump.substr(lump.rfind('/') + 1), parts[kParts - 1]);
  loadmapstate(0, 63, "state", true);
  return 0;
}
