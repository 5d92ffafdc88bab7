// Slice contexts and their variables (and their node form), variable lookup
// up the tree, extra data, and a slice's own animation set and player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/animation.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// A document whose root is a slice node; freed with the fixture.
class SliceContextTest : public ::testing::Test {
 protected:
  // The node has to exist in the document before it can be installed as its root. Tests that use
  // node_ save into it or hang hand-built children under it, so one FreeDocument call covers
  // whatever they add.
  void SetUp() override {
    doc_ = Reload::CreateDocument();
    node_ = Reload::createnode(doc_, "");
    Reload::setrootnode(doc_, node_);
  }
  // DeleteSlice takes the address of a Slice pointer, so the loop binds by reference and passes
  // the vector's own entries. The shared context state is reset last, once the slices and the
  // document are gone.
  void TearDown() override {
    for (Slice*& s : slices_) DeleteSlice(&s);
    Reload::FreeDocument(doc_);
    reset_slice_context_state_for_tests();
  }
  // Only a slice without a parent is recorded in slices_. Children are left to their root's
  // deletion, and listing them here as well would make TearDown delete them a second time.
  Slice* slice(Slice* parent = nullptr) {
    Slice* s = NewSlice(parent);
    if (!parent) slices_.push_back(s);
    return s;
  }
  // Gives a node that is not attached to the root, for tests that need a clean save target per
  // case. The caller passes it to freenode when done.
  Reload::Node* fresh_node() { return Reload::createnode(doc_, ""); }

  // "name=kind:value" for each variable, in order.
  static std::string vars_text(const SliceContext* context) {
    std::string out;
    if (!context) return "(none)";
    // The variable array is held as an untyped pointer, so it is cast here and num_vars() gives
    // the bound. Kinds print as numbers: a string variable "title" holding "Sir" comes out as
    // "title=2:Sir", an int as "gold=1:-250".
    const auto* vars = static_cast<const SliceContextVar*>(context->vars);
    for (int i = 0; i < context->num_vars(); ++i) {
      if (!out.empty()) out += ' ';
      out += vars[i].name + "=" + std::to_string(vars[i].kind) + ":" +
             (vars[i].kind == ctxvarString ? vars[i].str_value : std::to_string(vars[i].int_value));
    }
    return out;
  }
  // The "context_vars" node as "name:child=value" entries.
  static std::string stored_text(Reload::Node* node) {
    Reload::Node* list = Reload::GetChildByName(node, "context_vars");
    if (!list) return "(none)";
    std::string out;
    for (Reload::Node* var = Reload::FirstChild(list); var; var = Reload::NextSibling(var)) {
      if (!out.empty()) out += ' ';
      // A variable's name is the string value of its "var" node, and the variable's own value sits
      // in a child whose name tells the type.
      out += Reload::NodeName(var) + "(" + Reload::GetString(var) + ")";
      // Walking all the children, not just the first, makes a surplus value node show up in the
      // text. A child that is not a string is read as an integer, which covers both bool and int
      // variables.
      for (Reload::Node* value = Reload::FirstChild(var); value; value = Reload::NextSibling(value))
        out += ":" + Reload::NodeName(value) + "=" +
               (Reload::GetNodeType(value) == Reload::rltString ? Reload::GetString(value)
                                                                 : std::to_string(Reload::GetInteger(value)));
    }
    return out;
  }
  static void set_var(Slice* s, const std::string& name, int kind, int value,
                      const std::string& text = "") {
    // The returned pointer leads into the context's array, so it is used at once and not kept
    // across another call that could add a variable. All three fields are written, which leaves no
    // old value behind when a variable changes kind.
    SliceContextVar* var = getorcreate_contextvar(s, name);
    var->kind = kind;
    var->int_value = value;
    var->str_value = text;
  }

  Reload::Doc* doc_ = nullptr;
  Reload::Node* node_ = nullptr;
  std::vector<Slice*> slices_;
};

// ---- Variables and their node form -----------------------------------------------

TEST_F(SliceContextTest, GetOrCreateMakesContextOnceAndMatchesExactly) {
  Slice* s = slice();
  SliceContextVar* hp = getorcreate_contextvar(s, "hp");
  // A slice starts without a context, and asking for the first variable creates it. The new
  // variable begins as a bool with value 0.
  ASSERT_NE(s->Context, nullptr);
  EXPECT_EQ(hp->kind, ctxvarBool);
  EXPECT_EQ(hp->int_value, 0);
  SliceContext* context = s->Context;
  getorcreate_contextvar(s, "HP");   // a different name: case counts
  // The lookup is compared with the present address of element 0, not with hp, because hp was
  // obtained before "HP" was added to the array.
  EXPECT_EQ(getorcreate_contextvar(s, "hp"), &static_cast<SliceContextVar*>(context->vars)[0]);
  EXPECT_EQ(s->Context, context);
  EXPECT_EQ(vars_text(context), "hp=0:0 HP=0:0");

  LogCapture log;
  // A null slice yields a null variable and a log line, so callers that may pass null have to
  // check the result.
  EXPECT_EQ(getorcreate_contextvar(nullptr, "hp"), nullptr);
  EXPECT_TRUE(log.contains("getorcreate_contextvar null ptr"));
}

TEST_F(SliceContextTest, VariablesSaveAndLoadBack) {
  Slice* s = slice();
  // The bool goes in as -1, is stored as 1 and loads back as 1. Its truth survives the round trip
  // but the exact number does not, unlike the int -250, which returns unchanged.
  set_var(s, "alive", ctxvarBool, -1);
  set_var(s, "off", ctxvarBool, 0);
  set_var(s, "gold", ctxvarInt, -250);
  set_var(s, "title", ctxvarString, 0, "Sir");
  s->Context->save(s, node_);
  // A true bool is stored as 1.
  EXPECT_EQ(stored_text(node_), "var(alive):bool=1 var(off):bool=0 var(gold):int=-250 var(title):str=Sir");

  Slice* back = slice();
  // load is a method of the context, so the receiving slice needs one before anything can be read
  // into it.
  back->Context = new SliceContext;
  back->Context->load(back, node_);
  EXPECT_EQ(vars_text(back->Context), "alive=0:1 off=0:0 gold=1:-250 title=2:Sir");
}

TEST_F(SliceContextTest, NoVariablesMeansNoNodeAndAbsentNodeChangesNothing) {
  Slice* s = slice();
  s->Context = new SliceContext;
  // An empty array and a null pointer are different states of vars. This builds the empty one, so
  // that save has to look at the length and not just at the pointer to decide that no node is
  // needed.
  array_new(&s->Context->vars, 0, 0, &type_table_SliceContextVar);   // empty, not null
  s->Context->save(s, node_);
  EXPECT_EQ(Reload::NumChildren(node_), 0);

  set_var(s, "kept", ctxvarInt, 3);
  // node_ still has no "context_vars" child, because the save above wrote nothing. Loading from it
  // must leave "kept" in place instead of clearing the list first.
  s->Context->load(s, node_);
  EXPECT_EQ(vars_text(s->Context), "kept=1:3");
}

TEST_F(SliceContextTest, MalformedVariablesAreReported) {
  Reload::Node* list = Reload::appendchildnode(node_, "context_vars");
  Reload::appendchildnode(Reload::appendchildnode(list, "var", "a"), "int", 1);
  // An unknown value type costs only this one variable: "b" is reported and dropped, and reading
  // goes on to "c".
  Reload::appendchildnode(Reload::appendchildnode(list, "var", "b"), "float", 2.5);
  Reload::appendchildnode(Reload::appendchildnode(list, "var", "c"), "str", "yes");
  Reload::appendchildnode(list, "var", "d");   // no value child: reading stops here
  // This entry is well formed, yet it is missing from the expected result because "d" before it
  // ended the reading. Without it the test could not tell stopping from skipping.
  Reload::appendchildnode(Reload::appendchildnode(list, "var", "e"), "int", 5);

  LogCapture log;
  Slice* s = slice();
  s->Context = new SliceContext;
  s->Context->load(s, node_);
  EXPECT_EQ(vars_text(s->Context), "a=1:1 c=2:yes");
  EXPECT_EQ(log.count("Error loading slice: unknown context variable data type"), 1);
  EXPECT_EQ(log.count("Error loading slice: context variable node without child"), 1);
}

TEST_F(SliceContextTest, CopyTakesVariablesIntoAPlainContext) {
  Slice* s = slice();
  EXPECT_EQ(copy_context_vars(nullptr), nullptr);
  // This context has no variables, and copying it gives null, the same answer as for a null
  // context. Callers therefore cannot take a non-null source as a promise of a non-null copy.
  NPCSliceContext npc(3);
  EXPECT_EQ(copy_context_vars(&npc), nullptr);   // no variables
  s->Context = new NPCSliceContext(3);
  set_var(s, "name", ctxvarString, 0, "Bob");
  SliceContext* copy = copy_context_vars(s->Context);
  ASSERT_NE(copy, nullptr);
  // The source is an NPC context, so the failed cast shows that the copy is a plain SliceContext.
  // Only the variables are carried over, not the NPC index, which is also why the description is
  // empty.
  EXPECT_EQ(dynamic_cast<NPCSliceContext*>(copy), nullptr);
  EXPECT_EQ(copy->description(), "");
  // Writing through the copy proves that it has an array of its own: the source still reads "Bob"
  // afterwards. The copy belongs to the caller, which deletes it below.
  static_cast<SliceContextVar*>(copy->vars)[0].str_value = "Changed";
  EXPECT_EQ(vars_text(s->Context), "name=2:Bob");
  EXPECT_EQ(vars_text(copy), "name=2:Changed");
  delete copy;
}

// ---- Context classes ---------------------------------------------------------------

TEST_F(SliceContextTest, Descriptions) {
  EXPECT_EQ(SliceContext().description(), "");
  // The map world's NPC data is not given here; the reference part is the
  // context's own.
  for (int index : {0, 4}) {
    // The reference shown is -1 - index, so index 0 ends in " ref -1" and index 4 in " ref -5".
    const std::string text = NPCSliceContext(index).description();
    // Calling rfind with position 0 can match only at the very start, so this is a prefix test.
    // The middle of the text is left unchecked and the end is compared separately.
    EXPECT_EQ(text.rfind("NPC ID ", 0), 0u) << text;
    const std::string ref = " ref " + std::to_string(-1 - index);
    EXPECT_EQ(text.substr(text.size() - ref.size()), ref) << text;
  }
  const std::string hero = HeroSliceContext(2).description();
  EXPECT_EQ(hero.rfind("Hero rank ", 0), 0u) << hero;
  EXPECT_NE(hero.find("/slot 2: ID "), std::string::npos) << hero;

  // A negative id is left out of the text while 0 is printed, and an empty name adds no trailing
  // space. A nonzero from puts "From " in front: {7, "x", -1} gives "From Collection 7 x".
  const struct {
    int id;
    const char* name;
    int from;
    const char* text;
  } cases[] = {
      {4, "hud", 0, "Collection 4 hud"}, {-1, "", 0, "Collection"},
      {-1, "menu", 0, "Collection menu"}, {0, "", 0, "Collection 0"},
      {7, "x", -1, "From Collection 7 x"},
  };
  for (const auto& c : cases) {
    SliceCollectionContext context;
    context.collection_id = c.id;
    context.collection_name = c.name;
    context.from_collection = c.from;
    EXPECT_EQ(context.description(), c.text);
  }
}

TEST_F(SliceContextTest, CollectionContextStoresItsName) {
  const struct {
    const char* name;
    int from;
    const char* stored;   // "collection_name", "(none)" when not written
  } cases[] = {{"hud", 0, "hud"}, {"", 0, "(none)"}, {"hud", -1, "(none)"}};
  for (const auto& c : cases) {
    // A new slice is made for each case, so the variable set below is the only one in its context
    // and nothing carries over from the case before.
    Slice* s = slice();
    auto* context = new SliceCollectionContext;
    s->Context = context;
    context->collection_name = c.name;
    context->from_collection = c.from;
    set_var(s, "v", ctxvarInt, 1);
    Reload::Node* node = fresh_node();
    context->save(s, node);
    // The variables come first.
    EXPECT_EQ(Reload::NodeName(Reload::FirstChild(node)), "context_vars");
    // The child is missing when the name is empty or from_collection is set. Both are mapped to
    // "(none)", so a single comparison covers written and unwritten names.
    Reload::Node* name = Reload::GetChildByName(node, "collection_name");
    EXPECT_EQ(name ? Reload::GetString(name) : std::string("(none)"), c.stored);

    SliceCollectionContext back;
    // Starting with a stale name shows that load overwrites it even when the node has no
    // "collection_name": the name becomes empty. This differs from the variables, which an absent
    // node leaves alone.
    back.collection_name = "stale";
    back.load(s, node);
    EXPECT_EQ(back.collection_name, std::string(c.stored) == "(none)" ? "" : c.stored);
    EXPECT_EQ(vars_text(&back), "v=1:1");
    // The node was never attached to the document's root, so it is freed by hand in each round.
    Reload::freenode(node);
  }
  LogCapture log;
  SliceCollectionContext context;
  // Loading from a null node is reported through the property reader's message and does not crash;
  // the slice argument may be null here as well.
  context.load(nullptr, nullptr);
  EXPECT_TRUE(log.contains("LoadPropStr null node ptr"));
}

// ---- Lookup up the tree and dynamic properties --------------------------------------

TEST_F(SliceContextTest, NearestVariableWins) {
  // The variables sit two levels above the slice that asks for them, so the lookup has to pass
  // both the child and the parent.
  Slice* grandparent = slice();
  Slice* parent = slice(grandparent);
  Slice* child = slice(parent);
  set_var(grandparent, "n", ctxvarInt, 1);
  set_var(grandparent, "word", ctxvarString, 0, "far");
  set_var(grandparent, "flag", ctxvarBool, -1);
  getorcreate_contextvar(child, "other");   // a context without the variable

  // The third argument names the property the value is meant for. It makes no difference to an
  // int, but it decides how a bool is delivered further down.
  Reload::Node* value = GetContextAsNode(child, "n", "x");
  EXPECT_EQ(Reload::NodeName(value), "value");
  EXPECT_EQ(Reload::GetNodeType(value), Reload::rltInt);
  EXPECT_EQ(Reload::GetInteger(value), 1);
  EXPECT_EQ(Reload::GetString(GetContextAsNode(child, "word", "s")), "far");

  // The parent now has its own "n", and 2 hides the grandparent's 1 because the search stops at
  // the first slice that has the name.
  set_var(parent, "n", ctxvarInt, 2);
  EXPECT_EQ(Reload::GetInteger(GetContextAsNode(child, "n", "x")), 2);
  // The same node every time.
  EXPECT_EQ(GetContextAsNode(child, "n", "x"), value);

  // A failed lookup still returns a node, of type rltNull, so callers test the node's type and not
  // the pointer. Since the node is shared between calls, a result must be read before the next
  // lookup replaces it.
  EXPECT_EQ(Reload::GetNodeType(GetContextAsNode(child, "missing", "x")), Reload::rltNull);
  EXPECT_EQ(Reload::GetNodeType(GetContextAsNode(nullptr, "n", "x")), Reload::rltNull);

  // A bool is a word only for the text property.
  EXPECT_EQ(Reload::GetString(GetContextAsNode(child, "flag", "s")), "Yes");
  EXPECT_EQ(Reload::GetInteger(GetContextAsNode(child, "flag", "vis")), 1);
  // A nearer false value beats a farther true one. The search ends where the variable exists,
  // whatever its value.
  set_var(parent, "flag", ctxvarBool, 0);
  EXPECT_EQ(Reload::GetString(GetContextAsNode(child, "flag", "s")), "No");
  EXPECT_EQ(Reload::GetInteger(GetContextAsNode(child, "flag", "vis")), 0);
}

TEST_F(SliceContextTest, UpdateSliceVarsSkipsHiddenTemplates) {
  // Binds "x" of a grandchild to the root's variable. Properties by name may
  // not be settable yet; then applying a binding only says so in the log.
  auto applied = [](const LogCapture& log, Slice* target) {
    // Either sign counts as applied: the log line from the setter, or X having taken the value 7
    // of "pos".
    return log.contains("set_slice_prop_from_node: not available yet") || target->X == 7;
  };
  auto bind_x = [](Slice* s) {
    // The array has to be created with its element type before array_expand can add to it. The
    // call then returns the new element, which is filled in place.
    array_new(&s->DynamicProps, 0, 0, &type_table_SliceDynamicProp);
    auto* prop = static_cast<SliceDynamicProp*>(array_expand(&s->DynamicProps, 1));
    prop->property = "x";
    prop->variable = "pos";
  };
  LogCapture log;
  Slice* root = slice();
  set_var(root, "pos", ctxvarInt, 7);
  Slice* templ = slice(root);
  // The template flag is on the parent, while the bound slice itself is an ordinary one. A missing
  // update therefore shows that the whole subtree under a template is skipped.
  templ->Template = 1;
  Slice* hidden = slice(templ);
  bind_x(hidden);
  UpdateSliceVars(root, true);
  // This check has to come before another slice is bound. The log keeps its lines, so a message
  // caused by a later binding would make it look as if this slice had been updated.
  EXPECT_FALSE(applied(log, hidden));

  Slice* plain = slice(root);
  Slice* shown = slice(plain);
  bind_x(shown);
  // With false the call stays at the root and does not go down to the bound grandchild. It runs
  // before the call with true, because a logged message or a changed X would not go away again.
  UpdateSliceVars(root, false);   // the root has no bindings of its own
  EXPECT_FALSE(applied(log, shown));
  UpdateSliceVars(root, true);
  EXPECT_TRUE(applied(log, shown));

  UpdateSliceVars(nullptr, true);
  EXPECT_TRUE(log.contains("UpdateSliceVars null ptr"));
}

// ---- Extra data ------------------------------------------------------------------------

TEST_F(SliceContextTest, ExtraDataReadsAsThreeZerosUntilWritten) {
  LogCapture log;
  Slice* s = slice();
  // Negative indices count from the end of the three entries, so -1 means 2 and -3 means 0.
  // Reading does not create the array, which is why Extra is still null afterwards.
  for (int index : {0, 2, -1, -3}) EXPECT_EQ(get_slice_extra(s, index), 0) << index;
  EXPECT_EQ(s->Extra, nullptr);
  EXPECT_EQ(get_slice_extra(s, 3), 0);
  EXPECT_TRUE(log.contains("Out of range index 3 for length 3 'extra' array"));
  EXPECT_EQ(get_slice_extra(s, -4), 0);
  EXPECT_TRUE(log.contains("Out of range index -4 for length 3 'extra' array"));

  // A write outside -3..2 is reported and dropped; it neither lengthens the array nor disturbs the
  // zeros.
  set_slice_extra(s, 5, 1);
  EXPECT_TRUE(log.contains("Out of range index 5 for length 3 'extra' array"));
  for (int index : {0, 1, 2}) EXPECT_EQ(get_slice_extra(s, index), 0);

  // The first valid write creates all three entries. Index -1 resolves to 3 - 1 = 2, so the array
  // ends up as 0, 9, 4, and reading -2 finds the 9 at index 1.
  set_slice_extra(s, 1, 9);
  set_slice_extra(s, -1, 4);
  ASSERT_NE(s->Extra, nullptr);
  EXPECT_EQ(array_length(s->Extra), 3);
  EXPECT_EQ(get_slice_extra(s, 0), 0);
  EXPECT_EQ(get_slice_extra(s, 1), 9);
  EXPECT_EQ(get_slice_extra(s, 2), 4);
  EXPECT_EQ(get_slice_extra(s, -2), 9);
}

// ---- Animation set and player -----------------------------------------------------------

TEST_F(SliceContextTest, OwnAnimationSetIsMadeOnceAndInheritsTheSharedOne) {
  Slice* plain = slice();
  // With false the call accepts whatever set the slice already has, but a slice with none still
  // gets a new one of its own. That set has nothing to inherit, and its single reference is the
  // slice's.
  AnimationSet* own = get_slice_own_animset(plain, false);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->slice_specific);
  EXPECT_EQ(own->description, "Animations for this specific slice");
  EXPECT_EQ(own->inherit, nullptr);
  EXPECT_EQ(own->refcount, 1);
  EXPECT_EQ(get_slice_own_animset(plain, true), own);
  EXPECT_EQ(get_slice_own_animset(plain, false), own);

  AnimationSet* shared = animationset_new("shared");   // one reference: ours
  Slice* user = slice();
  // The slice takes a reference of its own, which makes two with the test's. animationset_new
  // already gave the first.
  user->AnimSet = animationset_reference(shared);
  EXPECT_EQ(get_slice_own_animset(user, false), shared);
  // With true a shared set is not good enough, so a new one is made that inherits from it. Edits
  // to the slice's animations then do not reach other users of the shared set.
  AnimationSet* mine = get_slice_own_animset(user, true);
  EXPECT_NE(mine, shared);
  EXPECT_EQ(mine->inherit, shared);
  EXPECT_EQ(get_slice_own_animset(user, true), mine);
  // The slice's reference went to the own set: still ours plus one.
  EXPECT_EQ(shared->refcount, 2);
  // user was created last, so it is the back entry. The entry itself is passed, not a copy,
  // because TearDown visits it again. Deleting the slice lets go of its own set and with it the
  // inherited reference, taking the count from 2 to 1.
  DeleteSlice(&slices_.back());
  EXPECT_EQ(shared->refcount, 1);
  animationset_unref(shared);
}

TEST_F(SliceContextTest, AnimationPlayerIsMadeOnFirstUse) {
  Slice* s = slice();
  // Asking for the player also gives the slice an animation set if it had none. The player knows
  // its owner but has no animation selected yet.
  AnimationState* player = get_slice_animstate(s);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->owner, s);
  EXPECT_EQ(player->anim, nullptr);
  EXPECT_NE(s->AnimSet, nullptr);
  EXPECT_EQ(get_slice_animstate(s), player);

  LogCapture log;
  EXPECT_EQ(get_slice_animstate(nullptr), nullptr);
  EXPECT_EQ(get_slice_own_animset(nullptr, true), nullptr);
  EXPECT_TRUE(log.contains("get_slice_animstate null ptr"));
  EXPECT_TRUE(log.contains("get_slice_own_animset null ptr"));
}

}  // namespace
