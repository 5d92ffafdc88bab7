// The shared pseudo-random generator (one per process, main thread only) and
// the tiny generator whose seed the caller keeps.
#pragma once
#include <cstdint>

// [0, 1): the next draw of the shared generator.
double random_fraction();
// floor(n x random_fraction()): 0 to n - 1 for n >= 1, and 0 for n = 0.
int32_t random_below(int32_t n);
// value varied by up to +/- percent percent; for a positive spread the result
// lies from value - spread to value + spread - 1.
int32_t random_vary_percent(int32_t value, int32_t percent);
// Restarts the shared generator; the same seed gives the same sequence.
void reseed_random(double seed);

// seed = seed x 1103515245 + 12345 (mod 2^32); returns seed / (2^32 - 1),
// from 0 to 1 inclusive.
double simple_rand(uint32_t& seed);

