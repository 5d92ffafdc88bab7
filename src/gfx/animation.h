// Named sprite animations: reference-counted animation sets, the animations
// they hold (short programs of operations kept as tree-document nodes) and
// the player that steps one slice's AnimationState once per tick.
#pragma once
#include <cstdint>
#include <string>

#include "core/typedarray.h"

struct Frame;
struct Slice;
struct SpriteSliceData;
namespace Reload {
struct Doc;
struct Node;
}  // namespace Reload

// Opcodes of animation operations; an operation node holds its opcode as its
// integer value (-1: an unknown operation read from a document, skipped).
enum AnimOpType : int32_t {
  animOpWait = 0,        // "wait" {ms}
  animOpWaitMS = 1,      // "waitms" {ms}
  animOpFrame = 2,       // "frame" {frame}
  animOpRepeat = 3,      // "repeat"
  animOpSetOffset = 4,   // "setoffset" (no effect)
  animOpAddOffset = 5,   // "addoffset" (no effect)
  animOpFrameGroup = 6,  // "framegroup" {framegroup, ms}
  animOpSetProp = 7,     // "setprop" {key, value}
  animOpSwitchAnim = 8,  // "switchanim" {anim, variant}
  animOpTween = 9,       // "tween" {key, keyframe {value} ...}
  animOpLAST = 9,
};
constexpr int ANIM_OP_COUNT = 10;

// Indexed by opcode 0..9.
extern const char* const animation_op_names[ANIM_OP_COUNT];
extern const char* const animation_op_keys[ANIM_OP_COUNT];   // node names in documents
extern const char* const animation_op_captions[ANIM_OP_COUNT];

// The one document that owns the "ops" node of every Animation; created on
// first need and never freed.
Reload::Doc* animation_ops_doc();

struct Animation {
  std::string name;      // "walk"
  std::string variant;   // "" or "down"
  Reload::Node* ops = nullptr;   // "ops" in animation_ops_doc(); children = operations
  int32_t refcount = 0;          // the owning set's, plus one per player

  // Clears every field, sets name and variant, refcount 1 and a new empty
  // "ops" node.
  void constructor(const std::string& name, const std::string& variant);
  // Appends an operation node (value = opcode) for the caller to add
  // arguments to; null without an ops node.
  Reload::Node* append(int opcode);
  // The operations become a deep copy of node.
  void set_ops(Reload::Node* node);
  // Drops one reference; the last frees the ops and the record.
  void dereference();
};

struct AnimationSet {
  int32_t refcount = 0;
  TypedArray animations = nullptr;   // Animation*, element type "Animation ptr"; one reference each
  AnimationSet* inherit = nullptr;   // consulted after this set; one reference
  bool slice_specific = false;       // belongs to one slice: copied, not shared, on clone
  std::string description;

  void dereference();
  // Appends a new Animation (refcount 1, held by the set).
  Animation* new_animation(const std::string& name, const std::string& variant);
  // strict: every animation must be held by the set alone; a leaked one is
  // reported and stops the emptying there.
  void delete_all_animations(bool strict);
  // Best match by name and variant along the inherit chain; best carries the
  // score to beat in and the found score out (callers start at 0).
  Animation* find_animation(const std::string& name, const std::string& variant, int& best);
  // A new set with one reference, the animations and their ops deep-copied,
  // inherit shared.
  AnimationSet* copy();
  int32_t num_animations() const;
  Animation* animation_at(int index) const;
};

// A new empty set with one reference. Sets and Animations live on the heap
// and free themselves at their last dereference: make them only through
// animationset_new, AnimationSet.copy and AnimationSet.new_animation.
AnimationSet* animationset_new(const std::string& description = "");
AnimationSet* animationset_reference(AnimationSet* set);
// Releases the set held in the variable (nothing when null) and clears it.
void animationset_unref(AnimationSet*& holder);

// What AnimationState.step returns.
enum AnimStepResult : int32_t {
  animStepError = 0,     // error, or nothing to play
  animStepWaiting = 1,   // stop for this tick
  animStepAdvanced = 2,  // went on to another operation
  animStepFinished = 3,
};

// One slice's animation player. The slice tree creates and destroys it.
struct AnimationState {
  Slice* owner = nullptr;
  Animation* anim = nullptr;     // one reference, or null when idle
  Reload::Node* op = nullptr;    // current operation; null past the last
  bool entering = false;         // op just reached, not waited on yet
  int32_t ticks = 0;             // ticks spent in op
  int32_t loops_left = 0;
  int32_t loop_budget = 0;       // restarts allowed before the next wait

  AnimationState() = default;
  explicit AnimationState(Slice* owner_slice) : owner(owner_slice) {}
  // A copy holds its own reference on anim.
  AnimationState(const AnimationState& other);
  AnimationState& operator=(const AnimationState& other);
  ~AnimationState();

  Animation* start(Animation* animation, int loops);
  // text = name, optionally a blank and the variant; looked up in the owner
  // slice's AnimationSet. Null (stopping playback) when not found.
  Animation* start_by_name(const std::string& text, int loops);
  AnimStepResult step();
  // Steps until a wait, the end or a runaway loop; false when the animation
  // failed or ran away.
  bool run();
  // Once per tick: false when nothing is playing.
  bool tick();
  // Releases anim and clears anim, op and ticks.
  void stop();
};

// What the player asks of the slice that owns it. The defaults go to the
// slice tree; tools and tests that play animations without slices (onto a
// bare Frame array, say) install their own.
struct AnimationOwnerOps {
  // The sprite data when the owner is a sprite slice, else null.
  SpriteSliceData* (*sprite_data)(Slice* owner) = nullptr;
  AnimationSet* (*animset)(Slice* owner) = nullptr;
  int (*frameid)(SpriteSliceData* sprite, Slice* owner) = nullptr;
  void (*set_frame)(SpriteSliceData* sprite, Slice* owner, int index) = nullptr;
  int (*set_frameid)(SpriteSliceData* sprite, Slice* owner, int frameid, bool exact) = nullptr;
  void (*set_prop)(Slice* owner, const std::string& property, Reload::Node* value) = nullptr;
  // Applies a "tween" operation at elapsed ms; true while it goes on.
  bool (*tween_step)(Slice* owner, Reload::Node* tween_op, int elapsed_ms) = nullptr;
};

// Ticks that a duration in milliseconds lasts at the current animation rate:
// 0 for 0 or less, else rounded to nearest (halves to even), at least 1.
int32_t anim_ms_to_ticks(int64_t ms);

// Empties the set (not strictly) and fills it with the built-in animations
// of the sprite type (Hero and Walkabout have some; the others none).
void default_global_animations(AnimationSet* set, int sprite_type);

// Frames with ids in group * 100 .. group * 100 + 99, counted from element 0.
int32_t num_frames_in_group(Frame* frames, int group);
