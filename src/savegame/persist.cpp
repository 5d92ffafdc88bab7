// The persistent-data document.
#include "savegame/persist.h"

#include <string>

#include "core/debuglog.h"
#include "core/needs_savegame.h"
#include "core/os.h"
#include "core/timers.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/settings.h"
#include "savegame/save_slots.h"

namespace {

// Keeps one document in memory between calls and writes it back whole. get_persist_reld opens or
// creates it on demand, persist_reward_achievement adds to it, and release_persist_reld ends its
// life. persist_reld_open is set and cleared along with this pointer, which owns the document.
Reload::Doc* persist_doc = nullptr;

std::string persist_file() { return settings_game_folder("") + "persist.reld"; }

}  // namespace

void save_persist_reld() {
  if (persist_doc) Reload::SerializeBin(persist_file(), persist_doc);
}

Reload::Node* get_persist_reld() {
  if (!persist_doc) {
    const std::string file = persist_file();
    if (fileisreadable(file)) {
      persist_doc = Reload::loaddocument(file, Reload::optLoadWhole);
      if (!persist_doc) {
        // Writing a new document over it would lose every reward it holds.
        const std::string kept = file + ".corrupt";
        // Moving the unreadable file aside comes before the save below, which writes to the same
        // name.
        if (rename_file_replacing(file, kept) == -1)
          debug("persist.reld could not be loaded; moved to " + kept);
        else
          debug("persist.reld could not be loaded nor moved to " + kept);
      }
    }
    if (!persist_doc) {
      debugline("persist.reld not present, creating");
      persist_doc = Reload::CreateDocument();
    }
    persist_reld_open = true;
  }
  // Covers both a newly created document and a loaded one that has no root.
  if (!Reload::DocumentRoot(persist_doc))
    Reload::setrootnode(persist_doc, Reload::createnode(persist_doc, "persist"));
  save_persist_reld();
  return Reload::DocumentRoot(persist_doc);
}

void persist_reward_achievement(int id) {
  Reload::Node* root = get_persist_reld();
  const std::string path = "/achievements/achievement[" + std::to_string(id) + "]";
  // An achievement already present keeps its first reward date, and the file is not written again
  // for it.
  if (Reload::Ext::NodeByPath(root, path)) return;
  Reload::Node* node = Reload::Ext::NodeByPath(root, path, true);
  if (!node) return;
  Reload::SetChildDateTime(node, "rewarded_date", now_date_serial());
  save_persist_reld();
}

// Nodes fetched earlier are invalid after this; the next fetch loads the file again.
void release_persist_reld() {
  if (!persist_doc) return;
  save_persist_reld();
  Reload::FreeDocument(persist_doc);
  persist_doc = nullptr;
  persist_reld_open = false;
}
