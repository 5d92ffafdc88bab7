// Subcommands of the hash tables and interned strings.
#include <cstdio>

#include "core/hashtable.h"
#include "tools/enginetool/enginetool.h"

namespace {

// hash TEXT: hash_bytes of the text's bytes, as 8 upper-case hex digits.
int cmd_hash(const EngineArgs& args) {
  const std::string& text = args[0];
  std::printf("%08X\n", unsigned(hash_bytes(text.data(), int(text.size()))));
  return 0;
}

const EngineCommand hash_command("hash", "TEXT", 1, cmd_hash);

}  // namespace
