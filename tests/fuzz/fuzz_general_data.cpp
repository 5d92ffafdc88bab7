// The general data ("*.gen", a BSAVE array) with the record-size table
// "binsize.bin" and the applied-fixes table "fixbits.bin".
#include "fuzz/fuzz_harness.h"

#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "gamedata/record_sizes.h"
#include "storage/records.h"

// Splits the input into three files, general data, record sizes and fix bits, and loads the first
// into gen. It then asks for sizes and bits over ranges that begin at -1, ignoring the answers,
// since only the reading is under test.
std::vector<std::string> fuzz_seeds() {
  std::vector<int16_t> gen(360, 0);
  gen[95] = 23;
  std::vector<int16_t> sizes = {632, 84, 32, 34, 760, 614, 302, 48, 1000, 0, 40, 20, 400, 36, 70};
  return {fuzz::join({fixtures::bsave_bytes(gen), fixtures::word_bytes(sizes),
                      fixtures::fixbits_bytes({0, 1, 5, 33}, 5)}),
          fuzz::join({fixtures::bsave_bytes({1, 2, 3}), fixtures::word_bytes({10, 20}),
                      fixtures::fixbits_bytes({}, 1)})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  const std::vector<std::string> parts = fuzz::parts(data, size, 3);
  const std::string gen_path = fuzz::scratch_file("game.gen", parts[0]);
  fuzz::scratch_file("binsize.bin", parts[1]);
  fuzz::scratch_file("fixbits.bin", parts[2]);
  // A header the BSAVE reader refuses ends the program by design.
  const std::string& g = parts[0];
  // Bytes 5 and 6 form a signed little-endian length: FF 7F gives 32767 and is loaded, 00 80 gives
  // -32768 and is skipped.
  if (g.size() >= 7 && uint8_t(g[0]) == 0xFD && int16_t(uint8_t(g[5]) | uint8_t(g[6]) << 8) >= 0)
    bload_array(gen_path, gen, "general game data");
  // Both caches outlive one input, so without these calls the queries could answer from the
  // previous files.
  clear_record_sizes_cache();
  clear_stored_fixbits();
  for (int kind = -1; kind <= binsize_kinds; ++kind) {
    (void)getbinsize(kind);
    (void)curbinsize(kind);
    (void)dimbinsize(kind);
  }
  (void)dimbinsize_attack();
  // Runs 100 past the last known bit, to ask for unknown ones too.
  for (int bit = -1; bit <= last_known_fixbit + 100; ++bit) (void)getfixbit(bit);
  (void)fixbits_highest_bit();
  return 0;
}
