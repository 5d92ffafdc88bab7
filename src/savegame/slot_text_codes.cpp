// Save-slot text codes: H, P, C, V and S answered from a slot's document.
#include "savegame/slot_text_codes.h"

#include <cctype>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/needs_savegame.h"
#include "savegame/save_slots.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// The document a SlotDocumentScope shares, and its slot (-1 none).
int shared_slot = -1;
Reload::Doc* shared_doc = nullptr;

Reload::Doc* read_slot_document(int slot) {
  const std::string file = save_slot_file(slot, "");
  if (!fileisreadable(file)) return nullptr;
  return Reload::loaddocument(file, Reload::optQuietIfMissing);
}

Reload::Node* at(Reload::Node* root, const std::string& path) {
  return root ? Reload::Ext::NodeByPath(root, path) : nullptr;
}

std::string party_path(int party_slot) { return "/party/slot[" + std::to_string(party_slot) + "]"; }

int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

Reload::Node* saveslot_quick_load_node(int slot) {
  if (slot < 0 || slot > 999) {
    debug("saveslot_quick_load_node: called on invalid save slot " + std::to_string(slot));
    return nullptr;
  }
  if (shared_doc && slot == shared_slot) return Reload::DocumentRoot(shared_doc);
  Reload::Doc* doc = read_slot_document(slot);
  return doc ? Reload::DocumentRoot(doc) : nullptr;
}

void saveslot_release_node(Reload::Node* root) {
  if (!root) return;
  Reload::Doc* doc = Reload::NodeDoc(root);
  if (doc && doc != shared_doc) Reload::FreeDocument(doc);
}

SlotDocumentScope::SlotDocumentScope(int slot) : previous_slot_(shared_slot), previous_doc_(shared_doc) {
  shared_slot = slot;
  shared_doc = slot >= 0 && slot <= 999 ? read_slot_document(slot) : nullptr;
}

SlotDocumentScope::~SlotDocumentScope() {
  if (shared_doc) Reload::FreeDocument(shared_doc);
  shared_slot = previous_slot_;
  shared_doc = previous_doc_;
}

Reload::Node* shared_slot_root(int slot) {
  return shared_doc && slot == shared_slot ? Reload::DocumentRoot(shared_doc) : nullptr;
}

Reload::Node* SlotDocumentScope::root() const {
  return shared_doc ? Reload::DocumentRoot(shared_doc) : nullptr;
}

int saveslot_hero_id(Reload::Node* root, int party_slot) {
  Reload::Node* node = at(root, party_path(party_slot) + "/id");
  return node ? low32(Reload::GetInteger(node)) : -1;
}

std::string saveslot_hero_name(Reload::Node* root, int party_slot) {
  if (saveslot_hero_id(root, party_slot) == -1) return "";
  Reload::Node* node = at(root, party_path(party_slot) + "/name");
  return node ? Reload::GetString(node) : std::string();
}

int saveslot_party_slot_of_hero(Reload::Node* root, int hero_id) {
  for (int p = 0; p <= 40; ++p) {
    Reload::Node* node = at(root, party_path(p) + "/id");
    if (node && Reload::GetInteger(node) == hero_id) return p;
  }
  return -1;
}

int saveslot_rank_to_party_slot(Reload::Node* root, int rank) {
  int count = 0;
  for (int p = 0; p <= 3; ++p) {
    if (saveslot_hero_id(root, p) < 0) continue;
    if (count == rank) return p;
    ++count;
  }
  return -1;
}

int saveslot_global(Reload::Node* root, int global_id) {
  Reload::Node* node = at(root, "/script/globals/global[" + std::to_string(global_id) + "]/int");
  return node ? low32(Reload::GetInteger(node)) : 0;
}

std::string saveslot_plotstr(Reload::Node* root, int string_id) {
  Reload::Node* node = at(root, "/script/strings/string[" + std::to_string(string_id) + "]/str");
  return node ? Reload::GetString(node) : std::string();
}

std::string saveslot_text_code(int slot, const std::string& letter, int number) {
  std::string result = "${" + letter + std::to_string(number) + "}";
  Reload::Node* root = saveslot_quick_load_node(slot);
  if (!root) return result;
  std::string up = letter;
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (up == "H") {
    const int p = saveslot_party_slot_of_hero(root, number);
    result = p >= 0 ? saveslot_hero_name(root, p) : getheroname(number, false);
  } else if (up == "P") {
    result = saveslot_hero_name(root, number);
  } else if (up == "C") {
    const int p = saveslot_rank_to_party_slot(root, number);
    result = p >= 0 && p <= 3 ? saveslot_hero_name(root, p) : std::string();
  } else if (up == "V") {
    result = number > 50000 ? std::string() : std::to_string(saveslot_global(root, number));
  } else if (up == "S") {
    result = saveslot_plotstr(root, number);
  }
  saveslot_release_node(root);
  return result;
}
