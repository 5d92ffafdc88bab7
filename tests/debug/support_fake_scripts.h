// Interpreter states made by hand for the debug tools' tests: instances
// whose frames stand on given code words with given stack contents, without
// running anything. Undone (every script state reset) when the object goes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/script_data.h"

class FakeScripts {
 public:
  FakeScripts();
  ~FakeScripts();
  FakeScripts(const FakeScripts&) = delete;
  FakeScripts& operator=(const FakeScripts&) = delete;

  // Instance nowscript + 1 on code, standing on node ptr with argument
  // number k at nesting depth, in state; script id (named name when given).
  // Returns its index.
  int32_t add(std::vector<int32_t> code, int32_t ptr, int32_t k, int32_t depth, int32_t state, int32_t id,
              const std::string& name = "");
  ScriptData& data(int32_t index) { return *data_[size_t(index)]; }
  // Words pushed onto the interpreter's value stack.
  void push(std::initializer_list<int32_t> words);

 private:
  std::vector<std::unique_ptr<ScriptData>> data_;
};
