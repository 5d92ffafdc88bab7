/*
 * Reads and saves heroes through one open document, with the ".dt0" records beside it. A load
 * tries the document's index first, then uses the measured record count to choose between a
 * default hero and the old reader. A save changes the ".dt0" file at once but the document only in
 * memory, so write() must be called before the object is destroyed, or the document's changes are
 * lost.
 */
#include "gamedata/heroes_document.h"

#include "core/debuglog.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "core/needs_gamedata.h"   // gen
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/records.h"
#include "storage/reload.h"

using namespace Reload;

namespace {
constexpr int kHeroRecordKind = 10;
}  // namespace

HeroesDocument::HeroesDocument(bool for_saving) : filename_(working_file("heroes.reld")) {
  // A missing file leaves doc_ null: lookups then find no node, and the first save creates the
  // document.
  doc_ = loaddocument(filename_, for_saving ? optLoadWhole | optQuietIfMissing : optQuietIfMissing);
}

HeroesDocument::~HeroesDocument() {
  if (doc_) FreeDocument(doc_);
}

void HeroesDocument::build_index() {
  indexed_ = true;
  index_.clear();
  Node* root = doc_ ? DocumentRoot(doc_) : nullptr;
  if (!root) return;
  // The document may have been loaded on demand, so the children are brought in before their raw
  // links are followed.
  EnsureChildrenLoaded(root);
  for (Node* ch = root->children; ch; ch = ch->nextSib)
    if (ch->nodeType == rltInt && NodeName(ch) == "hero") index_.emplace(ch->num, ch);
}

Node* HeroesDocument::node_of(int id) {
  if (!doc_) return nullptr;
  if (!indexed_) build_index();
  const auto found = index_.find(id);
  return found == index_.end() ? nullptr : found->second;
}

bool HeroesDocument::dt0_reaches(int id) {
  // Measured once for the whole pass: a missing file would otherwise be
  // looked for again (a scan of the folder for another letter case) per hero.
  if (dt0_records_ < 0)
    dt0_records_ = records_in_file(game_lump_prefix + ".dt0", getbinsize(kHeroRecordKind) / 2);
  return id >= 0 && id < dt0_records_;
}

bool HeroesDocument::has_record(int id) { return node_of(id) || dt0_reaches(id); }

void HeroesDocument::load(HeroDef& herodef, int id) {
  if (Node* node = node_of(id)) {
    load_hero_from_reload(herodef, node, id);
  } else if (id >= 0 && id <= gen[35] && !dt0_reaches(id)) {
    herodef = HeroDef(id);
  } else {
    // Out of the count's range: the old reader says so.
    load_hero_from_old_dt0(herodef, game_lump_prefix + ".dt0", id);
  }
}

void HeroesDocument::save(const HeroDef& herodef, int id) {
  const std::string dt0 = game_lump_prefix + ".dt0";
  if (int err = save_hero_as_dt0(dt0, herodef, id))
    debug("saveherodata: could not open " + dt0 + " (" + std::to_string(err) + ")");
  if (!doc_) {
    debugline("heroes doc not found, create it");
    doc_ = CreateDocument();
  }
  // The root must exist before node_of, which indexes its children, and before the path below is
  // created under it.
  if (!DocumentRoot(doc_)) setrootnode(doc_, createnode(doc_, "heroes"));
  Node* node = node_of(id);
  if (!node) {
    node = Ext::DocNodeByPath(doc_, "/hero[" + std::to_string(id) + "]", true);
    // The index is built only once, so a new node is added by hand for later lookups to find it.
    if (node) index_.emplace(id, node);
  }
  save_hero_as_reload(herodef, node);
  changed_ = true;
}

void HeroesDocument::write() {
  if (!changed_) return;
  if (!SerializeBin(filename_, doc_)) debug("saveherodata: could not write " + filename_);
  changed_ = false;
}
