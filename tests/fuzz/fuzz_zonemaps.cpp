// Zone-map documents.
#include "fuzz/fuzz_harness.h"

#include "fixtures/lumps.h"
#include "fixtures/zone_door_lumps.h"
#include "gamedata/maps/zonemap.h"

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  fixtures::ZoneDoc doc;
  doc.w = 20;
  doc.h = 12;
  const std::string path = fuzz::scratch_dir() + "/seed.z";
  fixtures::write_zone_doc(path, doc);
  seeds.push_back(fixtures::read_file_bytes(path));
  ZoneMap zmap;
  clean_zonemap(zmap, 20, 12);
  SetZoneTile(zmap, 1, 3, 4);
  // Zones 1 and 2 overlap on tile (3, 4), and zone 17 takes the last tile of the 20 x 12 map, so
  // this seed covers shared tiles and the far corner.
  SetZoneTile(zmap, 2, 3, 4);
  SetZoneTile(zmap, 17, 19, 11);
  zone_info_of(zmap, 2).name = "zone two";
  // The path can be reused because the first seed's bytes are already in the vector.
  SaveZoneMap(zmap, path);
  seeds.push_back(fixtures::read_file_bytes(path));
  clean_zonemap(zmap, 0, 0);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.z", data, size);
  ZoneMap zmap;
  LoadZoneMap(zmap, path);
  std::vector<int32_t> found;
  // The tile to which the second seed gives two zones.
  zones_at_tile(zmap, found, 3, 4);
  SaveZoneMap(zmap, fuzz::scratch_dir() + "/saved.z");
  clean_zonemap(zmap, 0, 0);
  return 0;
}
