// A graphics back end built as a separate library, for the loader's tests.
// It draws nothing; the test steers it through the exported variables
// (reached with dylib_symbol on its own handle of the same library).
// Variants: FAKE_NO_KEYBITS leaves out io_keybits, FAKE_NO_SETOPTION leaves
// out the required gfx_setoption.
#include <cstdint>
#include <cstring>

extern "C" {

int32_t fake_version = 2;        // what gfx_getversion answers
int32_t fake_init_result = 1;    // what gfx_init answers
int32_t fake_init_calls = 0;
int32_t fake_close_calls = 0;
int32_t fake_present_calls = 0;

// gfx_Initialize answers 0 unless told otherwise, so that gfx_init (and its
// information line) is what the loader uses; it keeps the event callback of
// the record it is given, and a present posts the event the test asks for,
// as a back end's event pump would.
int32_t fake_initialize_result = 0;
int32_t fake_post_on_present = -1;   // the event to post, -1 none
int32_t fake_post_answer = 0;        // what post_event answered
using PostEvent = int32_t (*)(int32_t, int32_t, int32_t);
PostEvent fake_post_event = nullptr;

int32_t gfx_getversion() { return fake_version; }

struct FakeInitData {   // the record's layout: GfxInitData in gfx/gfxio.h
  int32_t structsize;
  const char* windowtitle;
  const char* windowicon;
  void (*terminate_signal)();
  void* debug_hook;
  PostEvent post_event;
};
int32_t gfx_Initialize(const FakeInitData* info) {
  fake_post_event = info->structsize >= 6 ? info->post_event : nullptr;
  return fake_initialize_result;
}

int32_t gfx_init(void (*)(), const char*, char* info, int32_t size) {
  ++fake_init_calls;
  const char* text = fake_init_result ? "fake display 1.0" : "fake display refused";
  std::strncpy(info, text, static_cast<size_t>(size));
  return fake_init_result;
}
void gfx_close() { ++fake_close_calls; }
int32_t gfx_present(void*, void*) {
  ++fake_present_calls;
  if (fake_post_on_present >= 0 && fake_post_event) fake_post_answer = fake_post_event(fake_post_on_present, -1, 0);
  return 0;
}
void gfx_setpal(const void*) {}
int32_t gfx_screenshot(const char*) { return 0; }
void gfx_setwindowed(int32_t) {}
void gfx_windowtitle(const char*) {}
void* gfx_getwindowstate() { return nullptr; }
#ifndef FAKE_NO_SETOPTION
int32_t gfx_setoption(const char*, const char*) { return 0; }
#endif
const char* gfx_describe_options() { return "fake options"; }
void io_init() {}
#ifndef FAKE_NO_KEYBITS
void io_keybits(int32_t keys[128]) { std::memset(keys, 0, 128 * sizeof(int32_t)); }
#endif
void io_mousebits(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clicks) {
  *x = *y = *wheel = *buttons = *clicks = 0;
}
void io_setmousevisibility(int32_t) {}
void io_setmouse(int32_t, int32_t) {}
void io_mouserect(int32_t, int32_t, int32_t, int32_t) {}

}  // extern "C"
