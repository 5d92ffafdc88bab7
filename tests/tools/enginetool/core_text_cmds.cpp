// Subcommands of the string, number and hashing utilities.
#include <cstdio>
#include <fstream>
#include <vector>

#include "core/sha1.h"
#include "support/sha_digests.h"
#include "tools/enginetool/enginetool.h"

namespace {

// sha1 FILE: the SHA-1 of the file's bytes as 40 lower-case hex digits.
int cmd_sha1(const EngineArgs& args) {
  const std::string& path = args[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine_fail("sha1: cannot open " + path);
  SHA1_CTX ctx;
  SHA1_Init(&ctx);
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), std::streamsize(block.size()));
    SHA1_Update(&ctx, block.data(), size_t(in.gcount()));
  }
  // eof alone is the normal end; anything else (a folder, an I/O error) is not.
  if (in.bad() || !in.eof()) return engine_fail("sha1: cannot read " + path);
  uint8_t digest[20];
  SHA1_Final(digest, &ctx);
  std::printf("%s\n", sha1_hex(digest).c_str());
  return 0;
}

const EngineCommand sha1_command("sha1", "FILE", 1, cmd_sha1);

}  // namespace
