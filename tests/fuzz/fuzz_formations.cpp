// Formation records (".for" / "for.tmp"): every record a file holds, and
// records past its end.
#include "fuzz/fuzz_harness.h"

#include "core/needs_gamedata.h"
#include "fixtures/battle_records.h"
#include "fixtures/records.h"
#include "gamedata/formation_records.h"

// Loads several record numbers from the input and traps unless each gives 1 to 4 background
// frames.
std::vector<std::string> fuzz_seeds() {
  fixtures::FormationSpec two{{{0, 40, 80}, {3, 90, 110}}, 1};
  // Outside the 1 to 4 checked after loading.
  two.frames = 9;
  two.victory_tag = -20;
  return {fixtures::record_bytes(40, {fixtures::formation_record(two), fixtures::formation_record({})}),
          std::string(79, '\xff')};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gen.size() < 500) gen.assign(500, 0);
  gen[100] = 4;
  const std::string path = fuzz::scratch_file("fuzz.for", data, size);
  Formation form;
  // For 160 bytes, two whole 80-byte records, the fourth number is 3, past the end; -1 lies before
  // the start.
  for (int n : {0, 1, 2, int(size / 80) + 1, -1}) {
    LoadFormation(form, path, n);
    if (form.background_frames < 1 || form.background_frames > 4) __builtin_trap();
  }
  return 0;
}
