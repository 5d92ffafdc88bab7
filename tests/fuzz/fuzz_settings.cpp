// Settings files: lines of key = value.
#include "fuzz/fuzz_harness.h"

#include "storage/settings.h"

// The last seed gives its length, 8, because its NUL byte would otherwise end the string after
// "a=1".
std::vector<std::string> fuzz_seeds() {
  return {"gfx.fullscreen = 1\r\ngame.music_volume=50\nname = hello world\n",
          "# comment\n\n  spaced.key   =   value with = sign  \nempty =\n=novalue\n",
          std::string("a=1\0b=2\n", 8)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.ini", data, size);
  int index = 0;
  for (const char* key : {"gfx.fullscreen", "music_volume", "name", "a", "", "=", "spaced.key"})
    (void)read_ini_file(path, key, "default", index);
  // Changes the input file itself, so the read after it parses the rewritten lines.
  write_ini_value(path, "name", "written", true);
  (void)read_ini_file(path, "name", "", index);
  return 0;
}
