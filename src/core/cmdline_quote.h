// Command-line text on this platform: quoting one argument for a command
// line, and splitting a command line back into its arguments.
//
// Both follow the POSIX shell's quoting, so that a line built with
// escape_filename means the same whether /bin/sh reads it (shell commands)
// or split_command_line does (programs started without a shell).
#pragma once
#include <string>
#include <vector>

// arg in single quotes, each "'" inside written as '\'' (the shell's way), so
// that blanks, quotes, "$", "`", ";" and the like stay part of the argument.
// A relative name beginning with "-" gets "./" in front, so that the program
// cannot take it for an option.
std::string escape_filename(const std::string& arg);

// The arguments of a command line, split as the shell splits words: blanks,
// tabs and line breaks separate; text in single quotes is literal; in double
// quotes a backslash escapes only \ " $ ` and a line break; elsewhere a
// backslash escapes the next character. Nothing is expanded or run: "$x",
// "$(...)", "*", ";", "|" and the like are plain characters. A quote left
// open runs to the end of the line.
std::vector<std::string> split_command_line(const std::string& line);
