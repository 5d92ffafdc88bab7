// What every fuzz harness under tests/fuzz/ provides and may use.
//
// A harness is one file, fuzz_<reader>.cpp, holding
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
//   std::vector<std::string> fuzz_seeds();
//
// The first feeds one input to the reader and returns 0; the second makes
// the seed inputs with the fixture writers of tests/fixtures. The same file
// builds two ways: with clang's libFuzzer (`make fuzz`), and with the plain
// driver of fuzz_driver.cpp, which the test build runs over the seeds and a
// fixed number of deterministic mutations of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
std::vector<std::string> fuzz_seeds();

namespace fuzz {

// Once per process: the debug log goes into a scratch folder, error screens
// never wait for a key, SDL uses its dummy drivers. Every helper below calls
// it, so a harness need not.
void setup();

// This process's scratch folder (no trailing "/"), removed at exit.
const std::string& scratch_dir();

// Writes the bytes to scratch_dir()/name, replacing the file, and returns
// its path.
std::string scratch_file(const std::string& name, const uint8_t* data, size_t size);
std::string scratch_file(const std::string& name, const std::string& bytes);

// An empty folder scratch_dir()/name, emptied when it exists; its path.
std::string fresh_folder(const std::string& name);

// Readers of several files take one input holding them all: the parts are
// separated by kPartMark. parts() splits an input into at most n parts
// (missing ones are empty); join() makes such an input for the seeds.
inline constexpr char kPartMark[] = "#PART#";
std::vector<std::string> parts(const uint8_t* data, size_t size, size_t n);
std::string join(const std::vector<std::string>& parts);

// The game "plays" from the scratch folder: workingdir, tmpdir and the lump
// prefix ("<scratch>/game") point there.
void game_in_scratch();

// The debug log can grow without end over many inputs; this empties it.
void trim_log();

}  // namespace fuzz
