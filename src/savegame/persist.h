// The persistent-data document "persist.reld" of the game's own settings
// folder: what outlasts save slots and new games (permanent achievements).
// Open from the first fetch until the game is reset. Main thread only.
#pragma once

namespace Reload {
struct Node;
}

// The root "persist", opening (or creating) the document when needed; the
// file is written, so it exists from the first fetch on. A file that is
// there but does not load is kept as "persist.reld.corrupt" (logged).
Reload::Node* get_persist_reld();
// Records achievement id as rewarded now unless it is recorded already;
// writes the document when it changed.
void persist_reward_achievement(int id);
// Writes, frees and forgets an open document.
void release_persist_reld();
