// PNG files, truecolour and paletted.
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_images.h"

#include "fixtures/image_files.h"
#include "gfx/png.h"

std::vector<std::string> fuzz_seeds() {
  return {fixtures::png_bytes(6, 4, false), fixtures::png_bytes(9, 5, true)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.png", data, size);
  fuzz::import_every_way(path);
  // Room for 256 colours, the most that a PNG palette can hold.
  RGBcolor pal[256];
  // A null frame means that nothing was loaded, so only a real one is unloaded.
  if (Frame* f = frame_import_paletted_png(path, pal)) frame_unload(&f);
  return 0;
}
