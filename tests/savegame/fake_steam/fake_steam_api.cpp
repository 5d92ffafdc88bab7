// A stand-in for the Steam client library for the tests: the sixteen entry
// points the player looks up, each recording its call in a log. The test
// names the calls that fail and queues pump messages through the fake_
// functions. Built without the rich-presence entry point when
// FAKE_STEAM_PARTIAL is defined.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string failures;   // ",Name,Name,"
std::string calls;
struct Queued {
  int32_t callback_id;
  std::vector<uint8_t> param;
};
std::vector<Queued> queue;
Queued current;
int stats_object = 1, friends_object = 2;

// A player run in its own process cannot call the fake_ functions: it gets
// the failing calls from FAKE_STEAM_FAILS and each call is also appended to
// the file FAKE_STEAM_LOG.
// Read at the first call, when the globals above are sure to be built.
std::string log_file;
bool environment_read = false;

void from_environment() {
  if (environment_read) return;
  environment_read = true;
  if (const char* f = std::getenv("FAKE_STEAM_FAILS")) failures = std::string(",") + f + ",";
  if (const char* l = std::getenv("FAKE_STEAM_LOG")) log_file = l;
}

bool fails(const char* name) {
  from_environment();
  return failures.find("," + std::string(name) + ",") != std::string::npos;
}
void log(const std::string& line) {
  from_environment();
  calls += line + "\n";
  if (!log_file.empty()) std::ofstream(log_file, std::ios::app) << line << "\n";
}

struct CallbackMsg {
  int32_t user;
  int32_t callback_id;
  uint8_t* param;
  int32_t param_size;
};
struct CallCompleted {
  uint64_t call;
  int32_t callback_id;
  uint32_t param_size;
};

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void fake_steam_reset(const char* failing) {
  environment_read = true;   // the test in process says what fails
  failures = std::string(",") + (failing ? failing : "") + ",";
  calls.clear();
  queue.clear();
}
EXPORT const char* fake_steam_calls() { return calls.c_str(); }
// Queues count messages of the callback id; for 703 the completed call's
// parameter size is result_size.
EXPORT void fake_steam_queue(int count, int32_t callback_id, uint32_t result_size) {
  for (int i = 0; i < count; ++i) {
    Queued q{callback_id, {}};
    if (callback_id == 703) {
      CallCompleted done{uint64_t(i + 1), 1101, result_size};
      q.param.resize(sizeof done);
      std::memcpy(q.param.data(), &done, sizeof done);
    }
    queue.push_back(q);
  }
}

EXPORT bool SteamAPI_Init() {
  log("Init");
  return !fails("SteamAPI_Init");
}
EXPORT void SteamAPI_Shutdown() { log("Shutdown"); }
EXPORT int32_t SteamAPI_GetHSteamPipe() { return 7; }
EXPORT void SteamAPI_ManualDispatch_Init() { log("ManualDispatch_Init"); }
EXPORT void SteamAPI_ManualDispatch_RunFrame(int32_t) { log("RunFrame"); }
EXPORT bool SteamAPI_ManualDispatch_GetNextCallback(int32_t, CallbackMsg* msg) {
  if (queue.empty()) return false;
  current = queue.front();
  queue.erase(queue.begin());
  msg->user = 1;
  msg->callback_id = current.callback_id;
  msg->param = current.param.empty() ? nullptr : current.param.data();
  msg->param_size = int32_t(current.param.size());
  return true;
}
EXPORT void SteamAPI_ManualDispatch_FreeLastCallback(int32_t) { log("FreeLastCallback"); }
EXPORT bool SteamAPI_ManualDispatch_GetAPICallResult(int32_t, uint64_t call, void* buffer, int32_t size,
                                                      int32_t, bool* failed) {
  log("GetAPICallResult " + std::to_string(call) + " " + std::to_string(size));
  if (buffer && size > 0) std::memset(buffer, 0xAB, size_t(size));
  if (failed) *failed = false;
  return true;
}
EXPORT void* SteamAPI_SteamUserStats_v012() {
  return fails("SteamAPI_SteamUserStats_v012") ? nullptr : &stats_object;
}
EXPORT bool SteamAPI_ISteamUserStats_RequestCurrentStats(void*) {
  log("RequestCurrentStats");
  return !fails("SteamAPI_ISteamUserStats_RequestCurrentStats");
}
EXPORT bool SteamAPI_ISteamUserStats_SetAchievement(void*, const char* name) {
  log(std::string("SetAchievement ") + name);
  return !fails("SteamAPI_ISteamUserStats_SetAchievement");
}
EXPORT bool SteamAPI_ISteamUserStats_ClearAchievement(void*, const char* name) {
  log(std::string("ClearAchievement ") + name);
  return !fails("SteamAPI_ISteamUserStats_ClearAchievement");
}
EXPORT bool SteamAPI_ISteamUserStats_StoreStats(void*) {
  log("StoreStats");
  return !fails("SteamAPI_ISteamUserStats_StoreStats");
}
EXPORT bool SteamAPI_ISteamUserStats_IndicateAchievementProgress(void*, const char* name, uint32_t value,
                                                                  uint32_t max) {
  log(std::string("IndicateAchievementProgress ") + name + " " + std::to_string(value) + " " + std::to_string(max));
  return !fails("SteamAPI_ISteamUserStats_IndicateAchievementProgress");
}
EXPORT void* SteamAPI_SteamFriends_v017() {
  return fails("SteamAPI_SteamFriends_v017") ? nullptr : &friends_object;
}
#ifndef FAKE_STEAM_PARTIAL
EXPORT bool SteamAPI_ISteamFriends_SetRichPresence(void*, const char* key, const char* value) {
  log(std::string("SetRichPresence ") + key + " " + value);
  return !fails("SteamAPI_ISteamFriends_SetRichPresence");
}
#endif
