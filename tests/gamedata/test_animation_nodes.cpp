// Animations read from and written to "_animations" document nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/documents.h"
#include "gamedata/animation_nodes.h"
#include "gamedata/other_writers.h"
#include "gfx/animation.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// "name/variant: key key ..." per animation, with each operation's value.
std::vector<std::string> describe(AnimationSet* set) {
  std::vector<std::string> out;
  for (int i = 0; i < set->num_animations(); ++i) {
    Animation* anim = set->animation_at(i);
    std::string line = anim->name + "/" + anim->variant + ":";
    // Only an operation's own key and integer appear, in document order. Arguments held as child
    // nodes are left out, so tests that care about them compare the nodes as well.
    for (Reload::Node* op = Reload::FirstChild(anim->ops); op; op = Reload::NextSibling(op))
      line += " " + Reload::NodeName(op) + "=" + std::to_string(Reload::GetInteger(op));
    out.push_back(line);
  }
  return out;
}

// An "anim" node as documents hold it: operations without values.
Reload::Node* add_anim(Reload::Node* anims, const char* name, const char* variant,
                       const std::vector<const char*>& op_keys) {
  Reload::Node* anim = Reload::appendchildnode(anims, "anim");
  // A null name or variant leaves the child node out altogether, which is how the tests make
  // incomplete entries.
  if (name) Reload::appendchildnode(anim, "name", name);
  if (variant) Reload::appendchildnode(anim, "variant", variant);
  Reload::Node* ops = Reload::appendchildnode(anim, "ops");
  // The keys carry no numbers, so any value seen after loading was filled in by the loader.
  for (const char* key : op_keys) Reload::appendchildnode(ops, key);
  return anim;
}

class AnimationNodesTest : public ::testing::Test {
 protected:
  // root points into doc and goes with it, so it needs no release of its own. Tests that make a
  // second set must unref that one themselves.
  void TearDown() override {
    animationset_unref(set);
    Reload::FreeDocument(doc);
  }
  Reload::Doc* doc = fixtures::new_document("spriteset");
  // Members are initialised in the order they are declared, so doc has to stay above root.
  Reload::Node* root = Reload::DocumentRoot(doc);
  AnimationSet* set = animationset_new("loaded");
};

TEST_F(AnimationNodesTest, SavedAnimationsLoadBackTheSame) {
  AnimationSet* source = animationset_new("source");
  default_global_animations(source, 4);
  Reload::Node* anims = Reload::appendchildnode(root, "_animations");
  for (int i = 0; i < source->num_animations(); ++i)
    save_animation_node(anims, source->animation_at(i));

  // As written: "variant" only when there is one, operations without values,
  // their arguments kept; the animations themselves are left as they were.
  Reload::Node* selected = Reload::FirstChild(anims, "anim");
  // Four steps from the first "anim" node reach the fifth, "selected", the first one looked at
  // here that has no variant.
  for (int i = 0; i < 4; ++i) selected = Reload::NextSibling(selected, "anim");
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(Reload::GetChildString(selected, "name"), "selected");
  EXPECT_FALSE(Reload::HasChild(selected, "variant"));
  Reload::Node* op = Reload::FirstChild(Reload::GetChildByName(selected, "ops"));
  EXPECT_EQ(Reload::NodeName(op), "switchanim");
  // An operation is written as a bare key, while what it acts on, here the variant "down", is kept
  // in a child node.
  EXPECT_EQ(Reload::GetNodeType(op), Reload::rltNull);
  EXPECT_EQ(Reload::GetChildString(op, "variant"), "down");
  EXPECT_EQ(Reload::GetChildString(Reload::FirstChild(anims, "anim"), "variant"), "up");
  // The source still has its values 6 and 3 after saving, so they were stripped from the written
  // copies only.
  EXPECT_EQ(describe(source)[0], "walk/up: framegroup=6 repeat=3");

  // Through a file, read lazily as games are.
  const fs::path path = fs::path(::testing::TempDir()) / "animation_nodes_roundtrip.rgfx";
  ASSERT_TRUE(fixtures::write_document(path.string(), doc));
  Reload::Doc* loaded = Reload::loaddocument(path.string());
  ASSERT_NE(loaded, nullptr);
  load_animations_node(Reload::DocumentRoot(loaded), set);
  // Freed before the comparisons, so the set must hold its own copies and cannot lean on nodes of
  // the loaded document.
  Reload::FreeDocument(loaded);
  fs::remove(path);

  EXPECT_EQ(describe(set), describe(source));
  // Compares the whole operation trees, arguments included, which the one-line descriptions do not
  // show.
  for (int i = 0; i < set->num_animations(); ++i)
    EXPECT_TRUE(Reload::Ext::CompareNodes(set->animation_at(i)->ops,
                                          source->animation_at(i)->ops, true))
        << i;
  animationset_unref(source);
}

TEST_F(AnimationNodesTest, BrokenEntriesAreReportedAndTheRestLoads) {
  LogCapture log;
  Reload::Node* anims = Reload::appendchildnode(root, "_animations");
  // Three faulty entries come first: one without a name, one that is not an "anim" node, and one
  // without "ops". The good animation after them shows that loading carries on past each.
  add_anim(anims, nullptr, "down", {"wait"});
  Reload::appendchildnode(anims, "notes", "hand-edited");
  Reload::Node* no_ops = Reload::appendchildnode(anims, "anim");
  Reload::appendchildnode(no_ops, "name", "idle");
  add_anim(anims, "walk", "down", {"frame", "jump", "waitms", "tween"});

  load_animations_node(root, set);
  // Only the last entry becomes an animation. Its known keys get their numbers, such as frame=2
  // and tween=9, while the unknown "jump" stays in its place with -1, so the order of the
  // operations is kept.
  EXPECT_EQ(describe(set),
            std::vector<std::string>{"walk/down: frame=2 jump=-1 waitms=1 tween=9"});
  EXPECT_TRUE(log.contains("Bad animation data: name missing"));
  EXPECT_TRUE(log.contains("Unsupported animation data: 'ops' missing"));
  EXPECT_TRUE(log.contains("Unsupported animation data: unknown anim op jump"));
  EXPECT_TRUE(log.contains("loading:3761, in load_animations_node: unexpected node anims:/notes"));
  // The document keeps its own nodes untouched: only the copies get values.
  Reload::Node* ops = Reload::GetChildByName(Reload::NextSibling(no_ops, "anim"), "ops");
  // This is the "frame" operation, which reads 2 in the set but still has no value in the
  // document.
  EXPECT_EQ(Reload::GetNodeType(Reload::FirstChild(ops)), Reload::rltNull);
}

TEST_F(AnimationNodesTest, LoadingReplacesWhatTheSetHeld) {
  Reload::Node* anims = Reload::appendchildnode(root, "_animations");
  add_anim(anims, "walk", nullptr, {"framegroup", "repeat"});
  // Neither this animation nor a second copy of "walk" may remain after the two loads that follow.
  set->new_animation("stale", "");
  load_animations_node(root, set);
  load_animations_node(root, set);
  EXPECT_EQ(describe(set), std::vector<std::string>{"walk/: framegroup=6 repeat=3"});

  Reload::Node* bare = Reload::appendchildnode(root, "other");
  // A parent without "_animations" still empties the set; it does not leave the earlier animations
  // in place.
  load_animations_node(bare, set);
  EXPECT_EQ(set->num_animations(), 0);
}

TEST_F(AnimationNodesTest, AnAnimationWithoutItsOpsNodeIsNotSaved) {
  LogCapture log;
  Animation* anim = set->new_animation("walk", "");
  // The real operations node is kept aside, because the animation must have it back before
  // TearDown releases the set.
  Reload::Node* ops = anim->ops;
  anim->ops = Reload::createnode(animation_ops_doc(), "operations");
  Reload::Node* anims = Reload::appendchildnode(root, "_animations");
  save_animation_node(anims, anim);
  EXPECT_TRUE(log.contains("SAVE_ANIMATION_NODE: bad opsnode"));
  // The "anim" node and its name are written all the same; only the operations are missing.
  // Loading such an entry gives the "'ops' missing" report tested above.
  Reload::Node* written = Reload::FirstChild(anims, "anim");
  EXPECT_EQ(Reload::GetChildString(written, "name"), "walk");
  EXPECT_FALSE(Reload::HasChild(written, "ops"));
  EXPECT_FALSE(Reload::HasChild(written, "operations"));
  // The substitute is freed by hand, since once the pointer is put back nothing else refers to it.
  Reload::freenode(anim->ops);
  anim->ops = ops;
}

// The whole set under one "_animations" child, as the upgrader writes it;
// null parents or sets write nothing.
TEST_F(AnimationNodesTest, AWholeSetIsSavedUnderOneAnimationsNode) {
  AnimationSet* source = animationset_new("source");
  default_global_animations(source, 4);
  save_animations(root, source);
  save_animations(nullptr, source);
  save_animations(root, nullptr);
  // One child after three calls: the null parent and the null set added nothing, not even an empty
  // "_animations" node.
  EXPECT_EQ(Reload::NumChildren(root), 1);
  load_animations_node(root, set);
  EXPECT_EQ(describe(set), describe(source));
  // Guards the comparison above, which two empty sets would also pass.
  EXPECT_GT(set->num_animations(), 4);
  animationset_unref(source);
}

}  // namespace
