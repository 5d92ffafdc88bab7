// The sprite browsers: thing browsers over the records of one sprite type,
// with the sprites drawn on the planks. They only pick; none offers editing.
#pragma once
#include <cstdint>
#include <string>

#include "sliceedit/thing_browser.h"

struct AnimationSet;

class SpriteBrowser : public ThingBrowser {
 public:
  explicit SpriteBrowser(int32_t type);
  int32_t sprite_type = 0;

  std::string thing_kind_name() override;
  int32_t highest_id() override;
  Slice* create_thing_plank(int32_t id) override;
  // The frame a plank shows when it is not animated (a frame id).
  virtual int32_t sprite_frame();
};

// Hero and weapon sprites toggle between frames 0 and 1 on the cursor
// plank, attack sprites cycle through 0..2; every second tick.
class FrameSteppingSpriteBrowser : public SpriteBrowser {
 public:
  FrameSteppingSpriteBrowser(int32_t type, int32_t frames) : SpriteBrowser(type), frame_count(frames) {}
  int32_t frame_count;
  void each_tick_selected_plank(Slice* plank) override;
};

class BoxBorderSpriteBrowser : public SpriteBrowser {
 public:
  BoxBorderSpriteBrowser();
  Slice* create_thing_plank(int32_t id) override;
};

class BackdropSpriteBrowser : public SpriteBrowser {
 public:
  BackdropSpriteBrowser();
  std::string thing_kind_name() override;
  void enter_browser() override;
  void leave_browser() override;
  Slice* create_thing_plank(int32_t id) override;
};

class AnimatedSpriteBrowser : public SpriteBrowser {
 public:
  explicit AnimatedSpriteBrowser(int32_t type);
  ~AnimatedSpriteBrowser() override;
  AnimationSet* selected_anims = nullptr;
  Slice* create_thing_plank(int32_t id) override;
  void each_tick_plank(Slice* plank) override;
  void each_tick_selected_plank(Slice* plank) override;
};

class WalkaboutSpriteBrowser : public AnimatedSpriteBrowser {
 public:
  WalkaboutSpriteBrowser();
  int32_t sprite_frame() override { return 200; }
};

// The "No sprite browser available for sprite type N" text.
std::string no_sprite_browser_text(int32_t sprite_type);
// The browser of a sprite type 0..10, or null.
ThingBrowser* new_sprite_browser(int32_t sprite_type);

struct SpriteOfTypeBrowser {
  // Runs the browser of the type as a picker; start_id when the user backs
  // out or the type has no browser (reported as an internal error).
  int32_t browse(int32_t& start_id, bool or_none, int32_t sprite_type);
};
