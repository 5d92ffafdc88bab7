// Shared by the stand-ins of subsystems that are not built yet: each says
// once in the log that it was called, and never marks the log as failed.
#pragma once
#include <atomic>
#include <string>

#include "core/debuglog.h"

inline void standin_not_available(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true)) debugline(std::string(name) + ": not available yet");
}

#define NOT_YET(name)                          \
  do {                                         \
    static std::atomic<bool> said_{false};     \
    standin_not_available(name, said_);        \
  } while (0)
