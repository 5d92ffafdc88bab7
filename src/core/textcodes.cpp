// Embedded codes "${" letter number "}" and the colour markup helpers.
#include "core/textcodes.h"

#include <cctype>
#include <string>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_savegame.h"
#include "core/needs_script.h"
#include "core/strutil.h"
#include "core/textcodes_state.h"

namespace {

// Expands embedded codes and builds colour markup. embed_text_codes scans for codes, code_number
// decides whether one is valid, and embed_code_value or the save slot supplies the text to insert.
// Hero, party slot and button queries go through the shared `sources` table, so replacing its
// entries redirects them; variables, script strings and the number of active slots are read
// straight from the game's state.
int game_find_hero(int hero_id) { return findhero(hero_id); }
std::string game_hero_def_name(int hero_id) { return getheroname(hero_id, false); }

}  // namespace

namespace textcodes_state {

// The order must match the fields of TextCodeSources. Its last three fields have the same function
// type, so swapping them would still compile.
const TextCodeSources game_sources{game_find_hero, party_slot_hero_id, party_slot_hero_name,
                                   game_hero_def_name, get_buttonname_code};
TextCodeSources sources = game_sources;

}  // namespace textcodes_state

using textcodes_state::sources;

namespace {

constexpr int highest_party_slot = 40;
constexpr int highest_code_variable = 50000;

std::string code_text(const std::string& letter, int number) {
  return "${" + letter + std::to_string(number) + "}";
}

std::string upper_letter(const std::string& letter) {
  std::string up = letter;
  for (char& c : up) c = char(std::toupper((unsigned char)c));
  return up;
}

// str2int reads a text that is no number as 0, so a 0 only counts when the
// text really says 0.
bool code_number(const std::string& number_text, int& number) {
  number = str2int(number_text, 0, false);
  if (number > 0) return true;
  if (number < 0) return false;
  // "0" and "000" pass, "0x" does not. An empty text would pass as well, but embed_text_codes
  // hands over at least one character.
  return number_text.find_first_not_of('0') == std::string::npos;
}

}  // namespace

std::string embed_code_value(const std::string& letter, int number) {
  std::string up = upper_letter(letter);
  if (up == "H") {
    // A hero in the party gives the name held in its slot; any other hero gives the name from its
    // definition.
    int slot = sources.find_hero(number);
    if (slot >= 0) return sources.slot_hero_name(slot);
    return sources.hero_def_name(number);
  }
  if (up == "P") {
    if (number < 0 || number > highest_party_slot) return code_text(letter, number);
    return sources.slot_hero_name(number);
  }
  if (up == "C") {
    // Empty slots are not counted, and counting starts at 0: with only slots 0 and 2 filled, C1
    // names the hero in slot 2.
    int seen = 0;
    for (int slot = 0; slot < active_party_slots(); slot++) {
      if (sources.slot_hero_id(slot) < 0) continue;
      if (seen == number) return sources.slot_hero_name(slot);
      seen++;
    }
    return "";
  }
  if (up == "V") {
    // The fixed limit and the actual size are both checked, so a shorter variable array gives ""
    // and no read past its end.
    if (number < 0 || number > highest_code_variable || size_t(number) >= global_variables.size())
      return "";
    return std::to_string(global_variables[size_t(number)]);
  }
  if (up == "S") {
    if (number < 0 || size_t(number) >= plotstrings.size()) return "";
    return plotstrings[size_t(number)].text;
  }
  return code_text(letter, number);
}

std::string embed_text_codes(const std::string& text, int save_slot, EmbedCodeCallback callback,
                             void* arg1, void* arg2, void* arg3) {
  std::string result = text;
  size_t pos = 0;
  while (true) {
    size_t start = result.find("${", pos);
    if (start == std::string::npos) break;
    // At least two characters between the braces: a letter and a number.
    size_t end = result.find('}', start + 4);
    if (end == std::string::npos) break;
    std::string code = result.substr(start + 2, end - start - 2);
    std::string letter = code.substr(0, 1);
    int number = 0;
    std::string replacement;
    if (code_number(code.substr(1), number)) {
      if (save_slot >= 0)
        // The letter as written: a code the slot does not answer comes back
        // unchanged, and the slot's answers compare it in upper case.
        replacement = saveslot_text_code(save_slot, letter, number);
      else
        replacement = embed_code_value(letter, number);
      // This overrides whichever answer came before, so button names are the same for a save slot
      // and the running game.
      if (upper_letter(letter) == "B") replacement = sources.button_name(number);
      if (callback) callback(code, replacement, arg1, arg2, arg3);
    } else {
      // The whole stretch up to the closing brace is kept as it was, including an opening inside
      // it: in "${V${V1}" the code text is "V${V1", which is no number, so the inner code is
      // passed over too.
      replacement = result.substr(start, end - start + 1);
    }
    result = result.substr(0, start) + replacement + result.substr(end + 1);
    // Going on behind the replacement also makes the loop end when a code is replaced by itself.
    pos = start + replacement.size();
  }
  return result;
}

void embedtext(std::string& text, int max_length, int save_slot) {
  text = embed_text_codes(text, save_slot);
  // The limit applies to the expanded text, not to the text as written.
  if (max_length >= 1 && text.size() > size_t(max_length)) text.resize(size_t(max_length));
}

// This markup survives embed_text_codes for the running game: K is an unknown letter there and
// comes back as code text, and "${K-1}" is refused for its negative number and copied through.
std::string fgcol_text(const std::string& text, int colour) {
  return "${K" + std::to_string(colour) + "}" + text + "${K-1}";
}

// The arguments come in the opposite order to fgcol_text.
std::string fgcol_text_or_code(int colour, const std::string& text) {
  if (text.empty()) return "${K" + std::to_string(colour) + "}";
  return fgcol_text(text, colour);
}
