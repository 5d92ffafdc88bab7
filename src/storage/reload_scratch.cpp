/*
 * Mixes two node values in a temporary node, passes that node to the slice property setter and
 * frees it, so the shared document does not grow with each call.
 */
#include "storage/reload_scratch.h"

#include "core/needs_slices.h"
#include "core/small_helpers.h"

Reload::Doc* scratch_reload_doc() {
  static Reload::Doc* doc = Reload::CreateDocument();
  return doc;
}

void interpolate_node_value(Slice* slice, const std::string& property, double fraction,
                            Reload::Node* a, Reload::Node* b) {
  if (!a || !b) return;
  Reload::Node* value = Reload::createnode(scratch_reload_doc(), "value");
  const auto numeric = [](Reload::Node* n) {
    const Reload::NodeType t = Reload::GetNodeType(n);
    return t == Reload::rltInt || t == Reload::rltFloat;
  };
  // An integer and a float may be mixed, and the result is a float: 10 and 20 at 0.25 give 12.5.
  if (numeric(a) && numeric(b)) {
    const double va = Reload::GetFloat(a);
    const double vb = Reload::GetFloat(b);
    Reload::SetContentFloat(value, va + (vb - va) * fraction);
  } else {
    Reload::SetContentString(value,
                             interpolate_text(Reload::GetString(a), Reload::GetString(b), fraction));
  }
  set_slice_prop_from_node(slice, property, value);
  Reload::freenode(value);
}
