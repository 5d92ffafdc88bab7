// The game resolution: the size of video pages. Display start-up sets it
// from the settings; resizing the window changes it. Until the window
// settings exist, only this record and its reader are here.
#pragma once
#include "core/xypair.h"

// Width and height; 320 x 200 at start.
extern XYPair resolution;
