// Saving a game into a slot file, and the globals-only save.
#include "savegame/save_write.h"

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/needs_debug.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

// The labels of reports, and the profiler's category, for one save.
struct SavingSlot {
  int previous;
  SavingSlot(int slot, const std::string& prefix) : previous(frame_timer.switch_to(kFrameFileIO)) {
    current_save_slot = slot;
    current_save_prefix = prefix;
  }
  ~SavingSlot() {
    current_save_slot = -1;
    current_save_prefix.clear();
    frame_timer.switch_to(previous);
  }
};

bool write_slot_document(const std::string& file, Reload::Doc* doc) {
  const bool ok = Reload::SerializeBin(file, doc);
  Reload::FreeDocument(doc);
  if (!ok) {
    debug("savegame: could not write " + file + "; the slot keeps what it held");
    return false;
  }
  // The rename over the old slot reaches the disk only with the folder's
  // entries: without this a crash soon after saving could bring back the
  // old slot, or none.
  if (!os_fsync_dir(trimfilename(file))) debug("savegame: could not sync the folder of " + file);
  return true;
}

}  // namespace

bool savegame(int slot, const std::string& prefix) {
  if (!save_prefix_ok(prefix)) {
    debug_at_level(errShowBug, "SAVEGAME: Not allowed to include path in save prefix!");
    return false;
  }
  if (slot < 0) {
    debug("savegame: no such save slot " + std::to_string(slot));
    return false;
  }
  SavingSlot saving(slot, prefix);
  if (is_normal_save_slot(slot, prefix)) {
    debugline("savegame: " + std::to_string(slot) + " is a valid normal slot, updating lastsaveslot");
    lastsaveslot = slot + 1;
  } else {
    debugline("savegame: " + std::to_string(slot) +
              " is special non-normal slot, skipping update of lastsaveslot");
  }
  debugline("Saving in slot " + prefix + std::to_string(slot));
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  gamestate_to_reload(root);
  return write_slot_document(save_slot_file(slot, prefix), doc);
}

bool savegame_globals_only(int slot, int first, int last) {
  if (slot < 0 || first < 0 || last > kLastGlobal || first > last) return false;
  SavingSlot saving(slot, "");
  const std::string file = save_slot_file(slot);
  Reload::Doc* doc = nullptr;
  Reload::Node* script = nullptr;
  if (isfile(file)) {
    doc = Reload::loaddocument(file, Reload::optLoadWhole);
    if (!doc || !Reload::DocumentRoot(doc)) {
      // Writing only the globals over a file that cannot be read would
      // throw away whatever game it still holds.
      debug("savegame_globals_only: slot file unreadable, not overwriting");
      Reload::FreeDocument(doc);
      return false;
    }
    script = Reload::SetChildNode(Reload::DocumentRoot(doc), "script");
  } else {
    debugline("Save file missing: " + file);
    debugline("generating a globals-only file");
    doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "rsav");
    Reload::setrootnode(doc, root);
    script = Reload::SetChildNode(root, "script");
    Reload::SetChildNode(script, "globals");
  }
  gamestate_globals_to_reload(script, first, last);
  return write_slot_document(file, doc);
}
