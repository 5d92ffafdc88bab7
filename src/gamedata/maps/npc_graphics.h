// The NPCs' walkabout graphics, which follow their definitions.
#pragma once

// Re-applies every NPC's walkabout sprite and palette from its definition;
// called whenever NPC definitions were loaded.
void reset_npc_graphics();
