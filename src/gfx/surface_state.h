// The live-Surface registry, the Surface module's state, shared with the
// module's tests.
#pragma once
#include <list>
#include <mutex>
#include <unordered_map>

#include "gfx/surface.h"

namespace surface_state {

// The live list in creation order, with an index for removal. Surfaces made
// by surfaceCreate_SW, surfaceCreateView_SW or surfaceCreatePixelsView join
// it and leave it when destroyed.
struct Registry {
  std::mutex mutex;
  std::list<Surface*> list;
  std::unordered_map<const Surface*, std::list<Surface*>::iterator> where;
  int count = 0;
  ~Registry();
};
extern Registry registry;

}  // namespace surface_state
