// Animations in tree documents: the "_animations" node of sprite-set and
// slice documents, one "anim" child per animation with "name", "variant"
// (omitted when empty) and "ops", whose children are the operations named
// by their node keys (gfx/animation.h).
#pragma once

struct Animation;
struct AnimationSet;
namespace Reload {
struct Node;
}

// Replaces the set's animations by those under parent's "_animations"
// child; a parent without one leaves the set empty.
void load_animations_node(Reload::Node* parent, AnimationSet* set);
// Appends to the set the animation of one "anim" node. Every operation node
// of its copy gets its opcode as integer value, -1 for an unknown name.
void load_animation(Reload::Node* anim_node, AnimationSet* set);
// Appends "anim" to parent; the operation nodes are written without values.
void save_animation_node(Reload::Node* parent, Animation* anim);
