// Sets (or, given nullptr, removes) an environment variable for one scope and
// puts the old value back afterwards.
//
//   ScopedEnv home("HOME", dir.c_str());
#pragma once
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};
