// One shared Mersenne Twister for everything that may be replayed: input
// recordings keep only the seeds, so every draw must come from here.
#include "core/random.h"
#include "core/random_state.h"

#include <cmath>
#include <random>

namespace random_state {

std::mt19937& shared_generator() {
  static std::mt19937 generator;   // the runtime's initial state until reseeded
  return generator;
}

}  // namespace random_state

using random_state::shared_generator;

namespace {

int32_t clamp_to_int32(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Seeds are doubles (scripts pass timer x 10^9); keep the low 32 bits of the
// whole part instead of converting out of range, which C++ leaves undefined.
uint32_t seed_bits(double seed) {
  if (!std::isfinite(seed)) return 0;
  double whole = std::trunc(seed);
  double wrapped = std::fmod(whole, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return uint32_t(wrapped);
}

}  // namespace

double random_fraction() {
  // 32 bits scaled by 2^-32: never reaches 1.
  return shared_generator()() * (1.0 / 4294967296.0);
}

int32_t random_below(int32_t n) { return int32_t(std::floor(n * random_fraction())); }

int32_t random_vary_percent(int32_t value, int32_t percent) {
  // value / 100 x percent in this order: the other order rounds differently
  // at exact halves, and recorded games depend on the result.
  double spread = std::nearbyint(double(value) / 100.0 * percent);
  double result = value - spread + std::floor(2.0 * spread * random_fraction());
  return clamp_to_int32(result);
}

void reseed_random(double seed) { shared_generator().seed(seed_bits(seed)); }

double simple_rand(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed / 4294967295.0;
}
