// The one shared generator of the random numbers, shared with the module's
// tests.
#pragma once
#include <random>

namespace random_state {

std::mt19937& shared_generator();

}  // namespace random_state
