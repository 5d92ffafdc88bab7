// Achievement definitions: a game's "achievements.reld", then the progress
// of a saved game read against them and one evaluation of the tags.
#include "fuzz/fuzz_harness.h"

#include <string>

#include "fixtures/lumps.h"
#include "savegame/achievements.h"
#include "storage/reload.h"

namespace {

// Feeds arbitrary bytes to the achievement loaders through a scratch file. The same document
// serves first as the definitions and then as saved progress, so the progress can refer to ids
// that the definitions have just set up. The seed is a small well-formed document from which
// inputs can be varied.
std::string seed_definitions() {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "achievements");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode_int(root, "next_id", 3);
  Reload::appendchildnode(root, "permanent");
  const char* types[] = {"flag", "count"};
  for (int id = 0; id < 2; ++id) {
    // The id also picks the type, so the seed has one achievement of each.
    Reload::Node* a = Reload::appendchildnode_int(root, "achievement", id);
    Reload::appendchildnode(a, "name", "Seed");
    Reload::appendchildnode(a, "type", types[id]);
    Reload::appendchildnode_int(a, "max_value", 3);
    Reload::appendchildnode_int(a, "progress_interval", 1);
    Reload::appendchildnode(a, "steam_id", "SEED");
    Reload::Node* tags = Reload::appendchildnode(a, "tags");
    Reload::appendchildnode_int(tags, "tag", 10 + id);
    Reload::appendchildnode_int(tags, "tag", -20);
  }
  const std::string path = fuzz::scratch_dir() + "/seed_achievements.reld";
  Reload::SerializeBin(path, doc);
  Reload::FreeDocument(doc);
  return fixtures::read_file_bytes(path);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  // Comes first because building the seed writes into the scratch directory.
  fuzz::setup();
  return {seed_definitions()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  const std::string path = fuzz::scratch_file("achievements.reld", data, size);
  definitions_load(path);
  // The same document as a save's "achievements" child.
  Reload::Doc* doc = Reload::loaddocument(path, Reload::optQuietIfMissing);
  // Bytes that do not load as a document give null, which stands for a save without achievements.
  runtime_load(doc ? Reload::DocumentRoot(doc) : nullptr);
  Reload::FreeDocument(doc);
  // The loaded state outlives the call, so it is cleared to keep one input from affecting the
  // next.
  achievements_reset_state();
  fuzz::trim_log();
  return 0;
}
