// The default functions of the back-end function table, shared between the
// table (gfxio_table.cpp) and their definitions (gfxio_defaults.cpp).
#pragma once
#include "gfx/gfxio.h"

namespace gfxio_default {

// Optional slots whose default is a real answer.
void get_screen_size(int32_t* width, int32_t* height);
int32_t supports_variable_resolution();
int32_t get_resize(XYPair* new_size);
int32_t set_resizable(int32_t enable, int32_t min_width, int32_t min_height);
void recenter_window_hint();
float get_safe_zone_margin();
void set_safe_zone_margin(float fraction);
int32_t supports_safe_zone_margin();
int32_t slot_directx_flag();
void get_settings(GfxSettings* settings);
void set_settings(GfxSettings* settings);

// Input: do-nothing stubs, and the generic key and mouse reads built on the
// polling thread's pending state.
void no_events();
void keybits(int32_t keys[128]);
void updatekeys(int32_t keys[128]);
void enable_textinput(int32_t enable);
char* get_clipboard_text();
void set_clipboard_text(const char* text);
void no_virtual_controls();
void remap_android_gamepad(int32_t player, int32_t scancodes[12]);
void remap_touchscreen_button(int32_t button, int32_t scancode);
void mousebits(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clicks);
void getmouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons);

// Surface slots that are not software-Surface constructors.
Surface* surface_reference(Surface* surf);
int surface_fill(int32_t colour, const SurfaceRect* rect, Surface* surf);
int surface_fill_alpha(RGBcolor colour, double opacity, const SurfaceRect* rect, Surface* surf);
void palette_destroy(BackendPalette** holder);

// Polygon slots: forward to the rasteriser.
void quad_color(const ColorVertex quad[4], const SurfaceRect* clip, Surface* target,
                const DrawOptions* opts);
void quad_texture(const TexVertex quad[4], Surface* texture, const RGBcolor* palette,
                  const SurfaceRect* clip, Surface* target, const DrawOptions* opts);
void quad_texture_color(const TexColorVertex quad[4], Surface* texture, const RGBcolor* palette,
                        const SurfaceRect* clip, Surface* target, const DrawOptions* opts);
void triangle_color(const ColorVertex tri[3], const SurfaceRect* clip, Surface* target,
                    const DrawOptions* opts);
void triangle_texture(const TexVertex tri[3], Surface* texture, const RGBcolor* palette,
                      const SurfaceRect* clip, Surface* target, const DrawOptions* opts);
void triangle_texture_color(const TexColorVertex tri[3], Surface* texture,
                            const RGBcolor* palette, const SurfaceRect* clip, Surface* target,
                            const DrawOptions* opts);

}  // namespace gfxio_default
