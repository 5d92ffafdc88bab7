// "heroes.reld" held in memory for a pass over many heroes: each hero is read
// from, and written into, the one document, and the file is written once at
// the end. A pass over a game's heroes is then linear in their number, where
// loading and writing the file for every hero grows with its square.
#pragma once
#include <string>

#include "gamedata/hero_defs.h"

class HeroesDocument {
 public:
  // A pass that saves loads the whole document now; one that only reads
  // loads it on demand, as a single lookup wants.
  explicit HeroesDocument(bool for_saving);
  ~HeroesDocument();
  HeroesDocument(const HeroesDocument&) = delete;
  HeroesDocument& operator=(const HeroesDocument&) = delete;

  // As loadherodata: "/hero[id]" of the document, else the ".dt0" record.
  void load(HeroDef& herodef, int id);
  // As saveherodata, except that "heroes.reld" is written by write().
  void save(const HeroDef& herodef, int id);
  // Writes the document when a hero was saved into it.
  void write();

 private:
  std::string filename_;
  Reload::Doc* doc_ = nullptr;
  bool changed_ = false;
};
