// Screen fades: timed transitions of the whole screen to one solid colour,
// back in to the master palette, and from one video page to another. On
// 8-bit pages a fade steps the display palette; on 32-bit pages, which have
// no palette to change, it redraws the page each step under a translucent
// rectangle of the colour. Each step is one 16.67 ms frame paced by dowait;
// a fade runs to completion inside the call.
#pragma once
#include "core/needs_gfx.h"

// Fades from what is on screen to pal (256 colours) over ms milliseconds.
// solidcolour is what 32-bit pages are blended with; fadein says which way
// a 32-bit fade goes.
void fadetopal(const RGBcolor pal[256], RGBcolor& solidcolour, int ms, bool fadein);
// Fades out to colour (its alpha becomes 255); the screen then counts as
// that solid colour.
void fadeout(RGBcolor& colour, int ms);
// Fades in from the solid colour to the master palette, which then becomes
// the display and the draw palette.
void fadein(int ms);
// True while the screen shows its palette; false after a fade out or during
// a solid-colour flash, until a fade in or a palette is set.
bool screen_faded_in();
// fadeout to master-palette entry index (0..255) itself.
void fadeout_to_master_colour(int index, int ms);
// fadeout to (r, g, b), each 0..255.
void fadeout_to_rgb(int r, int g, int b, int ms);
// Cross-fades from frompage to topage; topage's image is left on vpage.
void fadetopage(int frompage, int topage, int ms);
