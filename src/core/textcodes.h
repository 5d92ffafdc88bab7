// The small text languages that game texts pass through before they are
// shown: backslash escapes in author-edited text files, embedded codes
// "${" letter number "}" that insert live values (hero names, variables,
// script strings, button names), the colour markup "${K" n "}" of the text
// renderer, "{{" name "}}" templates of help files, and the natural ordering
// of file names.
#pragma once
#include <string>

// ---- Backslash escapes --------------------------------------------------------

// Decodes "\\", "\n", "\r", "\t" and "\ddd" (three decimal digits, at most
// 255). Bad escapes are dropped and reported with `context` in front. When
// `warn` is true and the text holds characters the game font cannot show,
// one warning is shown; holding the cancel key then sets `warn` false, so
// that later calls stay quiet. escape_string (core/strutil.h) is the inverse.
std::string decode_backslash_codes(const std::string& text, const std::string& context,
                                   bool& warn);

// ---- Embedded codes --------------------------------------------------------------

// Called for every valid code with the text between the braces and its
// replacement, which the callback may change.
using EmbedCodeCallback = void (*)(const std::string& code, std::string& replacement, void* arg1,
                                   void* arg2, void* arg3);

// The text with every valid code replaced. save_slot < 0: the running game;
// otherwise the codes are resolved against that save slot. Inserted text is
// never expanded again. callback may be null.
std::string embed_text_codes(const std::string& text, int save_slot = -1,
                             EmbedCodeCallback callback = nullptr, void* arg1 = nullptr,
                             void* arg2 = nullptr, void* arg3 = nullptr);
// Replaces the codes in place, then cuts the text to max_length when that
// is 1 or more.
void embedtext(std::string& text, int max_length = 0, int save_slot = -1);
// One code for the running game: H hero id, P party slot, C n-th hero of the
// active party, V global variable, S script string. Unknown letters (and B,
// which embed_text_codes turns into a button name) give the code text back
// with the number in plain decimal.
std::string embed_code_value(const std::string& letter, int number);

// ---- Colour markup ----------------------------------------------------------------

// "${K" + colour + "}" + text + "${K-1}".
std::string fgcol_text(const std::string& text, int colour);
// The same for a non-empty text; for an empty one only "${K" + colour + "}".
std::string fgcol_text_or_code(int colour, const std::string& text);

// ---- Help templates ---------------------------------------------------------------

// Replaces "{{" name "}}" with the help file "template_" + name (trailing line
// feeds removed); templates may contain templates. Stops after 50
// replacements or past 1,000,000 characters, reporting against help_name.
void expand_help_templates(std::string& help_text, const std::string& help_name);

// ---- Natural order -------------------------------------------------------------------

// -1, 0 or 1: "file9" before "file10"; runs of digits that start with 1..9
// compare by value, others character by character.
int natural_compare(const std::string& a, const std::string& b, bool ignore_case = false);

// ---- Where the codes' values come from ---------------------------------------------

// The party and hero queries behind the H, P and C codes. By default they are
// the game's own (core/needs_game.h, core/needs_gamedata.h); tests that have
// no game in progress put their own in.
struct TextCodeSources {
  int (*find_hero)(int hero_id);              // party slot 0..40, -1 when none
  int (*slot_hero_id)(int slot);              // -1 for an empty slot
  std::string (*slot_hero_name)(int slot);    // "" for an empty slot
  std::string (*hero_def_name)(int hero_id);  // the name in the hero definition
  std::string (*button_name)(int code);       // the "${B" codes
};
