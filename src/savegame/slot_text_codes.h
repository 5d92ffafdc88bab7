// Text codes answered from a save slot's document instead of the running
// game (the map names of the slot menu), and the queries they make of it.
#pragma once
#include <string>

namespace Reload {
struct Node;
struct Doc;
}

// The root of the slot's ".rsav" document (read lazily), or null for a slot
// outside 0-999 (logged) or one without a readable file. A document that a
// SlotDocumentScope holds for the slot is shared; release every root with
// saveslot_release_node.
Reload::Node* saveslot_quick_load_node(int slot);
void saveslot_release_node(Reload::Node* root);

// While it lives, the slot's document is read once and shared by every text
// code resolved against that slot.
class SlotDocumentScope {
 public:
  explicit SlotDocumentScope(int slot);
  ~SlotDocumentScope();
  SlotDocumentScope(const SlotDocumentScope&) = delete;
  SlotDocumentScope& operator=(const SlotDocumentScope&) = delete;
  Reload::Node* root() const;

 private:
  int previous_slot_;
  Reload::Doc* previous_doc_;
};

// The root a SlotDocumentScope holds for the slot, else null.
Reload::Node* shared_slot_root(int slot);

int saveslot_party_slot_of_hero(Reload::Node* root, int hero_id);
int saveslot_rank_to_party_slot(Reload::Node* root, int rank);
int saveslot_hero_id(Reload::Node* root, int party_slot);
std::string saveslot_hero_name(Reload::Node* root, int party_slot);
int saveslot_global(Reload::Node* root, int global_id);
std::string saveslot_plotstr(Reload::Node* root, int string_id);
