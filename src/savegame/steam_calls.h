// What achievements ask of the Steam layer. Without the client library
// every call does nothing and steam_available is false.
#pragma once
#include <cstdint>
#include <string>

bool steam_available();
void steam_reward_achievement(const std::string& steam_id);
void steam_indicate_progress(const std::string& steam_id, int64_t value, int64_t max_value);
void steam_clear_achievement(const std::string& steam_id);
