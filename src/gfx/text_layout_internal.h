// The layout step as the text modules use it, with what a caller outside
// needs not see.
#pragma once
#include <string>

struct TextRenderState;

struct LaidOutLine {
  std::string line;   // characters and commands (gfx/text_internal.h)
  int width = 0;      // x reached
  int height = 0;
  int ender = -1;     // index of the consumed space or newline that ended the line
};

// layout_line_fragment, also telling which character ended the line.
LaidOutLine layout_line(const std::string& text, int endchar, TextRenderState& state, int wide,
                        bool withtags, bool withnewlines, bool recordpos);
