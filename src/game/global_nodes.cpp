// The global tree document and the leak report made when a game is left.
#include "game/global_nodes.h"

#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "storage/reload.h"

using namespace Reload;
using Reload::Ext::NodePath;

Reload::Doc* global_nodes_doc = nullptr;

void create_global_nodes_doc() {
  if (global_nodes_doc) FreeDocument(global_nodes_doc);
  global_nodes_doc = CreateDocument();
  setrootnode(global_nodes_doc, createnode(global_nodes_doc, ""));
}

// Whatever game code left attached to the root outlived the game that made
// it: name each node so the leak can be traced.
void report_leaked_global_nodes() {
  if (!global_nodes_doc) return;
  Node* root = DocumentRoot(global_nodes_doc);
  if (!root) return;
  const int count = NumChildren(root);
  if (count == 0) return;
  debug("===WARNING: Leaked " + std::to_string(count) + " global reload nodes===");
  for (Node* node = FirstChild(root); node; node = NextSibling(node))
    debug("node: \"" + NodeName(node) + "\" " + NodePath(node));
}
