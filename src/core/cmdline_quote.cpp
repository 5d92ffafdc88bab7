/*
 * Quotes one argument, or splits a line in one pass from left to right; no state outlives a call.
 * The splitter gathers characters in word and notes in in_word that an argument has begun. Quotes
 * do not end an argument, so a'b c'd gives the single argument ab cd.
 */
#include "core/cmdline_quote.h"

std::string escape_filename(const std::string& arg) {
  std::string out = "'";
  if (!arg.empty() && arg[0] == '-') out += "./";
  for (char c : arg) {
    // A single-quoted string has no escapes, so the quotes are closed, a quote is added and they
    // reopen: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> args;
  std::string word;
  bool in_word = false;  // a quoted empty word ('') is still a word
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) args.push_back(word);
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '\'') {
      in_word = true;
      size_t close = line.find('\'', i + 1);
      // For 'ab with no closing quote, n is 3: two characters are taken and i becomes 4, which
      // still ends the loop.
      if (close == std::string::npos) close = n;
      word.append(line, i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '"') {
      in_word = true;
      ++i;
      while (i < n && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < n) {
          char next = line[i + 1];
          if (next == '\\' || next == '"' || next == '$' || next == '`') {
            word += next;
            i += 2;
            continue;
          }
          if (next == '\n') {  // a continued line
            i += 2;
            continue;
          }
        }
        word += line[i++];
      }
      ++i;  // the closing quote
    } else if (c == '\\') {
      in_word = true;
      if (i + 1 == n)
        word += c;  // nothing left to escape: the backslash itself
      else if (line[i + 1] != '\n')
        word += line[i + 1];
      i += 2;
    } else {
      in_word = true;
      word += c;
      ++i;
    }
  }
  if (in_word) args.push_back(word);
  return args;
}
