// The window library's screen: SDL video started on first use, one window or
// full-screen mode, the framebuffer (SDL's screen itself when its layout is
// what the library promises, else a surface of that layout copied to the
// screen on unlock), the palette, title, modes and pointer.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "backends/fbwin/fbwin.h"
#include "backends/fbwin/fbwin_internal.h"
#include "backends/fbwin/fbwin_state.h"

// Last: on X11 it brings Xlib and its macros.
#include <SDL_syswm.h>

namespace fbwin_screen_state {

// The colours as the caller last set them. They outlive the window, so fbwin_flush_palette can
// load them into each new screen.
std::array<SDL_Color, 256> palette{};
// When set, even to an empty list, fbwin_fullscreen_modes reports these modes and neither starts
// SDL nor asks it.
std::optional<std::vector<XYPair>> test_modes;
bool fullscreen_open = false;
std::string title;
bool cursor_shown = true;
bool confined = false;
XYPair last_warp{0, 0};

}  // namespace fbwin_screen_state

using namespace fbwin_screen_state;

namespace {

// True only when this module started the subsystem, so that fbwin_close leaves alone what the
// program had running already.
bool started_video = false;
bool started_joystick = false;
// SDL owns this surface, so the pointer is dropped without being freed; the shadow is ours and
// must be freed.
SDL_Surface* screen = nullptr;      // what SDL_SetVideoMode returned
SDL_Surface* shadow = nullptr;      // the framebuffer when the screen's layout differs
// Also set while a shadow is in use, although SDL itself is not locked then.
bool locked = false;
bool palette_dirty = false;
XYPair desktop{0, 0};

// The framebuffer written by the caller.
SDL_Surface* target() { return shadow ? shadow : screen; }

// An 8-bit display that shares its colour map: SDL's screen then holds the
// display's own pixel values, which only a blit through the palette gives.
bool shared_colour_map(const SDL_Surface* s) {
  // Without SDL_HWPALETTE the screen has no exclusive palette. The dummy driver has no display to
  // share one with, so it is exempt.
  const SDL_VideoInfo* vi = SDL_GetVideoInfo();
  char driver[64] = {};
  SDL_VideoDriverName(driver, sizeof driver);
  return !(s->flags & SDL_HWPALETTE) && vi && vi->vfmt && vi->vfmt->BitsPerPixel == 8 &&
         std::string(driver) != "dummy";
}

// 8-bit with a palette of its own, or 32-bit with red, green, blue in the
// bytes RGBcolor has them.
bool has_promised_layout(const SDL_Surface* s, int32_t depth) {
  // A 32-bit pixel must read 0x00RRGGBB. A screen with red in the low byte fails the mask test and
  // gets a shadow surface.
  const SDL_PixelFormat* f = s->format;
  if (f->BitsPerPixel != depth) return false;
  if (depth == 8) return f->palette != nullptr && !shared_colour_map(s);
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

// Clearing the pointer makes target() fall back to the screen and makes a second call harmless.
void free_shadow() {
  if (shadow) SDL_FreeSurface(shadow);
  shadow = nullptr;
}

}  // namespace

// Can be called at any time, as subsystems already running are skipped. Only video is required: a
// joystick failure is ignored and tried again on the next call.
bool fbwin_start_sdl() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started_video = true;
    // Before any mode SDL describes the desktop.
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) desktop = XYPair{info->current_w, info->current_h};
    // SDL 1.2 fills in the character of a key event only when this is on.
    SDL_EnableUNICODE(1);
    // Repeat starts after 400 ms, then comes every 50 ms.
    SDL_EnableKeyRepeat(400, 50);
  }
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
    started_joystick = true;
  return true;
}

SDL_Surface* fbwin_sdl_screen() { return screen; }

// With a window open this describes the framebuffer the caller writes to, shadow included, so
// pitch matches fbwin_framebuffer. Without one it gives the desktop's size and depth and leaves
// pitch at its default.
bool fbwin_screen_info(FbwinScreenInfo& info) {
  info = FbwinScreenInfo{};
  if (!fbwin_start_sdl()) return false;
  char driver[64] = {};
  if (SDL_VideoDriverName(driver, sizeof driver)) info.driver = driver;
  if (screen) {
    const SDL_Surface* fb = target();
    info.width = fb->w;
    info.height = fb->h;
    info.depth = fb->format->BitsPerPixel;
    info.bytes_per_pixel = fb->format->BytesPerPixel;
    info.pitch = fb->pitch;
    return true;
  }
  const SDL_VideoInfo* vi = SDL_GetVideoInfo();
  info.width = desktop.x;
  info.height = desktop.y;
  if (vi && vi->vfmt) {
    info.depth = vi->vfmt->BitsPerPixel;
    info.bytes_per_pixel = vi->vfmt->BytesPerPixel;
  }
  return true;
}

// Arguments are checked before anything is touched, so a bad size, depth or page count leaves the
// current window as it was. error may be null.
bool fbwin_set_resolution(int32_t width, int32_t height, int32_t depth, int32_t pages,
                          int32_t flags, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return fail("bad screen size " + std::to_string(width) + "*" + std::to_string(height));
  if (depth != 8 && depth != 32) return fail("bad depth " + std::to_string(depth));
  if (pages != 1) return fail("only one page");
  if (!fbwin_start_sdl()) return fail(std::string("Can't start SDL video: ") + SDL_GetError());
  // Must come before the shadow is freed and the mode changes, because fbwin_unlock still copies
  // the old shadow to the old screen.
  if (locked) fbwin_unlock();
  free_shadow();
  const uint32_t sdl_flags = SDL_SWSURFACE | ((flags & kFbwinFullscreen) ? SDL_FULLSCREEN : 0);
  screen = SDL_SetVideoMode(width, height, depth, sdl_flags);
  if (!screen) {
    fullscreen_open = false;
    return fail(std::string("SDL_SetVideoMode failed: ") + SDL_GetError());
  }
  // Read from the surface, since SDL may not grant what the flags asked for.
  fullscreen_open = (screen->flags & SDL_FULLSCREEN) != 0;
  if (!has_promised_layout(screen, depth)) {
    shadow = depth == 8 ? SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0)
                        : SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!shadow) {
      screen = nullptr;
      return fail(std::string("no framebuffer: ") + SDL_GetError());
    }
  }
  // The title and cursor state may have been set before there was a window, so they are applied
  // now.
  SDL_WM_SetCaption(title.c_str(), title.c_str());
  SDL_ShowCursor(cursor_shown ? 1 : 0);
  // New surfaces don't have our colours yet. Without this the flush would return early when no
  // entry had changed.
  palette_dirty = true;
  fbwin_flush_palette();
  return true;
}

// Title, palette and cursor state are kept for the next window. Joysticks are closed before their
// subsystem stops.
void fbwin_close() {
  if (locked) fbwin_unlock();
  free_shadow();
  screen = nullptr;
  fullscreen_open = false;
  confined = false;
  fbwin_reset_input();
  fbwin_close_joysticks();
  // SDL 1.2 cannot close just the window: what the library started stops,
  // and the next call starts it again.
  if (started_joystick && SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (started_video && SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  started_joystick = started_video = false;
  // A zero mask means no subsystem is left in use by anyone, so SDL can shut down completely.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool fbwin_screen_open() { return screen != nullptr; }

// fbwin_set_resolution accepts a single page, so there is nothing to select or copy.
void fbwin_set_pages(int32_t, int32_t) {}
void fbwin_copy_page(int32_t, int32_t) {}

// Returns width * 65536 + height per mode, ascending, without duplicates and ended by 0. For
// example 640*480 becomes 41943520.
std::vector<int32_t> fbwin_fullscreen_modes(int32_t depth) {
  std::vector<XYPair> found;
  if (test_modes) {
    found = *test_modes;
  } else if (fbwin_start_sdl()) {
    SDL_PixelFormat format{};
    format.BitsPerPixel = static_cast<uint8_t>(depth);
    format.BytesPerPixel = static_cast<uint8_t>((depth + 7) / 8);
    SDL_Rect** rects = SDL_ListModes(&format, SDL_FULLSCREEN);
    // SDL converts other depths itself, so the desktop's modes serve too.
    if (!rects) rects = SDL_ListModes(nullptr, SDL_FULLSCREEN);
    // SDL answers -1 when any size will do. That is no list to walk, so the result is then just
    // the final 0.
    if (rects && rects != reinterpret_cast<SDL_Rect**>(-1))
      for (int i = 0; rects[i]; ++i) found.push_back(XYPair{rects[i]->w, rects[i]->h});
  }
  std::vector<int32_t> codes;
  // The limits keep a code within int32_t: 32767*65535 gives 2147483647, the largest value. A
  // positive width also keeps codes apart from the ending 0.
  for (const XYPair& m : found)
    if (m.x > 0 && m.y > 0 && m.x < 32768 && m.y < 65536) codes.push_back(m.x * 65536 + m.y);
  // std::unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  codes.push_back(0);
  return codes;
}

// Locks don't nest: a second call succeeds without locking again, and one fbwin_unlock ends both.
bool fbwin_lock() {
  if (!screen) return false;
  if (locked) return true;
  if (!shadow && SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
  locked = true;
  return true;
}

uint8_t* fbwin_framebuffer() {
  SDL_Surface* fb = target();
  return fb ? static_cast<uint8_t*>(fb->pixels) : nullptr;
}

// Also presents when nothing was locked. SDL's lock is released before the blit and flip, and the
// palette is loaded before the blit because an 8-bit blit matches colours through both palettes.
void fbwin_unlock() {
  if (!screen) return;
  if (locked && !shadow && SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  locked = false;
  fbwin_flush_palette();
  if (shadow) SDL_BlitSurface(shadow, nullptr, screen, nullptr);
  SDL_Flip(screen);
}

void fbwin_flush_palette() {
  if (!palette_dirty || !screen) return;
  palette_dirty = false;
  if (shadow && shadow->format->palette) SDL_SetColors(shadow, palette.data(), 0, 256);
  if (screen->format->palette) SDL_SetColors(screen, palette.data(), 0, 256);
}

// An index outside 0..255 is ignored and channels are clamped, so 300 becomes 255. The change
// reaches the surfaces at the next flush.
void fbwin_set_palette_entry(int32_t index, int32_t red, int32_t green, int32_t blue) {
  if (index < 0 || index > 255) return;
  auto clamp = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  SDL_Color c{clamp(red), clamp(green), clamp(blue), 0};
  SDL_Color& old = palette[static_cast<size_t>(index)];
  if (old.r == c.r && old.g == c.g && old.b == c.b) return;
  old = c;
  palette_dirty = true;
}

void fbwin_set_title(const std::string& text) {
  title = text;
  if (screen) SDL_WM_SetCaption(title.c_str(), title.c_str());
}

void* fbwin_window_handle() {
  if (!screen) return nullptr;
  SDL_SysWMinfo info;
  // SDL_GetWMInfo checks this version, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
#else
  return nullptr;
#endif
}

XYPair fbwin_desktop_size() {
  fbwin_start_sdl();
  return desktop;
}

// kFbwinKeep leaves a setting as it is. The pointer moves only when both x and y are given.
void fbwin_set_mouse(int32_t x, int32_t y, int32_t visible, int32_t confine) {
  if (visible != kFbwinKeep) {
    cursor_shown = visible != 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(cursor_shown ? 1 : 0);
  }
  if (confine != kFbwinKeep) {
    confined = confine != 0;
    if (screen) SDL_WM_GrabInput(confined ? SDL_GRAB_ON : SDL_GRAB_OFF);
  }
  if (x != kFbwinKeep && y != kFbwinKeep) {
    // Keeps the unclamped request. SDL takes 16-bit coordinates, so without the clamp below -1
    // would wrap to 65535.
    last_warp = XYPair{x, y};
    if (screen)
      SDL_WarpMouse(static_cast<uint16_t>(std::clamp(x, 0, 65535)),
                    static_cast<uint16_t>(std::clamp(y, 0, 65535)));
  }
}

