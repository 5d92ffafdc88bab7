// The child index and template rule shared by Grid, Panel and Layout slices.
#include "slices/types/arranged_children.h"

#include "core/errors.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"

bool arranged_template_hidden(const Slice* child) { return child->Template && !show_templates; }

int arranged_child_index(Slice* parent, Slice* child) {
  int index = 0;
  for (Slice* sib = parent->FirstChild; sib; sib = sib->NextSibling) {
    if (sib == child) return index;
    if (!arranged_template_hidden(sib)) ++index;
  }
  showbug("slice not a child of its parent");
  return 0;
}
