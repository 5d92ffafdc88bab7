// A screen and keyboard for the battle's modal tools in tests: the headless
// back end, a 320 x 200 8-bit page, the default font, palette and UI
// colours, and the player's default key bindings. Keys are queued with
// headless_queue_press (support/headless_backend.h).
#pragma once

namespace battle_test {

class HeadlessScreen {
 public:
  HeadlessScreen();
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;
};

}  // namespace battle_test
