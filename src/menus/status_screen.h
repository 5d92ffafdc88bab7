// The hero status screen, built from the status-screen slice collection.
#pragma once
#include <cstdint>

struct Slice;

struct StatusScreenState {
  Slice* root = nullptr;
  int32_t slot = 0;          // the hero shown
  int32_t opened_for = 0;
  bool refresh = false;
};

void status_screen(int32_t slot);
void status_screen_refresh(StatusScreenState& state);
