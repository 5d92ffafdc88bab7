// Names of lookup codes: the engine's special codes and the author's names
// from "slicelookup.txt".
#include "slices/slice_lookup_codes.h"

#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/textcodes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

struct SpecialCodeName {
  int code;
  const char* name;
};

// Screens look their slices up by these codes, and slice files store them:
// a code and its name never change.
constexpr SpecialCodeName kSpecialCodes[] = {
    {-100, "editor splash menu"},
    {-200, "editor thingbrowser thinglist"},
    {-201, "editor thingbrowser plank sprite"},
    {-202, "editor thingbrowser back holder"},
    {-203, "editor thingbrowser mode indicator"},
    {-204, "editor thingbrowser new holder"},
    {-205, "editor thingbrowser noscroll area"},
    {-206, "editor thingbrowser filter holder"},
    {-207, "editor thingbrowser type query"},
    {-208, "editor thingbrowser filter text"},
    {-300, "editor prompt for string text"},
    {-301, "editor prompt for string caption"},
    {-400, "editor ssed list"},
    {-401, "editor ssed set templ"},
    {-402, "editor ssed frame holder"},
    {-403, "editor ssed frame templ"},
    {-404, "editor ssed frame sprite"},
    {-405, "editor ssed info text"},
    {-406, "editor ssed palette grid"},
    {-407, "editor ssed palette text"},
    {-408, "editor ssed set info"},
    {-409, "editor ssed set"},
    {-410, "editor ssed palette root"},
    {-411, "editor ssed tooltip text"},
    {-412, "editor ssed caption text"},
    {-413, "editor ssed frame separator templ"},

    {-100000, "root"},
    {-100001, "textbox text"},
    {-100002, "textbox portrait"},
    {-100003, "textbox choice0"},
    {-100004, "textbox choice1"},
    {-100005, "script layer"},
    {-100006, "textbox layer"},
    {-100007, "string layer"},
    {-100008, "maproot"},
    {-100009, "obsolete overhead"},
    {-100010, "walkabout layer"},
    {-100011, "hero layer"},
    {-100012, "npc layer"},
    {-100013, "sprite"},
    {-100014, "shadow"},
    {-100015, "backdrop"},
    {-100016, "textbox box"},
    {-100017, "textbox portrait box"},
    {-100018, "textbox choice box"},
    {-100019, "textbox root"},
    {-100020, "map overlay"},
    {-100021, "reserve"},

    {-101000, "map layer0"},
    {-101001, "map layer1"},
    {-101002, "map layer2"},
    {-101003, "map layer3"},
    {-101004, "map layer4"},
    {-101005, "map layer5"},
    {-101006, "map layer6"},
    {-101007, "map layer7"},
    {-101008, "map layer8"},
    {-101009, "map layer9"},
    {-101010, "map layer10"},
    {-101011, "map layer11"},
    {-101012, "map layer12"},
    {-101013, "map layer13"},
    {-101014, "map layer14"},
    {-101015, "map layer15"},

    {-102000, "status portrait"},
    {-102001, "status walkabout"},
    {-102002, "status battlesprite"},
    {-102003, "status page select"},
    {-102004, "status statlist"},
    {-102005, "status hide if no mp"},
    {-102006, "status hide if no lmp"},
    {-102007, "status hide if max lev"},
    {-102008, "plank holder"},
    {-102009, "status hide if no portrait"},
    {-102010, "item itemlist"},
    {-102011, "item exitbutton"},
    {-102012, "item sortbutton"},
    {-102013, "item trashbutton"},
    {-102014, "plank menu selectable"},
    {-102015, "spell listlist"},
    {-102016, "spell spelllist"},
    {-102017, "spell hide if no list"},
    {-102018, "spell cancelbutton"},
    {-102019, "virtual keyboard button"},
    {-102020, "virtual keyboard buttontext"},
    {-102021, "virtual keyboard shift"},
    {-102022, "virtual keyboard symbols"},
    {-102023, "virtual keyboard select"},
    {-102024, "virtual keyboard entrytext"},
    {-102025, "virtual keyboard del"},
    {-102026, "virtual keyboard enter"},
    {-102027, "shop buy info panel"},
    {-102028, "status hide if no hp"},
    {-102029, "item description box"},
    {-102100, "pathfind dest display"},
    {-102200, "single caption text"},

    {-200100, "battle ui layer"},
    {-200101, "battle hero info area"},
    {-200102, "battle hero info template"},
    {-200103, "battle ready meter"},
    {-200104, "battle ready meter panel"},
    {-200105, "battle hp meter"},
    {-200106, "battle hp meter panel"},
    {-200107, "battle text selected player"},
    {-200108, "battle mp meter"},
    {-200109, "battle mp meter panel"},
    {-200110, "battle hero info instance"},
    {-200111, "battle indicator area"},
    {-200112, "battle poison indicator"},
    {-200113, "battle regen indicator"},
    {-200114, "battle stun indicator"},
    {-200115, "battle mute indicator"},
    {-200116, "battle caption area"},
    {-200117, "battle player turn overlay"},
    {-200118, "battle toggle bounce"},
    {-200119, "battle targetting layer"},
    {-200120, "battle targetting template"},
    {-200121, "battle targetting overlay"},
    {-200122, "battle targ hover layer"},
    {-200123, "battle targ hover template"},
    {-200124, "battle targ hover overlay"},
    {-200125, "battle targ hover select"},
    {-200126, "battle targetting cursor"},
    {-200127, "battle targ hover cursor"},
    {-200128, "battle menu area"},
    {-200129, "battle submenu area"},
};
static_assert(sizeof(kSpecialCodes) / sizeof(kSpecialCodes[0]) == 126);

const char* special_code_name(int code) {
  for (const SpecialCodeName& entry : kSpecialCodes)
    if (entry.code == code) return entry.name;
  return nullptr;
}

std::string user_code_name(int code) {
  // Without a game there is no working folder and so no names file; the
  // current folder is not the game's.
  if (workingdir.empty()) return "";
  std::string path = workingdir;
  if (path.back() != '/' && path.back() != '\\') path += '/';
  std::vector<std::string> names;
  load_string_list(names, path + "slicelookup.txt");
  if (code < static_cast<int>(names.size())) return names[static_cast<size_t>(code)];
  return "";
}

}  // namespace

void load_string_list(std::vector<std::string>& list, const std::string& filename) {
  list.clear();
  if (isfile(filename)) {
    int fh = 0;
    if (OPENFILE(filename, FOR_INPUT, fh) == FILE_OK) {
      bool warn = true;
      std::string line;
      while (file_read_line(fh, line)) list.push_back(decode_backslash_codes(line, filename, warn));
      lazyclose(fh);
    }
  }
  if (list.empty()) list.emplace_back();
}

std::string SpecialLookupCodeName(int code, bool show_unknown) {
  if (code == 0) return "";
  if (const char* name = special_code_name(code)) return name;
  if (code > 0) {
    std::string name = user_code_name(code);
    if (!name.empty()) return name;
  }
  return show_unknown ? "Lookup" + std::to_string(code) : "";
}
