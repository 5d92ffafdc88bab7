// NPC lumps: the definitions, the old location lump and the instance
// document. The first byte picks the reader.
#include "fuzz/fuzz_harness.h"

#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/npc_lumps.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"

// The definition seeds hold three records and then one, the location seed has two rows, and the
// instance document is written to disk first because only its file bytes are wanted.
std::vector<std::string> fuzz_seeds() {
  using fixtures::NPCDocEntry;
  fixtures::NPCDefWords def = fixtures::new_npc_def_words();
  std::vector<std::string> seeds;
  seeds.push_back("d" + fixtures::npc_def_bytes({def, def, def}));
  seeds.push_back("d" + fixtures::npc_def_bytes({def}, 50));
  seeds.push_back("l" + fixtures::npc_location_bytes({{0, 3, 4, 1, 2, 0, 0}, {5, 1, 1, 2, 1, 1, 1}}));
  const std::string path = fuzz::scratch_dir() + "/seed.l";
  fixtures::write_npc_instance_doc(path, {NPCDocEntry{0, "npc", {{"id", 1}, {"x", 40}, {"y", 20}, {"d", 2}}},
                                          NPCDocEntry{7, "npc", {{"id", 3}, {"pool", 1}}}});
  seeds.push_back("i" + fixtures::read_file_bytes(path));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte: data[0] would be read past the end and size - 1 would
  // wrap to a huge length.
  if (size == 0) return 0;
  const std::string path = fuzz::scratch_file("input.npc", data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      // The second load goes into the pool that the first one filled, so it also meets records
      // already there.
      NPCDefPool pool;
      loadnpcd(path, pool, false);
      loadnpcd(path, pool, true);
      break;
    }
    case 1:
      loadnpcl(path, npc);
      break;
    default:
      // npc is not reset between inputs, so the load runs over what an earlier input left, and the
      // save writes out the result.
      load_npc_instances(path, npc);
      save_npc_instances_file(fuzz::scratch_dir() + "/saved.l", npc);
      break;
  }
  return 0;
}
