// Fades of the display palette.
#pragma once

// Fades the display palette in to the master palette over ms milliseconds.
void fadein(int ms);
