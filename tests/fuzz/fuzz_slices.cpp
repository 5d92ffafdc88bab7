// Slice files: loaded into a fresh root, drawn once onto a small page (which
// loads every sprite's image), and saved again.
#include "fuzz/fuzz_harness.h"

#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

std::string slice_file_bytes(const fixtures::DocNode& top) {
  const std::string path = fuzz::scratch_dir() + "/seed.slice";
  fixtures::write_slice_file(path, top);
  return fixtures::read_file_bytes(path);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  using fixtures::DocNode;
  using fixtures::slice_node;
  std::vector<std::string> seeds;
  seeds.push_back(slice_file_bytes(fixtures::slice_with_every_generic_key()));
  seeds.push_back(slice_file_bytes(fixtures::nested_slices(4)));
  seeds.push_back(slice_file_bytes(slice_node(
      {DocNode("type", "Sprite"), DocNode("w", 20), DocNode("h", 10), DocNode("sprtype", 0),
       DocNode("rec", 0), DocNode("scaled", 1)})));
  // Found by fuzzing: sizes whose placeholder would take gigabytes.
  seeds.push_back(slice_file_bytes(slice_node(
      {DocNode("type", "Sprite"), DocNode("w", 1000000), DocNode("h", 1000000), DocNode("sprtype", -1),
       DocNode("asset", "missing.png"), DocNode("scaled", 1)})));
  // A sprite naming no asset: bad data of a game, not a fault of ours.
  seeds.push_back(slice_file_bytes(slice_node(
      {DocNode("type", "Sprite"), DocNode("w", 8), DocNode("h", 8), DocNode("sprtype", -1), DocNode("asset", "")})));
  seeds.push_back(slice_file_bytes(slice_node(
      {DocNode("type", "Rectangle"), DocNode("w", 30), DocNode("h", 12)},
      {slice_node({DocNode("type", "Text"), DocNode("s", "hello"), DocNode("wrap", 1)}),
       slice_node({DocNode("type", "Grid"), DocNode("rows", 3), DocNode("cols", 2)})})));
  // A dozen vectors of the largest length: each a few bytes of file and
  // 20 MB in memory, so only as many load as the file's allowance holds.
  seeds.push_back(slice_file_bytes(fixtures::slices_with_largest_extra(12)));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.slice", data, size);
  struct Page {
    int number;
    Page() {
      Frame* fr = frame_new(64, 48, 1, true);
      number = register_page(fr);
      frame_unload(&fr);
    }
    ~Page() { free_page(number); }
  };
  static Page page_holder;
  const int page = page_holder.number;
  Slice* root = NewSlice();
  if (sliceloadfromfile(root, path, true)) {
    RefreshSliceScreenPos(root);
    DrawSlice(root, page);
    SliceSaveToFile(root, fuzz::scratch_dir() + "/saved.slice", true);
  }
  DeleteSlice(&root, 0);
  return 0;
}
