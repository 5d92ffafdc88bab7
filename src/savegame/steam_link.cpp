// The Steam client link. The entry points are declared here as this player
// calls them; nothing of the Steam headers is used.
#include "savegame/steam_link.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_savegame.h"
#include "core/os.h"
#include "savegame/steam_link_state.h"
#include "script/needs_savegame.h"
#include "storage/folders.h"

namespace {

using HSteamPipe = int32_t;

// A message of the manual callback dispatch.
struct CallbackMsg {
  int32_t user;
  int32_t callback_id;
  uint8_t* param;
  int32_t param_size;
};
// The parameter of callback 703: an asynchronous call completed.
struct CallCompleted {
  uint64_t call;
  int32_t callback_id;
  uint32_t param_size;
};

constexpr int kCallCompleted = 703;
constexpr uint32_t kMaxCallResult = 1u << 20;
constexpr int kMaxMessagesPerFrame = 1000;

struct Api {
  bool (*Init)();
  void (*Shutdown)();
  HSteamPipe (*GetHSteamPipe)();
  void (*ManualDispatch_Init)();
  void (*ManualDispatch_RunFrame)(HSteamPipe);
  bool (*ManualDispatch_GetNextCallback)(HSteamPipe, CallbackMsg*);
  void (*ManualDispatch_FreeLastCallback)(HSteamPipe);
  bool (*ManualDispatch_GetAPICallResult)(HSteamPipe, uint64_t, void*, int32_t, int32_t, bool*);
  void* (*SteamUserStats)();
  bool (*RequestCurrentStats)(void*);
  bool (*SetAchievement)(void*, const char*);
  bool (*ClearAchievement)(void*, const char*);
  bool (*StoreStats)(void*);
  bool (*IndicateAchievementProgress)(void*, const char*, uint32_t, uint32_t);
  void* (*SteamFriends)();
  bool (*SetRichPresence)(void*, const char*, const char*);
};

struct EntryPoint {
  const char* name;
  void** slot;
};

void* library = nullptr;
bool initialised = false;   // SteamAPI_Init succeeded: Shutdown is owed
Api api{};
void* user_stats = nullptr;
void* friends = nullptr;

template <typename F>
void** slot_of(F& f) { return reinterpret_cast<void**>(&f); }

std::vector<EntryPoint> entry_points() {
  return {
      {"SteamAPI_Init", slot_of(api.Init)},
      {"SteamAPI_Shutdown", slot_of(api.Shutdown)},
      {"SteamAPI_GetHSteamPipe", slot_of(api.GetHSteamPipe)},
      {"SteamAPI_ManualDispatch_Init", slot_of(api.ManualDispatch_Init)},
      {"SteamAPI_ManualDispatch_RunFrame", slot_of(api.ManualDispatch_RunFrame)},
      {"SteamAPI_ManualDispatch_GetNextCallback", slot_of(api.ManualDispatch_GetNextCallback)},
      {"SteamAPI_ManualDispatch_FreeLastCallback", slot_of(api.ManualDispatch_FreeLastCallback)},
      {"SteamAPI_ManualDispatch_GetAPICallResult", slot_of(api.ManualDispatch_GetAPICallResult)},
      {"SteamAPI_SteamUserStats_v012", slot_of(api.SteamUserStats)},
      {"SteamAPI_ISteamUserStats_RequestCurrentStats", slot_of(api.RequestCurrentStats)},
      {"SteamAPI_ISteamUserStats_SetAchievement", slot_of(api.SetAchievement)},
      {"SteamAPI_ISteamUserStats_ClearAchievement", slot_of(api.ClearAchievement)},
      {"SteamAPI_ISteamUserStats_StoreStats", slot_of(api.StoreStats)},
      {"SteamAPI_ISteamUserStats_IndicateAchievementProgress", slot_of(api.IndicateAchievementProgress)},
      {"SteamAPI_SteamFriends_v017", slot_of(api.SteamFriends)},
      {"SteamAPI_ISteamFriends_SetRichPresence", slot_of(api.SetRichPresence)},
  };
}

void release_library() {
  if (initialised && api.Shutdown) api.Shutdown();
  initialised = false;
  dylib_free(library);
  library = nullptr;
  api = Api{};
  user_stats = friends = nullptr;
}

bool fail(const std::string& line) {
  debug(line);
  release_library();
  return false;
}

}  // namespace

namespace steam_link_state {

bool start(const std::string& path) {
  if (library) return true;
  // Only a file that is there is loaded, by its absolute path: the loader's
  // search path never picks a library for us.
  if (path.empty() || path[0] != '/' || !isfile(path) || !(library = dylib_load(path))) {
    debugline("Running without Steam, unable to load " + (path.empty() ? std::string("the Steam library") : path));
    return false;
  }
  for (const EntryPoint& e : entry_points()) {
    *e.slot = dylib_symbol(library, e.name);
    if (!*e.slot) return fail(std::string("steam: Unable to find ") + e.name);
  }
  if (!api.Init()) return fail("steam: Unable to initialize Steamworks, Steam not running or missing steam_appid.txt?");
  initialised = true;
  api.ManualDispatch_Init();
  user_stats = api.SteamUserStats();
  if (!user_stats) return fail("steam: Unable to obtain user stats object");
  if (!api.RequestCurrentStats(user_stats)) debug("steam: Unable to request current stats");
  friends = api.SteamFriends();
  if (!friends) return fail("steam: Unable to obtain friends object");
  debugline("Steam initialized");
  return true;
}

}  // namespace steam_link_state

using steam_link_state::start;

bool steam_init() {
  std::string folder = app_dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return start(folder + "libsteam_api.so");
}

void steam_shutdown() {
  if (library) release_library();
}

bool steam_available() { return library != nullptr; }

void steam_reward_achievement(const std::string& steam_id) {
  if (!library) return;
  if (!api.SetAchievement(user_stats, steam_id.c_str())) {
    debug("steam: Unable to reward achievement: " + steam_id);
    return;
  }
  if (!api.StoreStats(user_stats)) debug("steam: Unable to persist stats");
}

void steam_clear_achievement(const std::string& steam_id) {
  if (!library) return;
  if (!api.ClearAchievement(user_stats, steam_id.c_str()))
    debug("steam: Unable to clear an achievement: " + steam_id);
}

void steam_indicate_progress(const std::string& steam_id, int64_t value, int64_t max_value) {
  if (!library) return;
  if (!api.IndicateAchievementProgress(user_stats, steam_id.c_str(), uint32_t(value), uint32_t(max_value)))
    debug("steam: Unable to indicate achievement progress: " + steam_id);
}

void steam_set_rich_presence(const std::string& key, const std::string& value) {
  if (!library) return;
  if (!api.SetRichPresence(friends, "steam_display", ("#" + key).c_str()))
    debug("steam: Unabled to set steam_display rich presence");
  if (!api.SetRichPresence(friends, "subvalue", value.c_str()))
    debug("steam: Unabled to set subvalue rich presence");
}

void steam_run_callbacks() {
  if (!library) return;
  const HSteamPipe pipe = api.GetHSteamPipe();
  api.ManualDispatch_RunFrame(pipe);
  CallbackMsg msg{};
  // A bounded number a frame: a client that never runs dry cannot hold the
  // game here.
  for (int n = 0; n < kMaxMessagesPerFrame && api.ManualDispatch_GetNextCallback(pipe, &msg); ++n) {
    if (msg.callback_id == kCallCompleted && msg.param && msg.param_size >= int32_t(sizeof(CallCompleted))) {
      CallCompleted done;
      std::memcpy(&done, msg.param, sizeof done);
      if (done.param_size > kMaxCallResult) {
        debug("steam: call result of " + std::to_string(done.param_size) + " bytes skipped");
      } else {
        std::vector<uint8_t> buffer(done.param_size ? done.param_size : 1);
        bool failed = false;
        api.ManualDispatch_GetAPICallResult(pipe, done.call, buffer.data(), int32_t(done.param_size),
                                            done.callback_id, &failed);
      }
    }
    api.ManualDispatch_FreeLastCallback(pipe);
  }
}
