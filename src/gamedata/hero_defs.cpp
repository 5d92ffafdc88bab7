// The hero definition record, the global definition-node document, and the
// small queries that load one hero on demand.
#include "gamedata/hero_defs.h"

#include "gamedata/heroes_document.h"

#include "core/debuglog.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "core/needs_gamedata.h"
#include "gamedata/working_files.h"
#include "storage/reload.h"

using namespace Reload;

// ---- The global definition-node document -------------------------------------------

Doc* global_reload_doc() {
  // Never freed: definition records may outlive any point where it could be,
  // and the game reports the nodes still in it when a game ends.
  static Doc* doc = [] {
    Doc* d = CreateDocument();
    setrootnode(d, createnode(d, ""));
    return d;
  }();
  return doc;
}

Node* global_reload_node_copy(Node* node) {
  if (!node) return nullptr;
  Doc* doc = global_reload_doc();
  Node* copy = clonenodetree(node, doc);
  addchild(DocumentRoot(doc), copy);
  return copy;
}

Node* new_global_reload_node(const std::string& name) {
  return appendchildnode(DocumentRoot(global_reload_doc()), name);
}

OwnedGlobalNode::OwnedGlobalNode(const OwnedGlobalNode& other)
    : node_(global_reload_node_copy(other.node_)) {}

OwnedGlobalNode& OwnedGlobalNode::operator=(const OwnedGlobalNode& other) {
  if (this != &other) reset(global_reload_node_copy(other.node_));
  return *this;
}

OwnedGlobalNode& OwnedGlobalNode::operator=(OwnedGlobalNode&& other) noexcept {
  if (this != &other) {
    reset(other.node_);
    other.node_ = nullptr;
  }
  return *this;
}

void OwnedGlobalNode::reset(Node* node) {
  if (node_ && node_ != node) freenode(node_);
  node_ = node;
}

// ---- HeroDef ---------------------------------------------------------------------------

HeroDef::HeroDef(int id) {
  elementals.fill(1.0f);
  create_default_battle_menus(*this, id);
}

// ---- Loading one hero ------------------------------------------------------------------

void loadherodata(HeroDef& herodef, int id) { HeroesDocument(false).load(herodef, id); }

std::string getheroname(int hero_id, bool use_default) {
  std::string name;
  if (hero_id >= 0) {
    HeroDef hero;
    loadherodata(hero, hero_id);
    name = hero.name;
  }
  if (name.empty() && use_default) return "Hero " + std::to_string(hero_id);
  return name;
}

XYPair get_hero_hand_pos(int id, int which) {
  if (which != 0 && which != 1) {
    debug("get_hero_hand_pos: invalid hand " + std::to_string(which));
    return XYPair{};
  }
  HeroDef hero;
  loadherodata(hero, id);
  return which == 0 ? hero.hand_a : hero.hand_b;
}
