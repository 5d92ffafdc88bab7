// Source positions of compiled scripts: a node's source-position word
// turned into a file, line and column with the line's text, read from the
// sources the compiler packed into "source.lumped"; and the position text
// that the script debugger and the script error dialog show.
#pragma once
#include <cstdint>
#include <string>

#include "script/needs_debug.h"   // ScriptSourcePos, script_srcpos_of_state, script_position_text

// True when the word was found. Token length and virtual flag are filled
// even when a later step fails; the failures are reported on the error
// screen (not fatal), except a missing word or missing "source.lumped".
bool decode_script_srcpos(ScriptSourcePos& pos, uint32_t word, int32_t base_offset);
// The source-position word of the frame's current node (0 without debug
// information or at a leaf); also copies the current node into the current
// instance.
uint32_t current_node_srcpos(ScriptFrame& frame);
