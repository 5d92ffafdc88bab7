// Record files (fixed-size records of 16-bit words) and BSAVE arrays.
#include "fuzz/fuzz_harness.h"

#include <span>

#include "fixtures/game_data.h"
#include "fixtures/records.h"
#include "storage/records.h"

std::vector<std::string> fuzz_seeds() {
  return {fixtures::record_bytes(4, {{1, 2, 3, 4}, {-1, 0x7FFF, -32768, 5}}),
          fixtures::bsave_bytes({1, 2, 3, 4, 5, 6, 7, 8}),
          fixtures::bsave_bytes(std::vector<int16_t>(100, 7))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.dat", data, size);
  std::vector<int32_t> buf(64, 0);
  for (int r = 0; r < 4; ++r) loadrecord(buf, path, 4, r, true, r % 2 == 1);
  loadrecord(buf, path, 64, 0, false, true);
  (void)readshort_from_file(path, 3);
  (void)readshort_from_file(path, int64_t(size) + 5);
  // A BSAVE file with a bad header ends the program by design; only the
  // headers that the reader accepts go on to it.
  const bool header_ok = size >= 7 && data[0] == 0xFD && int16_t(data[5] | (data[6] << 8)) >= 0;
  if (header_ok) {
    std::vector<int32_t> array(300, -1);
    bload_array(path, array, "fuzz input");
    std::vector<int32_t> small(3, -1);
    bload_array(path, small, "fuzz input");
  }
  return 0;
}
