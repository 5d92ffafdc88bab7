// The old sprite lumps: 4-bit records of any frame size and planar pages.
#include "fuzz/fuzz_harness.h"

#include "fixtures/sprite_lumps.h"
#include "gfx/frame.h"
#include "gfx/sprite_lumps.h"

std::vector<std::string> fuzz_seeds() {
  using fixtures::pattern_pixels;
  std::vector<std::string> seeds;
  seeds.push_back(fixtures::pt_record_bytes({pattern_pixels(20, 20, 1, 16), pattern_pixels(20, 20, 2, 16)}, 20, 20));
  seeds.push_back(fixtures::pt_record_bytes({pattern_pixels(7, 5, 3, 16)}, 7, 5));
  seeds.push_back(fixtures::planar_page_bytes(pattern_pixels(320, 200, 4, 256)));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.pt", data, size);
  // The first byte picks a frame size from the input, so that sizes vary.
  const int32_t w = size ? 1 + data[0] % 80 : 20;
  const int32_t h = size > 1 ? 1 + data[1] % 80 : 20;
  for (int32_t record = 0; record < 3; ++record) {
    if (Frame* f = frame_load_4bit(path, record, 2, w, h)) frame_unload(&f);
    if (Frame* f = frame_load_4bit(path, record, 8, 20, 20)) frame_unload(&f);
  }
  for (int32_t record : {-1, 0, 1})
    if (Frame* f = frame_load_mxs(path, record)) frame_unload(&f);
  return 0;
}
