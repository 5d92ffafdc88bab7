// Upgrade steps that the upgrader calls on their own: old sprite lumps and
// backdrop pages into sprite-set documents, and the edit password from its
// older stored forms. The item cross-check (compare_items) is in
// gamedata/item_defs.h.
#pragma once
#include <cstdint>
#include <string>

// Every 320 x 200 page of the backdrop lump `source` (64000 bytes a page; a
// partial page of half or more counts) as one sprite set of sprite_type in a
// new sprite-set document written to `destination`. Unreadable pages become
// blank.
void convert_mxs_to_rgfx(const std::string& source, const std::string& destination,
                         int32_t sprite_type);
// The old ".pt" + type lump into the type's sprite-set document, with each
// sprite's default palette; type 10 (Enemy) converts the three old enemy
// sizes into one document, numbering them in the order converted. Refused
// with a bug screen, writing nothing, when a source's document exists.
void convert_pt_to_rgfx(int32_t sprite_type);

// The edit password from its three older forms in `gen`.
std::string read_password_v1();
std::string read_password_v2();
std::string read_password_v3();
