// What releasing a Frame array asks of the sprite cache and sprite sets
// (gfx/spritecache.cpp and gfx/spriteset.cpp), kept apart from frame.h so
// that the Frame code does not include them.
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
