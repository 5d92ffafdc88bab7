// One tick of animation for 300 walkabouts walking with the default
// walkabout animations, as a busy map steps them every tick.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/needs_backends.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/support_anim_owner.h"
#include "support/gfx_state_hooks.h"

namespace {

// Builds one animation set and one eight-frame array for all owners, starts a player on each
// owner's slice, then times passes over the players; setup and teardown stay outside the timed
// loop.
constexpr int kWalkabouts = 300;

void BM_TickWalkabouts(benchmark::State& state) {
  set_animation_framerate(55);
  anim_owner_install();
  AnimationSet* set = animationset_new("walkabout globals");
  default_global_animations(set, 4);
  const int ids[8] = {0, 1, 100, 101, 200, 201, 300, 301};
  Frame* frames = frame_new(20, 20, 8, true);
  // Ids go by position, two per hundred: frames[5] gets 201.
  for (int i = 0; i < 8; ++i) frames[i].frameid = ids[i];

  std::vector<AnimOwner> owners(kWalkabouts, AnimOwner(frames, set));
  std::vector<AnimationState> players;
  players.reserve(kWalkabouts);
  const char* const walks[4] = {"walk up", "walk right", "walk down", "walk left"};
  for (int i = 0; i < kWalkabouts; ++i) {
    players.emplace_back(owners[i].slice());
    // The four walks alternate, 75 players each; player 5 starts "walk right".
    players.back().start_by_name(walks[i % 4], 0);
  }

  for (auto _ : state) {
    for (AnimationState& player : players) benchmark::DoNotOptimize(player.tick());
  }
  // Counts single player ticks, so ten iterations report 3000 items.
  state.SetItemsProcessed(state.iterations() * kWalkabouts);

  // Players go first, while the set and frames still exist.
  players.clear();
  set_animation_owner_ops();
  animationset_unref(set);
  frame_unload(&frames);
}
BENCHMARK(BM_TickWalkabouts);

}  // namespace
