/*
 * Builds one save document in memory from a SlotFile, writes it to disk and frees it. The tree
 * grows from the root down, as each append needs its parent node.
 */
#include "support_slot_files.h"

#include "storage/reload.h"

bool write_slot_file(const std::string& path, const SlotFile& slot) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode_int(root, "ver", 7);
  Reload::Node* state = Reload::appendchildnode(root, "state");
  // Leaving the node out is a different case from map 0, which is written like any other number.
  if (slot.with_map) Reload::appendchildnode_int(state, "current_map", slot.map);
  Reload::Node* playtime = Reload::appendchildnode(state, "playtime");
  Reload::appendchildnode_int(playtime, "days", slot.days);
  Reload::appendchildnode_int(playtime, "hours", slot.hours);
  Reload::appendchildnode_int(playtime, "minutes", slot.minutes);
  Reload::Node* party = Reload::appendchildnode(root, "party");
  for (const SlotHero& h : slot.heroes) {
    // The party slot is the node's own value and the hero's id a child of it.
    Reload::Node* s = Reload::appendchildnode_int(party, "slot", h.party_slot);
    Reload::appendchildnode_int(s, "id", h.id);
    Reload::appendchildnode(s, "name", h.name);
    Reload::appendchildnode_int(s, "lev", h.level);
    Reload::Node* battle = Reload::appendchildnode(s, "in_battle");
    Reload::appendchildnode_int(battle, "pic", h.pic);
    Reload::appendchildnode_int(battle, "pal", h.pal);
  }
  Reload::Node* script = Reload::appendchildnode(root, "script");
  Reload::Node* globals = Reload::appendchildnode(script, "globals");
  // A pair {7, 77} becomes a global node of value 7 with an int child of 77.
  for (const auto& [id, value] : slot.globals)
    Reload::appendchildnode_int(Reload::appendchildnode_int(globals, "global", id), "int", value);
  Reload::Node* strings = Reload::appendchildnode(script, "strings");
  for (const auto& [id, text] : slot.strings)
    Reload::appendchildnode(Reload::appendchildnode_int(strings, "string", id), "str", text);
  // The result is kept until the document is freed, so a failed write frees it too.
  const bool ok = Reload::SerializeBin(path, doc);
  Reload::FreeDocument(doc);
  return ok;
}
