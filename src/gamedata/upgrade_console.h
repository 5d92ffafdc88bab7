// The upgrade console: the text area in which the upgrader shows its
// messages while it converts an old game, and the upgrader's message
// function that logs and shows them. Main thread only.
#pragma once
#include <string>

// Whether upgrade_message also draws on the screen; off by default so that
// tools and tests that upgrade data only log.
extern bool upgrade_console_enabled;
// Whether upgrade_message logs the time since the previous message ("...done
// in", before the message's own line) and sums the time spent inside it.
extern bool upgrade_message_timing;

// Clears the area from y = top_margin to the page height - bottom_margin of
// the current video page in UI colour 0 and puts the cursor at its top left.
void init_upgrade_console(int top_margin, int bottom_margin);
// Draws text at the cursor, wrapping to a new line when it does not fit and
// scrolling the area when the new line would pass its bottom, then presents
// the page (not for a "," continuation that stayed on its line).
void upgrade_console_print(const std::string& text);
// Logs "rpgfix:" + text, shows it on a new console line when the console is
// enabled (the first one opens the console with "Auto-updating game"); with
// timing, first logs the time since the previous message.
void upgrade_message(const std::string& text);
// The seconds spent inside upgrade_message since the last reset (timing on).
double upgrade_message_seconds();
// Forgets the console, the message timer and the summed time.
void reset_upgrade_console();
