// The registry of guarded SDL streams. A music stream can be closed by the
// mixer and by this module; whichever comes second finds the stream gone from
// the registry and only logs it, instead of freeing it again.
#include <vector>

#include "backends/sdl/audio_rwops_state.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "core/debuglog.h"

namespace audio_rwops_state {
// Parallel arrays: each wrapped stream and its own close operation.
std::vector<SDL_RWops*> wrapped_streams;
std::vector<CloseFn> original_closes;
}  // namespace audio_rwops_state

using namespace audio_rwops_state;

namespace {

int find_stream(SDL_RWops* stream) {
  for (size_t i = 0; i < wrapped_streams.size(); ++i)
    if (wrapped_streams[i] == stream) return int(i);
  return -1;
}
}  // namespace

SDL_RWops* safe_SDL_RWops(SDL_RWops* stream) {
  if (!stream) return nullptr;
  wrapped_streams.push_back(stream);
  original_closes.push_back(stream->close);
  stream->close = safe_rwops_close;
  return stream;
}

void safe_RW_close(SDL_RWops* stream) {
  if (stream && find_stream(stream) >= 0) stream->close(stream);
}

int SDLCALL safe_rwops_close(SDL_RWops* stream) {
  int index = find_stream(stream);
  if (index < 0) {
    debug("caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?");
    return 0;
  }
  CloseFn close = original_closes[size_t(index)];
  wrapped_streams.erase(wrapped_streams.begin() + index);
  original_closes.erase(original_closes.begin() + index);
  return close ? close(stream) : 0;
}
