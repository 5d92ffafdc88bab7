// libFuzzer harness of the compiled-script reader: the bytes are one
// script file, read, loaded and, when they pass, run for a few ticks.
//   clang++ -fsanitize=fuzzer,address,undefined ... fuzz_compiled_script.cpp
// The unit test tests/script/test_script_fuzz.cpp feeds it mutated scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_compiled_script.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_stack.h"

void fuzz_one_compiled_script(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ScriptData* s = read_script_data_bytes(bytes, 1);
  if (!s) return;
  const bool loaded = load_script_code_bytes(*s, bytes);
  delete s;
  if (!loaded) return;
  // Run it as script 1 from the script folder the caller prepared.
  trigger_script(1, 3, false, "fuzz", "", mainFibreGroup, 0);
  for (int32_t a = 0; a < 3; ++a) trigger_script_arg(a, a * 7 - 3, "arg");
  for (int tick = 0; tick < 20 && !(mainFibreGroup.empty() && nowscript < 0); ++tick) {
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
  }
  reset_script_state();
}

#ifdef QUENDARO_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_one_compiled_script(data, size);
  return 0;
}
#endif
