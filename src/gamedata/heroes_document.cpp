#include "gamedata/heroes_document.h"

#include "core/debuglog.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "gamedata/working_files.h"
#include "storage/reload.h"

using namespace Reload;

HeroesDocument::HeroesDocument(bool for_saving) : filename_(working_file("heroes.reld")) {
  doc_ = loaddocument(filename_, for_saving ? optLoadWhole | optQuietIfMissing : optQuietIfMissing);
}

HeroesDocument::~HeroesDocument() {
  if (doc_) FreeDocument(doc_);
}

void HeroesDocument::load(HeroDef& herodef, int id) {
  Node* node = doc_ ? Ext::DocNodeByPath(doc_, "/hero[" + std::to_string(id) + "]") : nullptr;
  if (node) load_hero_from_reload(herodef, node, id);
  else load_hero_from_old_dt0(herodef, game_lump_prefix + ".dt0", id);
}

void HeroesDocument::save(const HeroDef& herodef, int id) {
  const std::string dt0 = game_lump_prefix + ".dt0";
  if (int err = save_hero_as_dt0(dt0, herodef, id))
    debug("saveherodata: could not open " + dt0 + " (" + std::to_string(err) + ")");
  if (!doc_) {
    debugline("heroes doc not found, create it");
    doc_ = CreateDocument();
  }
  if (!DocumentRoot(doc_)) setrootnode(doc_, createnode(doc_, "heroes"));
  Node* node = Ext::DocNodeByPath(doc_, "/hero[" + std::to_string(id) + "]", true);
  save_hero_as_reload(herodef, node);
  changed_ = true;
}

void HeroesDocument::write() {
  if (!changed_) return;
  if (!SerializeBin(filename_, doc_)) debug("saveherodata: could not write " + filename_);
  changed_ = false;
}
