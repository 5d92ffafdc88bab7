// Vehicles: mounting an NPC that is a vehicle, riding it with its speed,
// terrain rules and buttons, and dismounting, as a per-tick state machine
// over vstate (gamedata/needs_game.h).
#pragma once
#include <cstdint>

// Terrain value against a pass-map byte's vehicle bits A (16) and B (32);
// an unknown terrain gives def.
bool vehicle_tile_test(int32_t terrain, int byte, bool def);
void mount_vehicle(int32_t vehicle, int npc, bool force);
void update_vehicle();
void vehicle_keys();
void vehicle_button_action(int32_t value);
void dismount_vehicle_now();
bool vehicle_busy();
// Moves the party toward a pixel position; true when all have arrived.
bool gather_party_at(int32_t x, int32_t y);
void clear_vehicle_state();
// The door test of the hero step.
void use_door_at_leader();
