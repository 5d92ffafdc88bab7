// Reading and writing animations as "_animations" / "anim" nodes.
#include "gamedata/animation_nodes.h"

#include <cstring>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/animation.h"
#include "storage/reload.h"

namespace {

// Converts animations between document nodes and an AnimationSet. Loading finds each operation's
// opcode by comparing its node name with animation_op_keys and stores the index as the node's
// value; saving writes a copy with those values removed. The names are therefore what lasts in a
// document, and the opcodes may be renumbered without changing it.
int opcode_of_key(const char* name) {
  for (int i = 0; i < ANIM_OP_COUNT; ++i)
    if (std::strcmp(name, animation_op_keys[i]) == 0) return i;
  return -1;
}

}  // namespace

void load_animations_node(Reload::Node* parent, AnimationSet* set) {
  if (!set) {
    debug("load_animations_node: AnimationSet null ptr");
    return;
  }
  // Clearing comes first, since load_animation only appends.
  set->delete_all_animations(false);
  Reload::Node* anims = Reload::GetChildByName(parent, "_animations");
  for (Reload::Node* child = Reload::FirstChild(anims); child; child = Reload::NextSibling(child)) {
    if (Reload::NodeName(child) == "anim")
      load_animation(child, set);
    else
      debug("loading:3761, in load_animations_node: unexpected node anims:/" +
            Reload::NodeName(child));
  }
}

void load_animation(Reload::Node* anim_node, AnimationSet* set) {
  if (!set) {
    debug("load_animation: AnimationSet null ptr");
    return;
  }
  // Name and ops are both checked before new_animation, so a rejected node adds nothing to the
  // set.
  Reload::Node* name = Reload::GetChildByName(anim_node, "name");
  if (!name) {
    report_error_popup("Bad animation data: name missing", errShowError);
    return;
  }
  Reload::Node* ops = Reload::GetChildByName(anim_node, "ops");
  if (!ops) {
    report_error_popup("Unsupported animation data: 'ops' missing", errShowError);
    return;
  }
  Animation* anim =
      set->new_animation(Reload::GetString(name), Reload::GetChildString(anim_node, "variant"));
  anim->set_ops(ops);
  for (Reload::Node* op = Reload::FirstChild(anim->ops); op; op = Reload::NextSibling(op)) {
    const int opcode = opcode_of_key(op->name);
    // An unknown operation is reported but kept with -1, and its name is still there when the
    // animation is saved.
    if (opcode < 0)
      report_error_popup("Unsupported animation data: unknown anim op " + Reload::NodeName(op),
                         errShowError);
    Reload::SetContentInteger(op, opcode);
  }
}

void save_animation_node(Reload::Node* parent, Animation* anim) {
  if (!anim) {
    debug("save_animation_node: Animation null ptr");
    return;
  }
  Reload::Node* node = Reload::appendchildnode(parent, "anim");
  Reload::appendchildnode(node, "name", std::string_view(anim->name));
  if (!anim->variant.empty())
    Reload::appendchildnode(node, "variant", std::string_view(anim->variant));
  if (!anim->ops || Reload::NodeName(anim->ops) != "ops") {
    debug_at_level(errShowBug, "SAVE_ANIMATION_NODE: bad opsnode");
    return;
  }
  // The values are cleared on a clone made for the target's document, so the animation in memory
  // keeps its opcodes.
  Reload::Node* copy = Reload::clonenodetree(anim->ops, Reload::NodeDoc(node));
  Reload::addchild(node, copy);
  for (Reload::Node* op = Reload::FirstChild(copy); op; op = Reload::NextSibling(op))
    Reload::SetContentNull(op);
}
