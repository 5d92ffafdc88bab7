// Fuzz harness of the readers of "menus.bin", "menuitem.bin" and
// the ".say" lump: the input is split into the three files, then menu 0 and
// text box 0 are read. The readers must neither crash nor read past their
// records, whatever the bytes and the counts in the general data say.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/needs_game.h"
#include "core/os.h"
#include "fixtures/menus_demo_game.h"
#include "fuzz/fuzz_harness.h"
#include "core/needs_gamedata.h"
#include "menus/menu_def.h"
#include "menus/textbox.h"

// The demo game's menu and text box lumps, cut to a few hundred bytes each,
// behind two bytes of record counts.
std::vector<std::string> fuzz_seeds() {
  std::string files;
  for (const auto& lump : fixtures::menus_demo_game().extra)
    if (lump.name != "game.mas") files += lump.data.substr(0, 900);
  return {std::string("\x21\x02", 2) + files, std::string("\x00\x00", 2) + files.substr(0, 300)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qnd_fuzz_menus_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  if (size < 4) return 0;
  // Two bytes choose the record counts; the rest is cut into three files.
  const int counts = data[0] | (data[1] << 8);
  data += 2;
  size -= 2;
  const size_t third = size / 3;
  auto put = [&](const char* name, size_t from, size_t length) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + from), static_cast<std::streamsize>(length));
  };
  put("menus.bin", 0, third);
  put("menuitem.bin", third, third);
  put("game.say", 2 * third, size - 2 * third);
  const std::vector<int32_t> saved = gen;
  gen[80] = counts & 7;
  gen[81] = (counts >> 3) & 63;
  gen[39] = (counts >> 9) & 7;
  const std::string saved_prefix = game_lump_prefix;
  game_lump_prefix = (dir / "game").string();
  MenuDef menu;
  for (int record = 0; record <= gen[80]; ++record)
    load_menu_def(MenuFiles{(dir / "menus.bin").string(), (dir / "menuitem.bin").string()}, menu,
                  record);
  TextBox box;
  for (int number = -1; number <= gen[39] + 1; ++number) LoadTextBox(box, number);
  game_lump_prefix = saved_prefix;
  gen = saved;
  return 0;
}
