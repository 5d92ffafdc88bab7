// What the storage library asks of the graphics layer (src/gfx): the text
// printing that the file prompts draw with. The declarations are those of
// gfx/text.h, without its default arguments, so that a file may include both.
#pragma once
#include <string>

// The colours printstr draws with; a background other than 0 is filled.
void textcolor(int fg, int bg);
// Text in the global text colours, font fontnum; x and y may be
// relative-position codes (core/needs_menus.h).
void printstr(const std::string& text, int x, int y, int page, bool withtags, int fontnum);
// Text in the edged font 1, transparent background.
void edgeprint(const std::string& text, int x, int y, int colour, int page, bool withtags,
               bool withnewlines);
