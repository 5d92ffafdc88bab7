// Animation sets, lookup, copies and the tick-by-tick player, played onto a
// bare Frame array standing in for a sprite slice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/needs_backends.h"
#include "fixtures/documents.h"
#include "fixtures/spritesets.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/support_anim_owner.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using IntArgs = std::initializer_list<std::pair<const char*, int>>;

// Each pair becomes a child node of the operation. The node is returned so that a test can change
// it afterwards, for instance overwrite its opcode.
Reload::Node* add_op(Animation* anim, int opcode, IntArgs args = {}) {
  Reload::Node* op = anim->append(opcode);
  for (const auto& [key, value] : args) Reload::appendchildnode(op, key, value);
  return op;
}

Reload::Node* add_switch(Animation* anim, const char* name, const char* variant) {
  Reload::Node* op = anim->append(animOpSwitchAnim);
  Reload::appendchildnode(op, "anim", name);
  Reload::appendchildnode(op, "variant", variant);
  return op;
}

// A Frame array whose frames carry the given ids (ascending).
Frame* frames_with_ids(const std::vector<int>& ids) {
  Frame* frames = frame_new(4, 4, static_cast<int>(ids.size()), true);
  for (size_t i = 0; i < ids.size(); ++i) frames[i].frameid = ids[i];
  return frames;
}
// Operations name a frame by its index, while traces show its id. In kHeroIds index 2 is id 100, 3
// is 101 and 4 is 200; the hundreds of an id are its frame group.
const std::vector<int> kHeroIds = {0, 1, 100, 101, 200, 300, 400, 500};
const std::vector<int> kWalkaboutIds = {0, 1, 100, 101, 200, 201, 300, 301};

// The frame id shown after each tick; the tick where playback ended is
// marked "end" (finished) or "stop" (failed or ran away).
std::string trace(AnimationState& state, AnimOwner& owner, int ticks) {
  std::string out;
  // Playback that ends early cuts the trace short, so a result with fewer entries than ticks
  // always closes with a mark.
  for (int t = 0; t < ticks && state.anim; ++t) {
    const bool ok = state.tick();
    if (!out.empty()) out += ' ';
    out += std::to_string(owner.frameid());
    if (!state.anim) out += ok ? " end" : " stop";
  }
  return out;
}

class AnimationTest : public ::testing::Test {
 protected:
  // One tick lasts 55 ms in these tests unless a test changes it, so a wait of 55 ms is one tick
  // and 110 ms is two.
  void SetUp() override {
    set_animation_framerate(55);
    anim_owner_install();
  }
  // The owner operations and the tick length are shared by all animation code and would outlive
  // the test, so both are put back. Unloading the set here also releases the animations a test
  // added to it.
  void TearDown() override {
    set_animation_owner_ops();
    set_animation_framerate(55);
    animationset_unref(set);
    frame_unload(&frames);
  }
  // An owner showing a sprite of the given ids, whose set is `set`.
  AnimOwner& sprite(const std::vector<int>& ids) {
    // Call this at most once per test, because TearDown unloads only the array held last. The
    // owner is assigned in place, so its address stays the same, but its recorded props and tween
    // times start empty.
    frames = frames_with_ids(ids);
    owner = AnimOwner(frames, set);
    return owner;
  }

  AnimationSet* set = animationset_new("test animations");
  Frame* frames = nullptr;
  // Initialised from set, so it must stay declared after it.
  AnimOwner owner{nullptr, set};
};

// ---- Sets, references and lookup -------------------------------------------

TEST_F(AnimationTest, ReleasingTheLastReferenceReleasesTheInheritedSet) {
  AnimationSet* parent = animationset_new("parent");
  AnimationSet* child = animationset_new("child");
  // The inherit pointer owns a reference. Taking a second one here leaves the test its own, so the
  // parent's count can still be read after the child is gone.
  child->inherit = animationset_reference(parent);
  EXPECT_EQ(parent->refcount, 2);
  AnimationSet* holder = animationset_reference(child);
  animationset_unref(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(parent->refcount, 2);   // child still alive
  animationset_unref(child);
  EXPECT_EQ(parent->refcount, 1);
  animationset_unref(parent);
  AnimationSet* none = nullptr;
  animationset_unref(none);   // a null holder is fine
}

TEST_F(AnimationTest, UnderflowsAreReported) {
  LogCapture log;
  AnimationSet* loose = animationset_new();
  // Forcing the count to 0 makes the next dereference one too many. The object is expected to
  // survive that, which is why the test deletes it by hand below.
  loose->refcount = 0;
  loose->dereference();
  EXPECT_TRUE(log.contains("ANIMATIONSET.DEREFERENCE: Negative refc"));
  delete loose;

  Animation* anim = set->new_animation("idle", "");
  anim->refcount = 0;
  anim->dereference();
  EXPECT_TRUE(log.contains("ANIMATION.DEREFERENCE: Too many Animation.dereference()"));
  anim->refcount = 1;   // the set's reference, released with the set

  Animation bare;   // never constructed: no ops node
  EXPECT_EQ(bare.append(animOpWait), nullptr);
  EXPECT_TRUE(log.contains("ANIMATION.APPEND: opsnode null"));
}

TEST_F(AnimationTest, FreeingASetWhoseAnimationIsStillPlayedReportsTheLeak) {
  LogCapture log;
  AnimationSet* doomed = animationset_new();
  Animation* played = doomed->new_animation("walk", "");
  add_op(played, animOpWait, {{"ms", 55}});
  Animation* after = doomed->new_animation("idle", "");
  {
    // The inner scope ends the player's life, and with it the player's reference, before the
    // counts are checked below.
    AnimOwner other(nullptr, doomed);
    AnimationState state(other.slice());
    state.start(played, 0);
    animationset_unref(doomed);
    EXPECT_TRUE(log.contains("ANIMATIONSET.DELETE_ALL_ANIMATIONS: Leaked reference to animation"));
    // The emptying stopped at the leaked one: the rest are left alone.
    EXPECT_EQ(after->refcount, 1);
    EXPECT_TRUE(state.tick());   // the player still plays what it holds
  }
  // The player has let go of its reference, so the one left is the reference the set had and did
  // not drop when its emptying stopped. The test must release both animations itself, since no set
  // does it any more.
  EXPECT_EQ(played->refcount, 1);
  played->dereference();
  after->dereference();
}

TEST_F(AnimationTest, ReloadingASetLetsAPlayerFinishItsAnimation) {
  AnimOwner& o = sprite(kHeroIds);
  Animation* walk = set->new_animation("walk", "");
  add_op(walk, animOpFrame, {{"frame", 2}});
  add_op(walk, animOpWait, {{"ms", 55}});
  add_op(walk, animOpFrame, {{"frame", 3}});
  AnimationState state(o.slice());
  state.start(walk, 0);
  EXPECT_EQ(trace(state, o, 1), "100");
  // The set forgets the animation while the player still holds a reference, so the operations stay
  // alive. The next tick ends the wait, shows index 3, which is id 101, and finishes; the other
  // four ticks are not used.
  set->delete_all_animations(false);
  EXPECT_EQ(set->num_animations(), 0);
  EXPECT_EQ(trace(state, o, 5), "101 end");
}

TEST_F(AnimationTest, FindAnimationScoresNameAndVariantAlongTheChain) {
  AnimationSet* global = animationset_new("global");
  Animation* g_walk_left = global->new_animation("walk", "left");
  Animation* g_idle_plain = global->new_animation("idle", "");
  Animation* g_jump_up = global->new_animation("jump", "up");
  // This hands over the test's only reference to global, so releasing set in TearDown releases
  // global as well.
  set->inherit = global;
  Animation* walk_plain = set->new_animation("walk", "");
  Animation* walk_up = set->new_animation("walk", "up");
  Animation* walk_up_again = set->new_animation("walk", "up");
  Animation* idle_plain = set->new_animation("idle", "");
  Animation* jump_down = set->new_animation("jump", "down");

  // An exact match scores 1000, a variant-less animation of the same name 10, another variant 1
  // and no match 0. For "walk" "left" the set itself offers at most 10, so the inherited 1000
  // wins.
  struct Case {
    const char* name;
    const char* variant;
    Animation* expected;
    int score;
  } const cases[] = {
      {"walk", "left", g_walk_left, 1000},   // inherited exact beats own variant-less
      {"walk", "up", walk_up, 1000},         // ties go to the earlier one
      {"walk", "down", walk_plain, 10},      // variant-less beats another variant
      {"walk", "", walk_plain, 1000},
      {"idle", "", idle_plain, 1000},        // at equal score the nearer set wins
      {"jump", "left", jump_down, 1},        // another variant, first found
      {"Walk", "up", nullptr, 0},            // names are case-sensitive
      {"run", "", nullptr, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0 for each case, so that no score carries over from the one before.
    int best = 0;
    EXPECT_EQ(set->find_animation(c.name, c.variant, best), c.expected)
        << c.name << " " << c.variant;
    EXPECT_EQ(best, c.score) << c.name << " " << c.variant;
  }
  (void)walk_up_again;
  (void)g_idle_plain;
  (void)g_jump_up;
}

TEST_F(AnimationTest, CopyDeepCopiesOperationsAndSharesTheInheritedSet) {
  AnimationSet* global = animationset_new("global");
  set->inherit = global;
  set->slice_specific = true;
  Animation* walk = set->new_animation("walk", "down");
  add_op(walk, animOpFrameGroup, {{"framegroup", 2}, {"ms", 110}});
  add_op(walk, animOpRepeat);

  AnimationSet* copy = set->copy();
  EXPECT_EQ(copy->refcount, 1);
  EXPECT_TRUE(copy->slice_specific);
  EXPECT_EQ(copy->description, "test animations");
  // The inherited set is shared and not copied: the same pointer, with one reference held by set
  // and one by the copy.
  EXPECT_EQ(copy->inherit, global);
  EXPECT_EQ(global->refcount, 2);
  ASSERT_EQ(copy->num_animations(), 1);
  Animation* copied = copy->animation_at(0);
  EXPECT_NE(copied, walk);
  EXPECT_EQ(copied->name, "walk");
  EXPECT_EQ(copied->variant, "down");
  EXPECT_EQ(copied->refcount, 1);
  // The nodes must be different objects with equal content; a shared node would let an edit of one
  // animation show up in the other.
  EXPECT_NE(copied->ops, walk->ops);
  EXPECT_TRUE(Reload::Ext::CompareNodes(copied->ops, walk->ops, true));

  // Changing the original leaves the copy as it was.
  add_op(walk, animOpWait, {{"ms", 55}});
  EXPECT_EQ(Reload::NumChildren(walk->ops), 3);
  EXPECT_EQ(Reload::NumChildren(copied->ops), 2);
  animationset_unref(copy);
  EXPECT_EQ(global->refcount, 1);
}

TEST_F(AnimationTest, DurationsRoundToNearestTicks) {
  // The expected ticks are ms divided by the rate, rounded. 82 / 55 is 1.49 and gives 1, 83 / 55
  // is 1.51 and gives 2; 25 / 10 and 35 / 10 are halves and go to the even 2 and 4. Zero and
  // negative times give 0, but 4 / 10 is raised to 1.
  struct Case {
    int rate;
    int ms;
    int ticks;
  } const cases[] = {
      {55, 0, 0},  {55, -20, 0}, {55, 20, 1},  {55, 55, 1}, {55, 82, 1},
      {55, 83, 2}, {55, 110, 2}, {10, 25, 2},  {10, 35, 4},   // halves to even
      {10, 4, 1},                                            // at least 1
      {1, 10, 2},                                            // the rate is clamped to 5
  };
  for (const Case& c : cases) {
    set_animation_framerate(c.rate);
    EXPECT_EQ(anim_ms_to_ticks(c.ms), c.ticks) << c.rate << " ms/tick, " << c.ms << " ms";
  }
}

TEST_F(AnimationTest, FramesInGroupCountFromTheStart) {
  // Group 0 has ids 0 and 1, group 1 has 100 and 101, and group 2 only 200. No id lies in the
  // 600s, so group 6 counts 0, as does a null array.
  Frame* hero = frames_with_ids(kHeroIds);
  EXPECT_EQ(num_frames_in_group(hero, 0), 2);
  EXPECT_EQ(num_frames_in_group(hero, 1), 2);
  EXPECT_EQ(num_frames_in_group(hero, 2), 1);
  EXPECT_EQ(num_frames_in_group(hero, 6), 0);
  EXPECT_EQ(num_frames_in_group(nullptr, 0), 0);
  frame_unload(&hero);
}

TEST_F(AnimationTest, DefaultGlobalAnimationsPerSpriteType) {
  LogCapture log;
  // Must be missing from the names below: the defaults replace what a set holds. The later calls
  // on the same set check this again, the last one leaving it empty.
  set->new_animation("stale", "");
  default_global_animations(set, 4);
  EXPECT_TRUE(log.contains("Using default global animations for Walkabout"));
  std::vector<std::string> names;
  for (int i = 0; i < set->num_animations(); ++i)
    names.push_back(set->animation_at(i)->name + "/" + set->animation_at(i)->variant);
  EXPECT_EQ(names, (std::vector<std::string>{"walk/up", "walk/right", "walk/down", "walk/left",
                                             "selected/"}));
  default_global_animations(set, 0);
  names.clear();
  for (int i = 0; i < set->num_animations(); ++i) names.push_back(set->animation_at(i)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"idle", "walk", "attack"}));
  default_global_animations(set, 9);
  EXPECT_EQ(set->num_animations(), 0);
  EXPECT_TRUE(log.contains("Using default global animations for Backdrop"));
}

// ---- The player --------------------------------------------------------------

TEST_F(AnimationTest, WalkaboutWalkDownAlternatesItsTwoFramesForEver) {
  default_global_animations(set, 4);
  AnimOwner& o = sprite(kWalkaboutIds);
  AnimationState state(o.slice());
  // The one string carries both name and variant, split at the space. Group 2 holds ids 200 and
  // 201, each shown for two ticks, and ten ticks pass without an end mark.
  ASSERT_NE(state.start_by_name("walk down", 0), nullptr);
  EXPECT_EQ(state.anim->variant, "down");
  EXPECT_EQ(trace(state, o, 10), "200 200 201 201 200 200 201 201 200 200");
}

TEST_F(AnimationTest, HeroDefaultAttackRunsThroughGroupZeroAtOnce) {
  default_global_animations(set, 0);
  AnimOwner& o = sprite(kHeroIds);
  // Index 5 is id 300, so the 1 shown by the first tick must come from the animation and not from
  // the frame the owner started with.
  o.index = 5;
  AnimationState state(o.slice());
  ASSERT_NE(state.start_by_name("attack", 0), nullptr);
  EXPECT_EQ(trace(state, o, 10), "1 100 100 101 101 0 end");
  EXPECT_FALSE(state.tick());   // idle now
}

TEST_F(AnimationTest, SelectedSwitchesToWalkDownAtItsFirstOperation) {
  default_global_animations(set, 4);
  AnimOwner& o = sprite(kWalkaboutIds);
  AnimationState state(o.slice());
  state.start_by_name("selected", 0);
  // The switch takes no tick of its own: the first tick already shows 200, just as when "walk
  // down" is started directly.
  EXPECT_EQ(trace(state, o, 3), "200 200 201");
  ASSERT_NE(state.anim, nullptr);
  EXPECT_EQ(state.anim->name, "walk");
  EXPECT_EQ(state.anim->variant, "down");
}

TEST_F(AnimationTest, AnimationWithoutAWaitIsStoppedAfterTenRestarts) {
  LogCapture log;
  AnimOwner& o = sprite(kHeroIds);
  add_op(set->new_animation("spin", ""), animOpFrame, {{"frame", 2}});
  AnimationState state(o.slice());
  // With -1 the animation restarts whenever it finishes, and without a wait all the restarts fall
  // into a single tick. The player has to break off by itself, so the tick fails after showing
  // index 2, id 100.
  state.start_by_name("spin", -1);
  EXPECT_EQ(trace(state, o, 3), "100 stop");
  EXPECT_EQ(log.count("animation 'spin' got stuck in an infinite loop"), 1);
}

TEST_F(AnimationTest, SwitchesBackAndForthWithoutAWaitRunAway) {
  LogCapture log;
  AnimOwner& o = sprite(kHeroIds);
  add_switch(set->new_animation("ping", ""), "pong", "");
  add_switch(set->new_animation("pong", ""), "ping", "");
  AnimationState state(o.slice());
  // Neither animation ever finishes or waits, so the limit must also count switches and not only
  // restarts of one animation.
  state.start_by_name("ping", 0);
  EXPECT_FALSE(state.tick());
  EXPECT_EQ(state.anim, nullptr);
  EXPECT_TRUE(log.contains("got stuck in an infinite loop"));
}

TEST_F(AnimationTest, LoopCountsDecideWhenAnAnimationFinishes) {
  AnimOwner& o = sprite(kHeroIds);
  Animation* once = set->new_animation("once", "");
  add_op(once, animOpWait, {{"ms", 55}});
  Animation* looped = set->new_animation("looped", "");
  add_op(looped, animOpWait, {{"ms", 55}});
  add_op(looped, animOpRepeat);
  // The first tick starts the wait, and a later tick that ends one wait starts the next in the
  // same go. So n plays of a one-tick wait end on tick n + 1: three plays end on tick 4. Without a
  // repeat operation 0 means one play, with one it means no end.
  struct Case {
    Animation* anim;
    int loops;
    int ticks_until_end;   // 0: still playing after 20 ticks
  } const cases[] = {
      {once, 0, 2},   {once, 1, 2},   {once, 2, 3},    // twice: ends the tick after the 2nd wait
      {once, 3, 4},   {once, -1, 0},  {looped, 0, 0},  {looped, -1, 0},
      {looped, 1, 2}, {looped, 2, 3}, {looped, 3, 4},  // a repeat uses up positive counts
  };
  for (const Case& c : cases) {
    // A new player for each case, so that no loop count or position is left over from the last
    // one.
    AnimationState state(o.slice());
    state.start(c.anim, c.loops);
    int ended = 0;
    for (int t = 1; t <= 20 && !ended; ++t) {
      EXPECT_TRUE(state.tick());
      if (!state.anim) ended = t;
    }
    EXPECT_EQ(ended, c.ticks_until_end) << c.anim->name << " loops " << c.loops;
  }
}

TEST_F(AnimationTest, MissingFrameGroupsAndUnknownOperationsAreSkipped) {
  AnimOwner& o = sprite(kWalkaboutIds);
  Animation* anim = set->new_animation("skips", "");
  add_op(anim, animOpFrameGroup, {{"framegroup", 5}, {"ms", 110}});   // no id 500 here
  // Overwrites the opcode with -1. Its 550 ms would be ten ticks if the operation were run as a
  // wait, so the trace shows that it was passed over.
  Reload::SetContentInteger(add_op(anim, animOpWait, {{"ms", 550}}), -1);
  add_op(anim, animOpSetOffset);
  add_op(anim, animOpAddOffset);
  add_op(anim, animOpFrame, {{"frame", 3}});
  AnimationState state(o.slice());
  state.start(anim, 0);
  // All the skipped operations and the frame change fit in the first tick, so index 3, id 101,
  // shows at once. Had the missing group still waited its 110 ms, the end would come later.
  EXPECT_EQ(trace(state, o, 3), "101 end");
}

TEST_F(AnimationTest, BadOpcodeShowsABugAndStops) {
  LogCapture log;
  AnimOwner& o = sprite(kHeroIds);
  Animation* anim = set->new_animation("broken", "");
  add_op(anim, animOpFrame, {{"frame", 2}});
  // The opcode is overwritten but the frame child stays, so an id of 101 in the trace would mean
  // that the operation had been carried out.
  Reload::SetContentInteger(add_op(anim, animOpFrame, {{"frame", 3}}), 12);
  AnimationState state(o.slice());
  state.start(anim, 0);
  EXPECT_EQ(trace(state, o, 3), "100 stop");
  EXPECT_TRUE(log.contains("bad animation opcode frame 12 in 'broken'"));
}

TEST_F(AnimationTest, SwitchesToMissingOrSameAnimation) {
  LogCapture log;
  AnimOwner& o = sprite(kHeroIds);
  Animation* self = set->new_animation("self", "");
  // Must count as done and go on to the next operation. If it started the animation afresh, it
  // would meet the same switch again before reaching any wait.
  add_switch(self, "self", "");
  add_op(self, animOpFrame, {{"frame", 4}});
  add_op(self, animOpWait, {{"ms", 55}});
  add_switch(set->new_animation("lost", ""), "nowhere", "");
  AnimationState state(o.slice());

  state.start(self, 0);   // switching to the one being played goes on
  EXPECT_EQ(trace(state, o, 2), "200 200 end");

  state.start_by_name("lost", 0);   // a missing animation stops silently
  EXPECT_FALSE(state.tick());
  EXPECT_EQ(state.anim, nullptr);
  EXPECT_FALSE(log.contains("got stuck"));

  EXPECT_EQ(state.start_by_name("nowhere", 0), nullptr);
  EXPECT_FALSE(state.tick());
}

TEST_F(AnimationTest, OperationsOnAnOwnerThatIsNoSprite) {
  // Without frames the owner operations report no sprite data, while properties can still be set.
  owner = AnimOwner(nullptr, set);
  Animation* anim = set->new_animation("plain", "");
  add_op(anim, animOpFrameGroup, {{"framegroup", 0}, {"ms", 110}});
  add_op(anim, animOpFrame, {{"frame", 1}});
  Reload::Node* prop = anim->append(animOpSetProp);
  Reload::appendchildnode(prop, "key", "x");
  Reload::appendchildnode(prop, "value", 7);
  add_op(anim, animOpWait, {{"ms", 55}});
  AnimationState state(owner.slice());
  state.start(anim, 0);
  // Had the frame group waited, its 110 ms would hold back the property and the end. Instead the
  // first tick stops at the 55 ms wait and the second one finishes.
  EXPECT_TRUE(state.tick());   // straight on to the wait
  EXPECT_EQ(owner.props, std::vector<std::string>{"x=7"});
  EXPECT_TRUE(state.tick());
  EXPECT_EQ(state.anim, nullptr);
}

TEST_F(AnimationTest, TweenWaitsWhileTheSliceTweenGoesOn) {
  AnimOwner& o = sprite(kHeroIds);
  Animation* anim = set->new_animation("fade", "");
  Reload::Node* tween = anim->append(animOpTween);
  Reload::appendchildnode(tween, "key", "opacity");
  // The inner call returns the new keyframe node, so the value becomes a child of that keyframe
  // and not of the tween.
  Reload::appendchildnode(Reload::appendchildnode(tween, "keyframe", 0), "value", 0);
  Reload::appendchildnode(Reload::appendchildnode(tween, "keyframe", 110), "value", 100);
  AnimationState state(o.slice());
  state.start(anim, 0);
  int ticks = 0;
  while (state.anim && ticks < 10) {
    EXPECT_TRUE(state.tick());
    ++ticks;
  }
  // The tween step returns true for 0, 55 and 110 ms, which lie within the keyframes. At 165 ms it
  // returns false, and the animation finishes in that same fourth tick.
  EXPECT_EQ(o.tween_times, (std::vector<int>{0, 55, 110, 165}));
  EXPECT_EQ(ticks, 4);
}

TEST_F(AnimationTest, RestartingAndCopyingKeepReferencesBalanced) {
  AnimOwner& o = sprite(kWalkaboutIds);
  default_global_animations(set, 4);
  AnimationState state(o.slice());
  Animation* walk = state.start_by_name("walk down", 0);
  ASSERT_NE(walk, nullptr);
  // One reference is the set's and one the player's.
  EXPECT_EQ(walk->refcount, 2);
  state.start(walk, 0);   // restarting what is played must not free it on the way
  EXPECT_EQ(walk->refcount, 2);
  trace(state, o, 3);
  {
    AnimationState clone(state);
    EXPECT_EQ(walk->refcount, 3);
    // A copy stands at the same operation node as its source, which works because both share one
    // animation. Each player still needs its own reference to it.
    EXPECT_EQ(clone.op, state.op);
    EXPECT_EQ(clone.ticks, state.ticks);
    AnimationState assigned(o.slice());
    assigned = clone;
    // Held by the set, state, clone and assigned. Leaving the scope must give back exactly the
    // last two.
    EXPECT_EQ(walk->refcount, 4);
  }
  EXPECT_EQ(walk->refcount, 2);
  // Starting null is the way to stop: the player drops its reference and its position, and further
  // ticks return false.
  state.start(nullptr, 0);
  EXPECT_EQ(walk->refcount, 1);
  EXPECT_EQ(state.op, nullptr);
  EXPECT_FALSE(state.tick());
}

// ---- From a sprite-set file, through enginetool ------------------------------------

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Args go to the shell as they are, so a caller must quote names with spaces. The error stream is
// dropped to leave only the trace in the output. Without ENGINETOOL nothing is run and a default
// result comes back, which is why the test asserts the variable first.
CommandRun run_tool(const std::filesystem::path& dir, const std::string& args) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) return CommandRun{};
  return run_command("cd " + quoted(dir.string()) + " && " + quoted(tool) + " anim-trace " + args +
                     " 2>/dev/null");
}

TEST(AnimTrace, PlaysDefaultAndRecordAnimationsOfAWalkaboutFile) {
  ASSERT_NE(std::getenv("ENGINETOOL"), nullptr);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qnd_anim_trace_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  Reload::Doc* doc = fixtures::new_rgfx_document();
  fixtures::RgfxRecord rec = fixtures::pattern_record(0, 20, 20, 8, 8);
  // Needs an id in kWalkaboutIds for each frame of the record.
  for (size_t i = 0; i < rec.frames.size(); ++i) rec.frames[i].id = kWalkaboutIds[i];
  Reload::Node* node = fixtures::add_rgfx_record(doc, rec);
  fixtures::add_rgfx_animation(node, "blink", "", {2, 3}, 55);
  fixtures::add_rgfx_animation(node, "spin", "", {1}, 0);
  const std::filesystem::path file = dir / "walkabouts.rgfx";
  ASSERT_TRUE(fixtures::write_document(file.string(), doc));
  Reload::FreeDocument(doc);

  // A line holds the tick number and the frame id, beginning with tick 0 for the state before the
  // first tick. Lines go on up to the requested tick even after playback ended. "blink" shows 101
  // at once, as no wait separates its two frames, and "spin" has no wait at all, so looping it
  // with -1 gets it stopped.
  struct Case {
    const char* args;
    const char* expected;
  } const cases[] = {
      // No global animations in the file: the walkabout defaults.
      {"0 'walk down' 5", "0 0\n1 200\n2 200\n3 201\n4 201\n5 200\n"},
      {"0 selected 3", "0 0\n1 200\n2 200\n3 201\n"},
      {"0 blink 3", "0 0\n1 101\n2 101 finished\n3 101\n"},
      {"0 spin 2 -1", "0 0\n1 1 stopped\n2 1\n"},
  };
  for (const Case& c : cases) {
    const CommandRun run = run_tool(dir, quoted(file.string()) + " " + c.args);
    // A stopped animation is still a successful run of the tool; only an unknown animation or
    // record, tried below, must make it fail.
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.out, c.expected) << c.args;
  }
  EXPECT_NE(run_tool(dir, quoted(file.string()) + " 0 fly 3").status, 0);
  EXPECT_NE(run_tool(dir, quoted(file.string()) + " 7 blink 3").status, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
