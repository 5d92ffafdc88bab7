// BMP files of every depth and the run-length kinds, and their palettes.
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_images.h"

#include "fixtures/image_files.h"
#include "gfx/bmp.h"

// Sends one BMP through the shared import paths, then reads its palette twice, asking for 256 and
// for 16 colours.
std::vector<std::string> fuzz_seeds() {
  using fixtures::bmp_bytes;
  return {bmp_bytes(5, 3, 1),  bmp_bytes(7, 4, 4),  bmp_bytes(9, 5, 8),
          bmp_bytes(6, 3, 24), bmp_bytes(4, 4, 32), fixtures::bmp_rle_bytes(11, 4, 8),
          fixtures::bmp_rle_bytes(10, 3, 4)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.bmp", data, size);
  fuzz::import_every_way(path);
  // Sized for the larger request; the 16-colour call writes into the same array.
  RGBcolor pal[256];
  (void)loadbmppal(path, pal, 256);
  (void)loadbmppal(path, pal, 16);
  return 0;
}
