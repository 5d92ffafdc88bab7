// The early process set-up of start-up, besides the crash handler
// (setup_exception_handling, core/crashreport.h).
#pragma once

// The user's locale for text (setlocale with ""; "setlocale failed" at
// level 5 when refused), while numbers keep the "C" form, so that game data
// and logs read the same everywhere.
void init_locale();
// Double precision for floating-point arithmetic.
void set_fpu_precision();
