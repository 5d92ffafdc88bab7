// Tree documents: a whole load and a lazy load that walks every node, each
// followed by a save of what loaded.
#include "fuzz/fuzz_harness.h"

#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "storage/reload.h"

namespace {

// Reads each node both as a string and as an integer, whatever its stored type. The root is depth
// 0, so nodes down to depth 200 are read and the call for depth 201 returns at once, which bounds
// the stack on a deeply nested input.
void walk(Reload::Node* node, int depth) {
  if (!node || depth > 200) return;
  (void)Reload::GetString(node);
  (void)Reload::GetInteger(node);
  // Siblings are looped over rather than recursed into, so a wide document costs no stack.
  for (Reload::Node* c = Reload::FirstChild(node); c; c = Reload::NextSibling(c)) walk(c, depth + 1);
}

// Takes ownership of doc: it is freed here once written, and the caller must not use it again.
std::string document_bytes(Reload::Doc* doc) {
  const std::string path = fuzz::scratch_dir() + "/seed.reld";
  fixtures::write_document(path, doc);
  Reload::FreeDocument(doc);
  return fixtures::read_file_bytes(path);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  std::vector<std::string> seeds;
  {
    Reload::Doc* doc = fixtures::new_document("root");
    Reload::Node* root = Reload::DocumentRoot(doc);
    Reload::appendchildnode(root, "int", 42);
    // 1 << 40 does not fit in 32 bits, so the seed also holds a wide integer.
    Reload::appendchildnode(root, "big", int64_t{1} << 40);
    Reload::appendchildnode(root, "float", 2.5);
    Reload::appendchildnode(root, "text", "hello");
    Reload::Node* list = Reload::appendchildnode(root, "list");
    for (int i = 0; i < 5; ++i) Reload::appendchildnode(Reload::appendchildnode(list, "entry", i), "n", "x");
    seeds.push_back(document_bytes(doc));
  }
  seeds.push_back(document_bytes(fixtures::slice_document(fixtures::slice_with_every_generic_key())));
  seeds.push_back(document_bytes(fixtures::slice_document(fixtures::nested_slices(6))));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.reld", data, size);
  // Kept apart from the input's path, so that the second load below still reads the original bytes
  // and not the first save.
  const std::string out = fuzz::scratch_dir() + "/saved.reld";
  if (Reload::Doc* doc = Reload::loaddocument(path, Reload::optLoadWhole | Reload::optQuietIfMissing)) {
    walk(Reload::DocumentRoot(doc), 0);
    Reload::SerializeBin(out, doc);
    Reload::FreeDocument(doc);
  }
  // Without optLoadWhole the nodes are read as the walk reaches them, so the document must stay
  // open until the save is done.
  if (Reload::Doc* doc = Reload::loaddocument(path, Reload::optQuietIfMissing)) {
    walk(Reload::DocumentRoot(doc), 0);
    Reload::SerializeBin(out, doc);
    Reload::FreeDocument(doc);
  }
  return 0;
}
