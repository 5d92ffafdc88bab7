// The operation table and the Animation record, whose operations live as
// nodes of one shared document.
#include <string>

#include "core/errors.h"
#include "gfx/animation.h"
#include "storage/reload.h"

const char* const animation_op_names[ANIM_OP_COUNT] = {
    "wait", "wait", "frame", "repeat", "set offset",
    "add offset", "frame group", "set", "switch to", "tween",
};
const char* const animation_op_keys[ANIM_OP_COUNT] = {
    "wait", "waitms", "frame", "repeat", "setoffset",
    "addoffset", "framegroup", "setprop", "switchanim", "tween",
};
const char* const animation_op_captions[ANIM_OP_COUNT] = {
    "Wait (num frames)",
    "Wait (seconds)",
    "Set frame",
    "Repeat animation",
    "Move to offset (unimp)",
    "Add to offset (unimp)",
    "Play frame group",
    "Set",
    "Switch to animation",
    "Tween (blend keyframes)",
};

// Every animation's ops hang in this one document so that they can be
// built, cloned and freed node by node; it lives as long as the program.
Reload::Doc* animation_ops_doc() {
  static Reload::Doc* doc = Reload::CreateDocument();
  return doc;
}

void Animation::constructor(const std::string& new_name, const std::string& new_variant) {
  name = new_name;
  variant = new_variant;
  refcount = 1;
  ops = Reload::createnode(animation_ops_doc(), "ops");
}

Reload::Node* Animation::append(int opcode) {
  if (!ops) {
    debug_at_level(errShowBug, "ANIMATION.APPEND: opsnode null");
    return nullptr;
  }
  if (opcode < 0 || opcode > animOpLAST) {
    // The keys table has ten entries; an opcode outside it has no node name.
    debug_at_level(errShowBug, "ANIMATION.APPEND: bad opcode " + std::to_string(opcode));
    return nullptr;
  }
  return Reload::appendchildnode_int(ops, animation_op_keys[opcode], opcode);
}

void Animation::set_ops(Reload::Node* node) {
  if (ops) Reload::freenode(ops);
  ops = node ? Reload::clonenodetree(node, animation_ops_doc()) : nullptr;
}

void Animation::dereference() {
  refcount -= 1;
  if (refcount < 0) {
    debug_at_level(errShowBug, "ANIMATION.DEREFERENCE: Too many Animation.dereference()");
    return;
  }
  if (refcount == 0) {
    if (ops) Reload::freenode(ops);
    delete this;
  }
}
