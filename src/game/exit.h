// The exit routine's companions (exitprogram itself is declared in
// core/needs_game.h).
#pragma once

// True while a game's master palette is installed; notifications and debug
// screens install the built-in one themselves only while it is false.
extern bool game_palette_active;
// Logs "Closing music backend...", closes the music layer and then the sound
// effects, logs "...done".
void close_music_backend();
// Deletes the game's slices, frees the map's tilesets and the title picture:
// what the game holds of the sprite and palette caches, given back before
// the exit routine closes the graphics layer.
void release_held_graphics();
