// Caterpillar positions.
#include "game/caterpillar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/bitarray.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/needs_game.h"

// Keeps the trail that the party walks along and hands each rank its place in it. A rank's entry
// lies rank times the spacing behind entry 0, and the spacing follows from the leader's speed or
// is a fixed 5. When that speed changes, interpolatecat must move the ranks' entries to the new
// spacing, or followers would jump. The widest spacing is 20, so rank 3 reaches at most index 60,
// the last of the 61.
std::array<CatEntry, 61> cats{};

namespace {

constexpr int kOptionSpeedSpacing = 41;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// Counts the entries needed to cover a 20-pixel tile: speed 6 gives 4, as 20 / 6 is rounded up.
// The clamp prevents a division by zero and a spacing above 20.
int spacing_for(int speed) {
  if (!preference_bit(kOptionSpeedSpacing)) return 5;
  return ceil_div(20, std::clamp(speed, 1, 20));
}

CatEntry& entry(int rank) {
  const int index = herocatoffset(std::clamp(rank, 0, 3));
  return cats[std::clamp(index, 0, static_cast<int>(cats.size()) - 1)];
}

}  // namespace

int herocatoffset(int rank) { return rank * spacing_for(herow[0].speed); }

// These return references into cats, so assigning through them rewrites the trail itself.
int32_t& herox(int rank) { return entry(rank).x; }
int32_t& heroy(int rank) { return entry(rank).y; }
int32_t& heroz(int rank) { return entry(rank).z; }
int32_t& herodir(int rank) { return entry(rank).dir; }
XYPair herotile(int rank) { return XYPair{entry(rank).x / 20, entry(rank).y / 20}; }

void reset_cats() {
  for (size_t i = 1; i < cats.size(); ++i) cats[i] = CatEntry{cats[0].x, cats[0].y, 0, cats[0].dir};
}


void interpolatecat(int old_speed) {
  const bool by_speed = preference_bit(kOptionSpeedSpacing) != 0;
  const int n = by_speed ? std::clamp(herow[0].speed, 1, 20) : 4;
  const int o = old_speed == -1 ? n : (by_speed ? old_speed : 4);
  const int last = static_cast<int>(cats.size()) - 1;
  const int g = ceil_div(20, n);
  if (o != n && o > 0) {
    // The copy is needed because old and new places overlap: going from spacing 2 to 4, rank 1 is
    // written to entry 4, which still holds rank 2.
    CatEntry buffer[4] = {};
    for (int r = 0; r < 4; ++r) {
      const int index = static_cast<int>(std::lround(r * ceil_div(20, o)));
      if (index < 0 || index > last) {
        showbug("interpolatecat: cats() array access out of bounds (" + std::to_string(index) + ")");
        continue;
      }
      buffer[r] = cats[index];
    }
    for (int r = 0; r < 4; ++r)
      if (r * g <= last) cats[r * g] = buffer[r];
  }
  for (int k = 0; (k + 1) * g <= last; ++k) {
    const CatEntry start = cats[k * g], end = cats[(k + 1) * g];
    // Steps are whole pixels: 20 pixels over 3 entries gives 7 and 14, and the end entry keeps its
    // exact 20.
    const int32_t dx = static_cast<int32_t>(std::nearbyint(double(end.x - start.x) / g));
    const int32_t dy = static_cast<int32_t>(std::nearbyint(double(end.y - start.y) / g));
    for (int i = k * g + 1; i < (k + 1) * g; ++i) {
      cats[i].x = cats[i - 1].x + dx;
      cats[i].y = cats[i - 1].y + dy;
      cats[i].dir = start.dir;
    }
  }
}

Slice* hero_layer(int rank) {
  (void)rank;
  Slice* layer = gmap.size() > 16 && gmap[16] == 2 ? SliceTable.Walkabout : SliceTable.HeroLayer;
  if (!layer)
    debug_at_level(errShowBug, "HERO_LAYER: NULL layer; gmap(16)=" +
                                   std::to_string(gmap.size() > 16 ? gmap[16] : 0));
  return layer;
}

void start_rank_step(int rank) {
  if (rank < 0 || rank > 3) return;
  HeroWalker& w = herow[size_t(rank)];
  switch (herodir(rank)) {
    case 0: w.ygo = 20; break;
    case 1: w.xgo = -20; break;
    case 2: w.ygo = -20; break;
    case 3: w.xgo = 20; break;
    default: break;
  }
}

int loop_active_party_slot(int slot, int step) {
  bool any = false;
  for (int s = 0; s < 4; ++s) any = any || party_slot_hero_id(s) >= 0;
  if (!any || (step != 1 && step != -1)) return slot;
  int s = slot;
  for (int i = 0; i < 4; ++i) {
    // The extra + 4 is for stepping back: from slot 0, -1 % 4 is -1 in C++, which becomes 3.
    s = ((s + step) % 4 + 4) % 4;
    if (party_slot_hero_id(s) >= 0) return s;
  }
  return slot;
}
