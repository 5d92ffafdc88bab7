// JPEG files, as the built-in encoder writes them (grey and colour).
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_images.h"

#include "fixtures/image_files.h"
#include "fixtures/lumps.h"
#include "gfx/jpeg.h"
#include "gfx/jpeg_encoder.h"

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  for (int components : {1, 3}) {
    std::vector<uint8_t> px(size_t(17) * 9 * components);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37 % 253);
    const std::string path = fuzz::scratch_dir() + "/seed.jpg";
    jpeg_write_file(path, px.data(), 17, 9, components, 80);
    seeds.push_back(fixtures::read_file_bytes(path));
  }
  // The grey seed with a frame that claims more: it must fail at its frame or at
  // the end of its data, not after decoding every declared block.
  for (int side : {8192, 128}) seeds.push_back(fixtures::jpeg_claiming_size(side, side));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.jpg", data, size);
  fuzz::import_every_way(path);
  if (Surface* s = surface_import_jpeg(path)) gfx_surfaceDestroy(&s);
  return 0;
}
