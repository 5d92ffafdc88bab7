// What releasing a Frame array asks of the sprite cache and sprite sets,
// which are built later in this library (their stand-ins are in
// gfx/standins.cpp until then).
#pragma once
#include <string>

struct SpriteCacheEntry;
struct SpriteSet;

// The cached array's last outside holder let go: the entry moves to the list
// of unused sprites, and its Frames stay allocated.
void sprite_to_unused_list(SpriteCacheEntry* entry);
// Releases the set's AnimationSet and frees the SpriteSet record; called as
// the Frame array it belongs to is freed.
void spriteset_free(SpriteSet* set);
// "spriteset:<n frames: 0x..., m animations>" for the Frame description.
std::string spriteset_describe(SpriteSet* set);
