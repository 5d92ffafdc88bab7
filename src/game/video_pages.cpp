// The two page numbers of the current screen: vpage is shown, dpage is drawn
// on. The main loop and every modal screen set them.
#include "core/needs_game.h"

int vpage = 0;
int dpage = 1;
