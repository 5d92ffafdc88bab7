// Back-end choice: the try order from the setting and the "gfx" option, the
// library loader (interface version first, required and optional exports,
// absolute paths only), initialisation with fallback to the next back end,
// and the fatal ends when nothing works.
#include "backends/backend_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backends/window_settings.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"

namespace {

std::vector<std::string> order() {
  std::vector<std::string> names;
  for (GfxBackendInfo* rec : gfx_backends) names.push_back(rec->name);
  return names;
}

GfxBackendInfo library_record(const char* name, const char* libname) {
  GfxBackendInfo rec;
  std::strncpy(rec.name, name, sizeof rec.name);
  std::strncpy(rec.libname, libname, sizeof rec.libname);
  return rec;
}

class BackendChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    set_message_fallback_waits_for_tests(false);
    reset_backend_choice();
    set_gfxio_defaults();
  }
  void TearDown() override {
    if (current_gfx_backend) gfx_close();
    reset_backend_choice();
    set_gfxio_defaults();
    for (void* lib : held_) dylib_free(lib);
  }
  // Opens the fake library too, so that its variables can be set and stay
  // set while the loader holds the same library.
  int32_t* fake_variable(const std::string& lib, const char* name) {
    void* handle = dylib_load(std::string(FAKE_BACKEND_DIR) + "/" + lib + ".so");
    EXPECT_NE(handle, nullptr);
    held_.push_back(handle);
    return static_cast<int32_t*>(dylib_symbol(handle, name));
  }
  // Puts a library record first, looked for in the fake libraries' folder.
  void put_first(GfxBackendInfo* rec) {
    gfx_backend_library_dir = FAKE_BACKEND_DIR;
    gfx_backends.insert(gfx_backends.begin(), rec);
  }
  std::vector<void*> held_;
  // Records live as long as the fixture: TearDown unloads the current one.
  GfxBackendInfo fake = library_record("fake", "gfx_fake");
  GfxBackendInfo nokeys = library_record("fakenk", "gfx_fakenokeys");
  GfxBackendInfo broken = library_record("fakebr", "gfx_fakebroken");
};

TEST_F(BackendChoice, SettingMovesItsBackendFirst) {
  EXPECT_EQ(order(), (std::vector<std::string>{"directx", "sdl", "fb"}));
  prefer_gfx_backend("fb");
  EXPECT_EQ(order(), (std::vector<std::string>{"fb", "directx", "sdl"}));
  prefer_gfx_backend("sdl");
  EXPECT_EQ(order(), (std::vector<std::string>{"sdl", "fb", "directx"}));
}

TEST_F(BackendChoice, SettingWithAValidButMissingOrAnInvalidName) {
  LogCapture log;
  prefer_gfx_backend("sdl2");
  EXPECT_TRUE(log.contains("prefer_gfx_backend: gfx backend sdl2 isn't available"));
  prefer_gfx_backend("opengl");
  EXPECT_TRUE(log.contains("Invalid graphics backend opengl"));
  EXPECT_EQ(order(), (std::vector<std::string>{"directx", "sdl", "fb"}));
}

TEST_F(BackendChoice, GfxOptionMessagesAndOrder) {
  struct Case {
    const char* value;
    const char* message;   // on stderr; "" none
  };
  const Case cases[] = {
      {"opengl", "\"opengl\" is not a valid graphics backend"},
      {"sdl2", "gfx_sdl2 support is not enabled in this build"},
      {"sdl", ""},
      {"directx", "Can't specify --gfx after a backend is loaded!"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(backend_option_handler("gfx", c.value), 2) << c.value;
    std::string err = testing::internal::GetCapturedStderr();
    if (*c.message)
      EXPECT_NE(err.find(c.message), std::string::npos) << c.value << ": " << err;
    else
      EXPECT_EQ(err, "") << c.value;
  }
  EXPECT_EQ(order(), (std::vector<std::string>{"sdl", "directx", "fb"}));
  EXPECT_EQ(gfxbackend, "sdl");
}

TEST_F(BackendChoice, OtherOptionsLoadABackendFirst) {
  EXPECT_EQ(backend_option_handler("nosuchoption", ""), 0);
  ASSERT_NE(current_gfx_backend, nullptr);
  EXPECT_EQ(gfxbackend, "sdl");   // no directx library beside the program
  EXPECT_EQ(backend_option_handler("w", ""), 1);
  EXPECT_EQ(backend_option_handler("fullscreen", ""), 1);
}

TEST_F(BackendChoice, LibraryOfInterfaceVersionThreeIsRefusedAndTheNextIsInitialised) {
  put_first(&fake);
  int32_t* version = fake_variable("gfx_fake", "fake_version");
  int32_t* init_calls = fake_variable("gfx_fake", "fake_init_calls");
  ASSERT_TRUE(version && init_calls);
  *version = 3;
  LogCapture log;
  gfx_backend_init();
  EXPECT_TRUE(log.contains("gfx_version: gfx_fake.so supports API version 3 rather than current version 2"));
  EXPECT_EQ(*init_calls, 0);   // nothing but the version was called
  EXPECT_EQ(fake.dylib, nullptr);
  EXPECT_EQ(gfxbackend, "sdl");
  EXPECT_TRUE(log.contains("Initialising gfx_sdl..."));
}

TEST_F(BackendChoice, LibraryBackendLoadsAndInitialises) {
  put_first(&fake);
  int32_t* presents = fake_variable("gfx_fake", "fake_present_calls");
  ASSERT_NE(presents, nullptr);
  LogCapture log;
  gfx_backend_init();
  EXPECT_EQ(current_gfx_backend, &fake);
  EXPECT_EQ(gfxbackend, "fake");
  EXPECT_EQ(gfxbackendinfo, "fake display 1.0");
  EXPECT_TRUE(log.contains("gfx_fake fake display 1.0"));
  EXPECT_FALSE(wantpollingthread);
  gfx_present(nullptr, nullptr);
  EXPECT_EQ(*presents, 1);
  EXPECT_EQ(gfx_printchar, nullptr);   // optional and not exported: default stays
}

// A library back end that starts through gfx_Initialize gets the program's
// event callback in its record: what it posts from then on reaches the
// program (1: the user switched the full screen; others are logged).
TEST_F(BackendChoice, EventsALibraryBackEndPostsReachTheProgram) {
  put_first(&fake);
  int32_t* init_result = fake_variable("gfx_fake", "fake_initialize_result");
  int32_t* post = fake_variable("gfx_fake", "fake_post_on_present");
  int32_t* answer = fake_variable("gfx_fake", "fake_post_answer");
  ASSERT_TRUE(init_result && post && answer);
  *init_result = 1;
  gfx_backend_init();
  ASSERT_EQ(current_gfx_backend, &fake);
  EXPECT_EQ(user_toggled_fullscreen, 0);

  *post = 1;
  gfx_present(nullptr, nullptr);
  EXPECT_EQ(user_toggled_fullscreen, -1);
  EXPECT_EQ(*answer, 0);

  LogCapture log;
  *post = 7;
  gfx_present(nullptr, nullptr);
  EXPECT_TRUE(log.contains("post_event: unknown event 7 -1 0"));
  EXPECT_EQ(*answer, INT32_MIN);
  *init_result = 0;
  *post = -1;
  user_toggled_fullscreen = 0;
}

TEST_F(BackendChoice, LibraryWithoutKeybitsWantsThePollingThread) {
  ASSERT_TRUE(gfx_load_library_procs(&nokeys, std::string(FAKE_BACKEND_DIR) + "/gfx_fakenokeys.so"));
  EXPECT_EQ(nokeys.wantpollingthread, -1);
  ASSERT_TRUE(load_gfx_backend(&nokeys));
  EXPECT_TRUE(wantpollingthread);
  unload_current_gfx_backend();
}

TEST_F(BackendChoice, MissingRequiredExportFailsAndLeavesNoSlotInTheLibrary) {
  put_first(&broken);
  LogCapture log;
  EXPECT_FALSE(load_gfx_backend(&broken));
  EXPECT_TRUE(log.contains("gfx_fakebroken.so - Could not load required procedure gfx_setoption"));
  EXPECT_EQ(broken.dylib, nullptr);
  EXPECT_EQ(gfx_getversion, nullptr);
  // The slots bound before the failure point at no back end, not into the
  // closed library.
  EXPECT_EQ(gfx_present(nullptr, nullptr), -1);
}

TEST_F(BackendChoice, OnlyAbsolutePathsAreOpened) {
  LogCapture log;
  EXPECT_FALSE(gfx_load_library_procs(&fake, "gfx_fake.so"));
  EXPECT_TRUE(log.contains("not an absolute path"));
  EXPECT_FALSE(gfx_load_library_procs(&fake, std::string(FAKE_BACKEND_DIR) + "/gfx_none.so"));
  gfx_backend_library_dir = FAKE_BACKEND_DIR;
  EXPECT_EQ(gfx_backend_library_path(&fake), std::string(FAKE_BACKEND_DIR) + "/gfx_fake.so");
}

TEST_F(BackendChoice, SwitchingClosesTheCurrentAndKeepsItAsFallback) {
  put_first(&fake);
  gfx_backend_init();
  ASSERT_EQ(gfxbackend, "fake");
  EXPECT_TRUE(switch_gfx("sdl"));
  EXPECT_EQ(gfxbackend, "sdl");
  EXPECT_EQ(order()[0], "sdl");
  EXPECT_EQ(order()[1], "fake");
  LogCapture log;
  EXPECT_FALSE(switch_gfx_backend("opengl"));
  EXPECT_TRUE(log.contains("SWITCH_GFX_BACKEND: Invalid backend opengl"));
}

using BackendChoiceDeathTest = BackendChoice;

TEST_F(BackendChoiceDeathTest, NoWorkingBackendEndsWithAFailureCode) {
  EXPECT_EXIT(
      {
        gfx_backend_library_dir = FAKE_BACKEND_DIR;
        gfx_backends = {&fake};
        *fake_variable("gfx_fake", "fake_init_result") = 0;
        gfx_backend_init();
      },
      testing::ExitedWithCode(1), "No working graphics backend!");
}

TEST_F(BackendChoiceDeathTest, NoLoadableBackendEndsWithAFailureCode) {
  EXPECT_EXIT(
      {
        gfx_backend_library_dir = FAKE_BACKEND_DIR;
        gfx_backends = {&broken};
        load_any_gfx_backend();
      },
      testing::ExitedWithCode(1), "Could not load any graphic backend!");
}

TEST_F(BackendChoiceDeathTest, GfxOptionNamingABackendThatCannotLoadEndsWithAFailureCode) {
  // No gfx_directx library lies in that folder.
  EXPECT_EXIT(
      {
        gfx_backend_library_dir = FAKE_BACKEND_DIR;
        backend_option_handler("gfx", "directx");
      },
      testing::ExitedWithCode(1), "gfx_directx could not be loaded!");
}

}  // namespace
