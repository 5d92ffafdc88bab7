// What a slice carries besides its layout: a context object (who the slice
// belongs to, plus named variables), dynamic properties that bind slice
// properties to those variables, the "extra" integers of scripts, and the
// slice's animation set and player.
#pragma once
#include <cstdint>
#include <string>

#include "core/typedarray.h"
#include "core/typetable.h"

struct Slice;
struct AnimationSet;
struct AnimationState;
namespace Reload {
struct Node;
}

// ---- Context variables and dynamic properties ------------------------------

enum SliceContextVarKind : int32_t {
  ctxvarBool = 0,
  ctxvarInt = 1,
  ctxvarString = 2,
};

struct SliceContextVar {
  std::string name;          // a script identifier; compared exactly
  int32_t kind = ctxvarBool;
  int32_t int_value = 0;     // bool (0 or non-zero) and int variables
  std::string str_value;     // string variables
};
extern const TypeTable type_table_SliceContextVar;   // "SliceContextVar"

// Binds a slice property (a name that set_slice_prop_from_node knows) to the
// nearest context variable of that name.
struct SliceDynamicProp {
  std::string property;
  std::string variable;
};
extern const TypeTable type_table_SliceDynamicProp;   // "SliceDynamicProp"

// ---- Context objects -------------------------------------------------------

// A slice owns one through Slice.Context and destroys it through the
// virtual destructor.
struct SliceContext {
  TypedArray vars = nullptr;   // of SliceContextVar; may be null or empty

  SliceContext() = default;
  SliceContext(const SliceContext&) = delete;
  SliceContext& operator=(const SliceContext&) = delete;
  virtual ~SliceContext();
  // The text shown for the context; empty for a plain one.
  virtual std::string description();
  // Writes "context_vars" into the slice's node when there are variables.
  virtual void save(Slice* slice, Reload::Node* node);
  // Reads "context_vars" from the slice's node (nothing when absent).
  virtual void load(Slice* slice, Reload::Node* node);

  // The variable of that name, appended (bool, 0) when missing.
  SliceContextVar* getorcreate_var(const std::string& name);
  int num_vars() const;
};

// On an NPC's walkabout container.
struct NPCSliceContext : SliceContext {
  int32_t npc_index = 0;   // 0-based instance index
  explicit NPCSliceContext(int32_t index = 0) : npc_index(index) {}
  std::string description() override;
};

// On a hero's walkabout container.
struct HeroSliceContext : SliceContext {
  int32_t party_slot = 0;
  explicit HeroSliceContext(int32_t slot = 0) : party_slot(slot) {}
  std::string description() override;
};

// On the top slice of a loaded slice collection.
struct SliceCollectionContext : SliceContext {
  std::string collection_name;   // empty when none was stored
  int32_t from_collection = 0;   // bool: loaded to take slices from another collection
  int32_t collection_id = -1;    // -1 for the built-in kinds and when unknown

  std::string description() override;
  void save(Slice* slice, Reload::Node* node) override;
  void load(Slice* slice, Reload::Node* node) override;
};

// A new plain SliceContext holding a copy of the variables, or null when
// context is null or has none (whatever its class).
SliceContext* copy_context_vars(const SliceContext* context);

// The slice's variable of that name, created (with the context and the
// variable array) when missing. Null slice: null.
SliceContextVar* getorcreate_contextvar(Slice* slice, const std::string& name);

// The value of the nearest variable of that name on the slice or its
// ancestors, as one reused node named "value" (null content when there is
// none). A bool bound to the "s" property gives "Yes" or "No".
Reload::Node* GetContextAsNode(Slice* slice, const std::string& variable,
                               const std::string& property);

// Applies the slice's dynamic properties, and with recurse its descendants'.
void UpdateSliceVars(Slice* slice, bool recurse = true);

// ---- Extra data --------------------------------------------------------------

// Negative indices count from the end; a missing array reads as three zeros
// and is created with three elements on the first write. Out-of-range
// indices are reported and read 0 / write nothing.
int32_t get_slice_extra(Slice* slice, int index);
void set_slice_extra(Slice* slice, int index, int32_t value);

// ---- Animation set and player ------------------------------------------------

// The description of a set made for one slice alone.
inline constexpr const char* slice_own_animset_description = "Animations for this specific slice";

// The slice's animation set; with own, a set that belongs to this slice
// alone (inheriting from the set it replaces).
AnimationSet* get_slice_own_animset(Slice* slice, bool own);
// The slice's animation player, created on first use.
AnimationState* get_slice_animstate(Slice* slice);

// Removes the first of the slice's context variables whose name equals name
// exactly; nothing when there is none or the slice has no context object.
void delete_context_var(Slice* slice, const std::string& name);
