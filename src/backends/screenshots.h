// Screenshots: a video page saved as an image file under the next free
// screenshot name, or saved by the back end itself when it offers to.
// show_overlay_message and screenshot_dir are declared in core/needs_backends.h.
#pragma once
#include <cstdint>
#include <string>

// The settings, read on first use and again after a back-end switch (which
// sets screenshot_settings_read to 0).
extern int32_t screenshot_settings_read;   // -1 once read
extern std::string screenshot_ext;         // ".png", ".bmp", ".gif", ".jpg" or ".jpeg"
extern int32_t backend_screenshots_allowed;

// Reads "gfx.screenshot_format", "gfx.gfx_<backend>.backend_screenshot" and
// "gfx.screenshot_dir".
void load_screenshot_settings();

// Saves page (-1: the page last shown) as name + extension (empty name: the
// next free screenshot name) and returns the file name written; "" when the
// back end claimed the shot but left no file of a known extension, and when
// the file could not be written (its name then goes to *unwritten). With
// show_message, "Saved screenshot ..." or "Could not save screenshot ..." is
// shown for 1.5 seconds.
std::string screenshot(const std::string& name = "", int32_t page = -1,
                       bool show_message = true, std::string* unwritten = nullptr);

// Writes a page's Frame as filename, the format following its extension;
// false when nothing could be written.
bool write_page_image(int32_t page, const std::string& filename);
