// "heroes.reld" held in memory for a pass over many heroes: each hero is read
// from, and written into, the one document, and the file is written once at
// the end. A pass over a game's heroes is then linear in their number, where
// loading and writing the file for every hero grows with its square.
//
// A game's hero count is outside data: it can name far more heroes than the
// document and ".dt0" hold. Such a hero reads as a new HeroDef; has_record
// tells a pass which ids it can skip, so that its work follows the records
// that exist rather than the count.
//
// The document's heroes are found through an index of its "hero" nodes, made
// on the first lookup: a search of the root's children for each hero would
// make a pass over the heroes grow with the square of their number.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "gamedata/hero_defs.h"

class HeroesDocument {
 public:
  // A pass that saves loads the whole document now; one that only reads
  // loads it on demand, as a single lookup wants.
  explicit HeroesDocument(bool for_saving);
  ~HeroesDocument();
  HeroesDocument(const HeroesDocument&) = delete;
  HeroesDocument& operator=(const HeroesDocument&) = delete;

  // As loadherodata: "/hero[id]" of the document, else the ".dt0" record,
  // else (an id within the count that neither reaches) a new HeroDef(id).
  void load(HeroDef& herodef, int id);
  // Whether hero id is stored: a "/hero[id]" node, or a ".dt0" record that
  // the file reaches (a partial one too, as the record reader takes it).
  bool has_record(int id);
  // As saveherodata, except that "heroes.reld" is written by write().
  void save(const HeroDef& herodef, int id);
  // Writes the document when a hero was saved into it.
  void write();

 private:
  Reload::Node* node_of(int id);
  bool dt0_reaches(int id);
  void build_index();

  std::string filename_;
  Reload::Doc* doc_ = nullptr;
  bool changed_ = false;
  // ".dt0" records the file reaches, measured once on first need; -1 before.
  int64_t dt0_records_ = -1;
  // The first "hero" node of each id, as a search from the first child
  // finds it; filled by build_index, kept up by save.
  std::unordered_map<int64_t, Reload::Node*> index_;
  bool indexed_ = false;
};
