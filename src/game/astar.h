// A* pathfinding over the tiles of the current map, against walls alone or
// also against the walkers that occupy tiles.
#pragma once
#include <cstdint>
#include <vector>

#include "core/typedarray.h"
#include "core/typetable.h"
#include "core/xypair.h"

struct ObstructionGrid;

// The search state of one tile.
struct AStarNode {
  int32_t status = 0;   // 0 unvisited, 1 open, 2 closed
  XYPair pos;
  XYPair parent_pos;
  int32_t has_parent = 0;   // -1 when parent_pos is set
  int32_t cost_before = 0;  // steps from the start
  int32_t cost_after = 0;   // |dx| + |dy| to the destination
  int32_t tiebreak = 0;     // dx^2 + dy^2
  // The stored parent; a node without one is logged and gives (0, 0).
  XYPair parent() const;
};
extern const TypeTable type_table_AStarNode;
// Cost sum ascending, then tie-break ascending.
int astar_node_compare(const void* a, const void* b);

class AStarPathfinder {
 public:
  AStarPathfinder(XYPair start, XYPair destination, int32_t search_limit);
  // npc: the instance index that will walk, -1 none. obstruction true: the
  // walkers occupy tiles; false: walls alone.
  void calculate(int npc, bool leader_blocks, bool hero_mode, bool obstruction);

  XYPair start, destination;
  int32_t search_limit;
  std::vector<XYPair> path;
  bool partial = false;

 private:
  void build_path(const AStarNode& end);
};

// Marks the tile each walker stood on when its current step began.
void build_obstruction_grid(ObstructionGrid& grid, XYPair map_size, int exclude_npc, bool skip_step_on);
// Writes the path's tiles as x, y pairs into extra; true when the path ends
// at the destination.
bool copy_path_to_npc_extra(TypedArray* extra, const AStarPathfinder& pf, XYPair destination,
                            bool append, bool skip_first);
