// The switches of the trace command, set from the command line.
#pragma once

extern bool trace_print_option;       // "print": also to the standard output
extern bool trace_printonly_option;   // "printonly": only to the standard output
