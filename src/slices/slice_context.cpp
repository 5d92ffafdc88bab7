// Slice contexts and their variables, the node form of the variables inside
// slice documents, dynamic properties, and the animation set and player of
// a slice.
#include "slices/slice_context.h"

#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_slices.h"
#include "gfx/animation.h"
#include "gfx/spriteset.h"
#include "slices/slice.h"
#include "slices/slice_context_state.h"
#include "slices/slice_draw.h"
#include "slices/types/slice_io.h"
#include "slices/types/sprite_slice.h"
#include "storage/reload.h"

// Keeps named variables on slices, stores them in slice documents and pushes their values into
// slice properties. A variable lives in the typed array of a slice's context object.
// UpdateSliceVars goes through a slice's bindings, asks GetContextAsNode for the nearest variable
// of the bound name up the parent chain, and hands the resulting node to set_slice_prop_from_node.
// Those lookups all write into one shared node, so a result has to be used before the next lookup.
// The last part makes a slice's animation set and player on first demand, the set before the
// player.
const TypeTable type_table_SliceContextVar = record_type_table<SliceContextVar>("SliceContextVar");
const TypeTable type_table_SliceDynamicProp =
    record_type_table<SliceDynamicProp>("SliceDynamicProp");

namespace slice_context_state {

// The one value node that GetContextAsNode hands out; its document lives as
// long as the program (or until a test resets it).
Reload::Doc* value_doc = nullptr;
// GetContextAsNode tests this pointer alone to decide whether to build the document, so a reset
// that frees the document must null this one too.
Reload::Node* value_node = nullptr;

}  // namespace slice_context_state

using slice_context_state::value_doc;
using slice_context_state::value_node;

namespace {

// The result points into the array itself: do not hold it across a call that adds or deletes
// variables.
SliceContextVar* find_var(SliceContext* context, const std::string& name) {
  if (!context || !context->vars) return nullptr;
  auto* vars = static_cast<SliceContextVar*>(context->vars);
  const int count = array_length(context->vars);
  for (int i = 0; i < count; ++i)
    if (vars[i].name == name) return &vars[i];
  return nullptr;
}

}  // namespace

// ---- SliceContext ------------------------------------------------------------

SliceContext::~SliceContext() { array_free(&vars); }

std::string SliceContext::description() { return ""; }

int SliceContext::num_vars() const { return vars ? array_length(vars) : 0; }

SliceContextVar* SliceContext::getorcreate_var(const std::string& name) {
  // The array is made only when a first variable is asked for; until then vars is null, which
  // num_vars counts as 0.
  if (!vars) array_new(&vars, 0, 0, &type_table_SliceContextVar);
  if (SliceContextVar* found = find_var(this, name)) return found;
  auto* var = static_cast<SliceContextVar*>(array_expand(&vars, 1));
  // Only the name is filled in. Kind and value keep the defaults, bool and 0, so a caller that
  // wants an int or a string sets the kind as well.
  var->name = name;
  return var;
}

void SliceContext::save(Slice*, Reload::Node* node) {
  const int count = num_vars();
  if (count == 0) return;
  // If each variable has an unknown kind, this node stays empty, and load then finds no "var" in
  // it and adds nothing.
  Reload::Node* list = Reload::appendchildnode(node, "context_vars");
  const auto* vars_at = static_cast<const SliceContextVar*>(vars);
  for (int i = 0; i < count; ++i) {
    const SliceContextVar& var = vars_at[i];
    // No reader takes another kind back, and a "var" without a value would
    // stop the reading of the variables after it: such a variable is left out.
    if (var.kind != ctxvarBool && var.kind != ctxvarInt && var.kind != ctxvarString) continue;
    Reload::Node* var_node = Reload::appendchildnode(list, "var", var.name);
    switch (var.kind) {
      case ctxvarBool:
        // A bool is stored as exactly 0 or 1: an int_value of 5 is written as 1.
        Reload::appendchildnode(var_node, "bool", var.int_value != 0 ? 1 : 0);
        break;
      case ctxvarInt:
        Reload::appendchildnode(var_node, "int", var.int_value);
        break;
      case ctxvarString:
        Reload::appendchildnode(var_node, "str", var.str_value);
        break;
      default:
        break;
    }
  }
}

// Merges into the variables already there: a stored name that exists is overwritten, others are
// appended. When a name occurs twice in the list, the later entry wins.
void SliceContext::load(Slice*, Reload::Node* node) {
  Reload::Node* list = Reload::GetChildByName(node, "context_vars");
  if (!list) return;
  for (Reload::Node* var_node = Reload::FirstChild(list, "var"); var_node;
       var_node = Reload::NextSibling(var_node, "var")) {
    const std::string name = Reload::GetString(var_node);
    // The first child is both type tag and value: its node name picks the kind, its content is the
    // value.
    Reload::Node* value = Reload::FirstChild(var_node);
    if (!value) {
      report_error_popup("Error loading slice: context variable node without child", errError);
      // Ends the whole list, keeping the variables read so far; an unknown type further down is
      // only reported, and the loop goes on.
      return;
    }
    const std::string kind = Reload::NodeName(value);
    if (kind == "bool" || kind == "int") {
      SliceContextVar* var = getorcreate_var(name);
      var->kind = kind == "bool" ? ctxvarBool : ctxvarInt;
      var->int_value = static_cast<int32_t>(Reload::GetInteger(value));
    } else if (kind == "str") {
      SliceContextVar* var = getorcreate_var(name);
      var->kind = ctxvarString;
      var->str_value = Reload::GetString(value);
    } else {
      report_error_popup("Error loading slice: unknown context variable data type", errError);
    }
  }
}

// ---- Derived contexts ----------------------------------------------------------

std::string NPCSliceContext::description() {
  // The instance keeps its definition id plus one.
  return "NPC ID " + std::to_string(npc_instance_id(npc_index) - 1) + " ref " +
         std::to_string(-1 - npc_index);
}

std::string HeroSliceContext::description() {
  return "Hero rank " + std::to_string(party_slot_to_rank(party_slot)) + "/slot " +
         std::to_string(party_slot) + ": ID " + std::to_string(party_slot_hero_id(party_slot)) +
         " " + party_slot_hero_name(party_slot);
}

// With id 3, name "shop" and from_collection set this gives "From Collection 3 shop"; with id -1
// and no name, just "Collection".
std::string SliceCollectionContext::description() {
  std::string text = "Collection";
  if (collection_id >= 0) text += " " + std::to_string(collection_id);
  if (!collection_name.empty()) text += " " + collection_name;
  if (from_collection) text = "From " + text;
  return text;
}

// Only the name goes into the node. collection_id and from_collection are not stored, and load
// leaves them as they are, so whoever loads the tree has to set them.
void SliceCollectionContext::save(Slice* slice, Reload::Node* node) {
  SliceContext::save(slice, node);
  // A tree loaded only to take slices from must not pass its name on.
  if (!from_collection && !collection_name.empty())
    SavePropStr(node, "collection_name", collection_name);
}

void SliceCollectionContext::load(Slice* slice, Reload::Node* node) {
  SliceContext::load(slice, node);
  collection_name = LoadPropStr(node, "collection_name");
}

// The copy is a plain context even when the source is a derived one, so an NPC index or collection
// name is not carried over. The caller owns the result.
SliceContext* copy_context_vars(const SliceContext* context) {
  if (!context || context->num_vars() == 0) return nullptr;
  auto* copy = new SliceContext;
  TypedArray source = context->vars;
  array_assign(&copy->vars, &source);
  return copy;
}

// ---- Variables by slice ----------------------------------------------------------

SliceContextVar* getorcreate_contextvar(Slice* slice, const std::string& name) {
  if (!slice) {
    debug("getorcreate_contextvar null ptr");
    return nullptr;
  }
  // An existing context is kept whatever its class, so variables can sit on an NPC's or a
  // collection's context too.
  if (!slice->Context) slice->Context = new SliceContext;
  return slice->Context->getorcreate_var(name);
}

Reload::Node* GetContextAsNode(Slice* slice, const std::string& variable,
                               const std::string& property) {
  if (!value_node) {
    value_doc = Reload::CreateDocument();
    value_node = Reload::createnode(value_doc, "value");
    Reload::setrootnode(value_doc, value_node);
  }
  const SliceContextVar* found = nullptr;
  // Starts at the slice itself and stops at the first match, so a variable on a nearer slice hides
  // one of the same name higher up. A context that lacks the name does not end the walk.
  for (Slice* at = slice; at && !found; at = at->Parent) found = find_var(at->Context, variable);
  if (!found) {
    Reload::SetContentNull(value_node);
    return value_node;
  }
  switch (found->kind) {
    case ctxvarInt:
      Reload::SetContentInteger(value_node, found->int_value);
      break;
    case ctxvarString:
      Reload::SetContentString(value_node, found->str_value);
      break;
    case ctxvarBool:
      // A Text slice shows a bool as a word.
      if (property == "s")
        Reload::SetContentString(value_node, found->int_value ? "Yes" : "No");
      else
        Reload::SetContentBool(value_node, found->int_value != 0);
      break;
    default:
      Reload::SetContentNull(value_node);
      showbug("GetContextAsNode: bad dtype");
      break;
  }
  return value_node;
}

// The slice passed in is updated even if it is a template; the template test applies to
// descendants only. Visible is not tested, so hidden slices are updated as well.
void UpdateSliceVars(Slice* slice, bool recurse) {
  if (!slice) {
    debug("UpdateSliceVars null ptr");
    return;
  }
  // The length is read each time and the binding copied: applying a
  // property may change the slice's bindings.
  for (int i = 0; slice->DynamicProps && i < array_length(slice->DynamicProps); ++i) {
    const SliceDynamicProp prop = static_cast<SliceDynamicProp*>(slice->DynamicProps)[i];
    set_slice_prop_from_node(slice, prop.property,
                             GetContextAsNode(slice, prop.variable, prop.property));
  }
  if (!recurse) return;
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
    const bool has_props = child->DynamicProps && array_length(child->DynamicProps) > 0;
    // Skips the template's whole subtree, not just the template itself.
    if (child->Template && !show_templates) continue;
    // A child without bindings is still entered when it has children, since those may have some.
    // Its own bindings are applied by the recursive call.
    if (child->NumChildren > 0 || has_props) UpdateSliceVars(child, true);
  }
}

// ---- Animation set and player ------------------------------------------------

AnimationSet* get_slice_own_animset(Slice* slice, bool own) {
  if (!slice) {
    debug("get_slice_own_animset null ptr");
    return nullptr;
  }
  // A Sprite slice starts from the animations of its sprite set.
  if (!slice->AnimSet) {
    if (SpriteSliceData* sprite = sprite_slice_data_of(slice)) {
      // The sprite set is looked up from sprite->source, so the image is loaded first.
      if (!sprite->loaded) LoadSpriteSliceImage(slice);
      if (SpriteSet* sprset = spriteset_for_frame(sprite->source))
        slice->AnimSet = animationset_reference(sprset->get_animset());
    }
  }
  // With own false any set will do, but a slice that still has none falls through and gets its
  // own. With own true a shared set falls through and is wrapped, so that changes for this slice
  // do not reach other users of the shared set.
  if (slice->AnimSet && (!own || slice->AnimSet->slice_specific)) return slice->AnimSet;
  AnimationSet* set = animationset_new(slice_own_animset_description);
  set->inherit = slice->AnimSet;   // the slice's reference passes to the new set
  // This mark makes the next call with own return this set; without it each call would stack
  // another set on top.
  set->slice_specific = true;
  slice->AnimSet = set;
  return set;
}

AnimationState* get_slice_animstate(Slice* slice) {
  if (!slice) {
    debug("get_slice_animstate null ptr");
    return nullptr;
  }
  if (slice->AnimState) return slice->AnimState;
  // Called for its effect, not its result: it makes sure slice->AnimSet is filled before the
  // player is made. A shared set is enough here, hence false.
  get_slice_own_animset(slice, false);
  slice->AnimState = new AnimationState(slice);
  return slice->AnimState;
}

void delete_context_var(Slice* slice, const std::string& name) {
  if (!slice || !slice->Context || !slice->Context->vars) return;
  const int count = slice->Context->num_vars();
  auto* vars_at = static_cast<SliceContextVar*>(slice->Context->vars);
  for (int i = 0; i < count; ++i) {
    if (vars_at[i].name == name) {
      // Removes the range from i up to but not including i + 1, that is one element. The count and
      // vars_at read above no longer fit the array afterwards, so the loop must not go on.
      array_delete_slice(&slice->Context->vars, i, i + 1);
      return;
    }
  }
}
