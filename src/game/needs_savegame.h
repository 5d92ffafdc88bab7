// What the party code asks of save games and achievements (src/savegame).
#pragma once

// Achievements that follow tags are brought up to date after tags changed.
void update_achievements_from_tags();
