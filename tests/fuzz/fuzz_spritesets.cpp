// Sprite-set documents (".rgfx"): every record and the global animations.
#include "fuzz/fuzz_harness.h"

#include <algorithm>

#include "fixtures/lumps.h"
#include "fixtures/spritesets.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/rgfx.h"
#include "storage/reload.h"

namespace {

// Takes ownership of doc, which is saved, then freed; the caller must not use it or its nodes
// afterwards.
std::string doc_bytes(Reload::Doc* doc) {
  const std::string path = fuzz::scratch_dir() + "/seed.rgfx";
  Reload::SerializeBin(path, doc);
  Reload::FreeDocument(doc);
  return fixtures::read_file_bytes(path);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  {
    Reload::Doc* doc = fixtures::new_rgfx_document();
    fixtures::add_rgfx_record(doc, fixtures::pattern_record(0, 4, 3, 8, 2));
    // The record's node is kept so that the animation below can be attached to this record.
    Reload::Node* rec = fixtures::add_rgfx_record(doc, fixtures::pattern_record(1, 3, 2, 32, 3));
    fixtures::add_rgfx_animation(rec, "walk", "", {0, 1, 2}, 100);
    fixtures::add_rgfx_backcompat_id(doc, 1, 5, 1);
    seeds.push_back(doc_bytes(doc));
  }
  {
    Reload::Doc* doc = fixtures::new_rgfx_document(2);
    fixtures::add_rgfx_record(doc, fixtures::pattern_record(3, 8, 8, 8, 1));
    // Attached to the document root instead of a record, which makes it a global animation.
    fixtures::add_rgfx_animation(Reload::DocumentRoot(doc), "idle", "left", {0}, 50);
    seeds.push_back(doc_bytes(doc));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.rgfx", data, size);
  Reload::Doc* doc = rgfx_open(path, Reload::optQuietIfMissing);
  if (!doc) return 0;
  for (int32_t type = 0; type <= 12; ++type) {
    // The count comes from the input, so it is capped at 8 to keep one input short.
    const int32_t n = std::min(rgfx_num_spritesets(doc, type), 8);
    // Goes one past each end on purpose: with 3 sprite sets it asks for -1 to 3, of which only 0
    // to 2 exist.
    for (int32_t record = -1; record <= n; ++record)
      if (Frame* f = rgfx_load_spriteset(doc, type, record)) frame_unload(&f);
  }
  // The set is released before the document it was loaded from.
  AnimationSet* anims = rgfx_load_global_animations(doc, nullptr);
  if (anims) animationset_unref(anims);
  Reload::FreeDocument(doc);
  return 0;
}
