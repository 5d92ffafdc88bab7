// Hero battle formations of "heroform.reld".
#include <string>

#include "core/debuglog.h"
#include "gamedata/hero_defs.h"
#include "gamedata/working_files.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

// line and path only build the message: "5865" and "form:/" with a child named "foo" log
// "loading:5865, in load_hero_formation: unexpected node form:/foo".
void unexpected(const char* line, const char* path, Node* child) {
  debug(std::string("loading:") + line + ", in load_hero_formation: unexpected node " + path +
        NodeName(child));
}

void read_form(HeroFormation& formation, int number, Node* form) {
  const std::string form_text = "form " + std::to_string(number);
  for (Node* slot_node = FirstChild(form); slot_node; slot_node = NextSibling(slot_node)) {
    if (NodeName(slot_node) != "slot") {
      unexpected("5865", "form:/", slot_node);
      continue;
    }
    const int64_t slot = GetInteger(slot_node);
    if (slot < 0 || slot >= int64_t(formation.slots.size())) {
      debug(form_text + " slot " + std::to_string(slot) + " is invalid");
      continue;
    }
    HeroFormationSlot& place = formation.slots[size_t(slot)];
    for (Node* stance = FirstChild(slot_node); stance; stance = NextSibling(stance)) {
      if (NodeName(stance) != "stance") {
        unexpected("5860", "slot:/", stance);
        continue;
      }
      const int64_t value = GetInteger(stance);
      if (value != 0) {
        debug(form_text + " slot " + std::to_string(slot) + " nonzero stance is not allowed (" +
              std::to_string(value) + ")");
        continue;
      }
      // The marker stops being the slot's index once a stance 0 is read. Each coordinate falls
      // back on the value already in place, so a stance with only an x leaves y as it was.
      place.marker = -1;
      place.x = int32_t(GetChildInteger(stance, "x", place.x));
      place.y = int32_t(GetChildInteger(stance, "y", place.y));
    }
  }
}

}  // namespace

void load_hero_formation(HeroFormation& formation, int number) {
  // Filled in before the document is opened, so a missing file still gives a whole formation: slot
  // 0 at (16, 40), slot 3 at (40, 100).
  for (int i = 0; i < 4; ++i) formation.slots[size_t(i)] = {i, 16 + 8 * i, 40 + 20 * i};
  Doc* doc = loaddocument(working_file("heroform.reld"), optQuietIfMissing);
  if (!doc) return;
  if (!DocumentRoot(doc)) setrootnode(doc, createnode(doc, "heroforms"));
  bool found = false;
  // The loop goes on after the match, so unexpected nodes further down are still logged.
  for (Node* child = FirstChild(DocumentRoot(doc)); child; child = NextSibling(child)) {
    if (NodeName(child) != "form") {
      unexpected("5868", "heroforms:/", child);
    } else if (!found && GetInteger(child) == number) {
      found = true;   // the first of that number is the formation
      read_form(formation, number, child);
    }
  }
  // read_form copies plain numbers only, so nothing in formation points into the freed document.
  FreeDocument(doc);
}
