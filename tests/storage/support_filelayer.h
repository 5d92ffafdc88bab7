// Helpers for the tests of the file layer, buffered and virtual files: a
// fresh temporary folder per test, the debug log kept in it, and whole-file
// reads and writes that do not go through the layer under test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace filelayer_test {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p);
void write_bytes(const fs::path& p, const std::string& bytes);
// Number of times `needle` occurs in `text`.
int count_of(const std::string& text, const std::string& needle);

// Makes a temporary folder, sends the debug log there and puts the file
// layer back to its start state; undoes all of it afterwards.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Path of a name inside the test's folder, as text.
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // What the debug log holds so far.
  std::string logged() const;

  fs::path dir;
};

// Makes a folder unwritable, also for the superuser when the file system
// allows it (an immutable folder). False when neither works here.
bool make_unwritable(const fs::path& folder);
void make_writable(const fs::path& folder);

}  // namespace filelayer_test
