// The window-close request: raised by the back end's close callback, by
// PostTerminateSignal and by the quit key combination; getquitflag (in
// core/needs_backends.h) reads it.
#pragma once

// Sets or clears the request (the help viewer clears it around a nested
// prompt and puts it back).
void setquitflag(bool value);
