// Lookup by code, searches by point, overlap and text, and the rectangle
// tests they share.
#include "slices/slice_search.h"

#include <cstdint>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_sliceedit.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"

namespace {

// Finds slices by walking a tree depth-first through its child, sibling and parent links. Lookup
// by code steps through the tree without recursion, and the variants that report or fill a miss
// start from that same walk. The point and collision searches share one recursive walk that takes
// the rectangle test as an argument and refreshes a child through its parent before testing it.
// Text search recurses separately and reads text through a function installed at run time, without
// which it finds nothing. Rectangle sums are made in 64 bits, so extreme positions and sizes do
// not overflow.
constexpr int kScancodeF6 = 64;

TextSliceTextReader text_slice_text_reader = nullptr;

// The pre-order successor of s that is not inside s, staying within root:
// the next sibling of s or of its nearest ancestor below root.
Slice* next_after_subtree(Slice* s, Slice* root) {
  // Stopping at root keeps root's own siblings out. If root holds A and B, and A holds C, then C
  // climbs to A and yields B, while B climbs to root and yields null.
  while (s && s != root) {
    if (s->NextSibling) return s->NextSibling;
    s = s->Parent;
  }
  return nullptr;
}

Slice* next_in_preorder(Slice* s, Slice* root) {
  if (s->FirstChild) return s->FirstChild;
  return next_after_subtree(s, root);
}

bool lookup_matches(const Slice* s, int32_t lookup, int32_t type) {
  return s->Lookup == lookup && (type == -1 || s->SliceType == type);
}

// One identity per kind of miss, so that "ignore" on the error screen hides
// only that kind.
CallSite lookup_miss_identity(int32_t lookup, const std::string& description) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  const uint32_t bits = static_cast<uint32_t>(lookup);
  // Taking the bytes by shifting, lowest first, gives the same hash whatever the machine's byte
  // order: lookup 258 mixes 2, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>((bits >> shift) & 0xFF));
  mix('|');
  for (unsigned char c : description) mix(c);
  CallSite site = static_cast<CallSite>(h);
  // A hash of 0 becomes 1, so a miss always has a nonzero identity.
  return site ? site : 1;
}

bool rects_collide(int64_t x1, int64_t y1, int64_t w1, int64_t h1, int64_t x2, int64_t y2, int64_t w2,
                   int64_t h2) {
  // Compares doubled centres, so odd sizes need no halves. For x 0, width 10 against x 10, width
  // 4, dx is 10 - 24 = -14, and 14 < 14 fails: touching edges do not collide. A zero-width
  // rectangle strictly inside another still does.
  int64_t dx = (2 * x1 + w1) - (2 * x2 + w2);
  int64_t dy = (2 * y1 + h1) - (2 * y2 + h2);
  return (dx < 0 ? -dx : dx) < w1 + w2 && (dy < 0 ? -dy : dy) < h1 + h2;
}

// A zero or negative Width or Height contains no point.
bool point_inside(const Slice* s, int64_t x, int64_t y) {
  return s->ScreenX <= x && x < static_cast<int64_t>(s->ScreenX) + s->Width && s->ScreenY <= y &&
         y < static_cast<int64_t>(s->ScreenY) + s->Height;
}

bool in_span(int64_t v, int64_t start, int64_t length) { return start <= v && v < start + length; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether needle occurs in haystack, ASCII case ignored on both sides.
bool contains_ignoring_case(const std::string& haystack, const std::string& needle) {
  if (needle.size() > haystack.size()) return false;
  // An empty needle would match at start 0, so FindTextSliceByText rejects empty text before
  // calling.
  for (size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
    size_t i = 0;
    while (i < needle.size() && ascii_lower(haystack[start + i]) == ascii_lower(needle[i])) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

// The walk shared by the point and collision searches; `hit` is the test of
// one child's screen rectangle, `skip` a slice that is never visited.
template <typename Hit>
Slice* find_among_children(Slice* parent, Slice* skip, int& count, bool descend, bool visible_only,
                           bool include_special, const Hit& hit) {
  int index = 0;
  for (Slice* child = parent->FirstChild; child; child = child->NextSibling) {
    // A hidden template is passed over before index moves, so it takes no place among the children
    // that ChildRefresh is told about.
    if (child->Template && !show_templates) continue;
    if (child == skip) {
      // The skipped slice still uses up an index, so the siblings after it are refreshed with
      // their true place.
      ++index;
      continue;
    }
    // Must come before the hit test, which reads the child's screen rectangle. It also precedes
    // the visibility test, so invisible children are refreshed too.
    if (parent->ChildRefresh) parent->ChildRefresh(parent, child, index, false);
    ++index;
    // Passing over an invisible child passes over its whole subtree as well.
    if (visible_only && !child->Visible) continue;
    if (hit(child)) {
      // A Special slice that is hit but not wanted uses up no count, yet its children are still
      // searched when descend is set.
      if (child->SliceType != slSpecial || include_special) {
        // The whole recursion shares one count: starting from 1, the first match lowers it to 0
        // and the second is returned.
        if (count == 0) return child;
        --count;
      }
    } else if (child->Clip) {
      continue;  // whatever lies outside a clipping slice cannot be hit
    }
    // A child that was missed but does not clip is still entered, because its children may lie
    // outside its rectangle.
    if (descend) {
      Slice* found = find_among_children(child, skip, count, true, visible_only, false, hit);
      if (found) return found;
    }
  }
  return nullptr;
}

}  // namespace

Slice* LookupSlice(int32_t lookup, Slice* root, int32_t type, Slice* start_after) {
  if (!root) {
    debug("LookupSlice null root slice");
    return nullptr;
  }
  if (lookup == 0) return nullptr;
  Slice* s = root;
  if (start_after) {
    // Continuing inside start_after first keeps matches nested in it from being lost; start_after
    // itself is not tested again.
    if (start_after->FirstChild) {
      s = start_after->FirstChild;
    } else if (start_after == root) {
      return nullptr;
    } else {
      s = next_after_subtree(start_after, root);
    }
  }
  for (; s; s = next_in_preorder(s, root)) {
    if (lookup_matches(s, lookup, type)) return s;
  }
  return nullptr;
}

Slice* LookupSliceOrError(int32_t lookup, Slice* root, int32_t type, const std::string& description,
                          int error_level) {
  Slice* found = LookupSlice(lookup, root, type);
  if (found) return found;
  // The identity covers the code and description but not root or type, so the same miss in two
  // trees counts as one kind.
  route_error_level(lookup_miss_identity(lookup, description), error_level,
                    "Couldn't find " + description + " with lookup '" + SpecialLookupCodeName(lookup, true) +
                        "'");
  // Let the author look at the tree that lacks the slice.
  if (root && (keyval(kScancodeF6) & 1)) {
    Slice* tree = root;
    edit_slice_tree(tree, -1, "", false, false, nullptr);
  }
  return nullptr;
}

Slice* LookupSliceSafe(int32_t lookup, Slice* root, int32_t type) {
  Slice* found = LookupSlice(lookup, root, type);
  if (found) return found;
  debug("Builtin slice collection missing " + (type == -1 ? std::string("any") : SliceTypeNameByCode(type)) +
        " slice with lookup code " + std::to_string(lookup));
  // The new slice carries the code, so under a given root a repeated call with type -1 and a
  // nonzero lookup finds it instead of making another.
  return NewSliceByType(type == -1 ? slContainer : type, root, lookup);
}

Slice* FindSliceAtPoint(Slice* parent, XYPair point, int& count, bool descend, bool visible_only,
                        bool include_special) {
  if (!parent) {
    debug("FindSliceAtPoint null ptr");
    return nullptr;
  }
  const int64_t x = point.x, y = point.y;
  return find_among_children(parent, nullptr, count, descend, visible_only, include_special,
                             [x, y](const Slice* s) { return point_inside(s, x, y); });
}

Slice* FindSliceCollision(Slice* parent, Slice* slice, int& count, bool descend, bool visible_only,
                          bool include_special) {
  if (!parent || !slice) {
    debug("FindSliceCollision null ptr");
    return nullptr;
  }
  // Skipping slice when the walk meets it also keeps its descendants out of the results.
  return find_among_children(parent, slice, count, descend, visible_only, include_special,
                             [slice](Slice* s) { return SliceCollide(s, slice) != 0; });
}

int SliceCollide(Slice* a, Slice* b) {
  if (!a || !b) return 0;
  const bool hit = rects_collide(a->ScreenX, a->ScreenY, a->Width, a->Height, b->ScreenX, b->ScreenY,
                                 b->Width, b->Height);
  // True is -1 here, so compare the result with 0, not with 1.
  return hit ? -1 : 0;
}

int SliceCollidePoint(Slice* slice, int32_t x, int32_t y) {
  if (!slice) return 0;
  return point_inside(slice, x, y) ? -1 : 0;
}

int SliceContains(Slice* outer, Slice* inner) {
  if (!outer || !inner) return 0;
  // Both refreshes must precede the reads below, or stale positions would be compared.
  RefreshSliceScreenPosChain(outer, false);
  RefreshSliceScreenPosChain(inner, false);
  const int64_t ox = outer->ScreenX, oy = outer->ScreenY, ow = outer->Width, oh = outer->Height;
  const int64_t ix = inner->ScreenX, iy = inner->ScreenY;
  // These are the last pixels inside inner, not the ones past it: x 5 with width 5 ends at 9,
  // which fits an outer at 0 with width 10.
  const int64_t right = ix + inner->Width - 1, bottom = iy + inner->Height - 1;
  const bool inside = in_span(ix, ox, ow) && in_span(iy, oy, oh) && in_span(right, ox, ow) &&
                      in_span(bottom, oy, oh);
  return inside ? -1 : 0;
}

Slice* FindTextSliceByText(Slice* slice, const std::string& text) {
  if (!slice || text.empty()) return nullptr;
  if (slice->SliceType == slText && text_slice_text_reader) {
    const std::string* own = text_slice_text_reader(slice);
    if (own && contains_ignoring_case(*own, text)) return slice;
  }
  // Unlike the point and collision searches, this enters invisible slices and templates too.
  for (Slice* child = slice->FirstChild; child; child = child->NextSibling) {
    Slice* found = FindTextSliceByText(child, text);
    if (found) return found;
  }
  return nullptr;
}

// One reader serves the whole program: a later call replaces it, and null turns text search off.
void set_text_slice_text_reader(TextSliceTextReader reader) { text_slice_text_reader = reader; }
