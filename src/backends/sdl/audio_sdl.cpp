// The music back end "sdl": opening and closing the audio device that music
// and sound effects share, and the description of the back end for the log.
#include <cmath>
#include <string>
#include <vector>

#include "backends/audio.h"
#include "backends/music_files.h"
#include "backends/sdl/audio_sdl_internal.h"
#include "backends/sfx.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "storage/folders.h"

// Opens the audio device through SDL and SDL_mixer, finds out what the loaded mixer can play, and
// shuts it all down again. music_init runs the steps in order: device, sound effects, then the
// description, which also fills music_state with the supported formats and optional function
// pointers. Control hangs on music_state.audio_status: 0 is closed, 1 open and -1 failed.
// music_close acts only on 1 and returns it to 0, so the device can be opened again.
std::string musicbackend = "sdl";
std::string musicbackendinfo;
MusicBackendState music_state;

namespace {

// The mixer library as the process has it loaded (linked at build time).
const char kMixerLibrary[] = "libSDL_mixer-1.2.so.0";
// Decoders to load at start: FLAC, MOD, MP3, OGG and the MIDI synthesisers
// (the bit meanings belong to the mixer release).
constexpr int kMixInitFlags = 47;

std::string version_text(const SDL_version* v) {
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
}

// Stops the audio subsystem, and SDL itself when nothing else of it runs.
void quit_audio_subsystem() {
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL_WasInit(0) gives the mask of all running subsystems, so SDL stays up while, for example,
  // its video part is in use.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

using CountFn = int(SDLCALL*)();
using NameFn = const char*(SDLCALL*)(int);
// Looked up at run time; a pointer stays null when the library or symbol is not found, so each
// count and name pair is tested before use.
struct DecoderQueries {
  CountFn num_music = nullptr, num_chunk = nullptr;
  NameFn music_name = nullptr, chunk_name = nullptr;
};

// Joins the names with commas, as in "OGG,MP3", and appends them to names unless that is null. A
// decoder without a name counts as an empty string.
std::string decoder_list(CountFn count, NameFn name, std::vector<std::string>* names) {
  std::string text;
  int n = count();
  for (int i = 0; i < n; ++i) {
    const char* decoder = name(i);
    std::string s = decoder ? decoder : "";
    if (names) names->push_back(s);
    text += (i ? "," : "") + s;
  }
  return text;
}

// Maps a mixer decoder name to FORMAT_ bits. An unknown name gives 0, which adds nothing when the
// caller ORs the results together.
int32_t formats_of_decoder(const std::string& name) {
  if (name == "MP3") return FORMAT_MP3;
  if (name == "OGG") return FORMAT_OGG;
  if (name == "FLAC") return FORMAT_FLAC;
  if (name == "OPUS") return FORMAT_OPUS;
  if (name == "WAVE") return FORMAT_WAV;
  if (name == "MOD" || name == "MIKMOD" || name == "XMP" || name == "MODPLUG") return FORMAT_MODULES;
  if (name == "MIDI" || name == "TIMIDITY" || name == "FLUIDSYNTH" || name == "NATIVEMIDI")
    return FORMAT_BAM | FORMAT_MIDI;
  return 0;
}

}  // namespace

// Scales 0..1 to the mixer's 0..128, so 0.5 becomes 64. Nothing is clamped here.
int32_t mixer_volume(double volume) { return int32_t(std::lround(volume * 128)); }

void set_mixer_music_volume(int32_t volume) {
  music_state.last_mixer_volume = volume;
  Mix_VolumeMusic(volume);
}

void music_init() {
  debugline("Initialising music_" + musicbackend + "...");
  music_ensure_audio();
  sound_init();
  musicbackendinfo = music_describe_backend();
  debugline(musicbackendinfo);
}

void music_ensure_audio() {
  // A failed opening leaves -1, so it is not tried again on every call.
  if (music_state.audio_status == 0) music_open_audio();
}

void music_open_audio() {
  std::string failure;
  // When another part of the program already runs SDL, only the audio subsystem is added;
  // otherwise SDL itself is started.
  if (SDL_WasInit(0) != 0) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      failure = "Can't start SDL audio subsys: ";
  } else if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    debug(std::string("Can't start SDL (audio): ") + SDL_GetError());
    music_state.audio_status = -1;
    return;
  }
  if (failure.empty()) {
    // At 22050 Hz, a buffer of 1024 stereo samples lasts about 46 ms, which adds to the delay
    // before a sound is heard.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) == 0) {
      music_state.audio_status = 1;
      music_state.volume = 0.5;
      Mix_Init(kMixInitFlags);
      // Mix_Init may leave an error behind for a decoder it could not load. That does not count as
      // a failure here, and clearing it keeps it out of later messages.
      SDL_ClearError();
      return;
    }
    failure = "Can't open audio : ";
  }
  // The error text is read before the subsystem is shut down, while it still belongs to this
  // failure.
  debug(failure + SDL_GetError());
  music_state.audio_status = -1;
  quit_audio_subsystem();
}

// Builds the log text and, on the way, sets the position and duration pointers, mixer_version,
// supported_formats and modplug. The last two change only while the device is open, so this runs
// after music_ensure_audio.
std::string music_describe_backend() {
  DecoderQueries q;
  void* lib = dylib_noload(kMixerLibrary);
  if (!lib) {
    debug(std::string("dylib_noload(") + kMixerLibrary + ") failed. Continuing");
    music_state.get_position = nullptr;
    music_state.get_duration = nullptr;
  } else {
    q.num_music = reinterpret_cast<CountFn>(dylib_symbol(lib, "Mix_GetNumMusicDecoders"));
    q.num_chunk = reinterpret_cast<CountFn>(dylib_symbol(lib, "Mix_GetNumChunkDecoders"));
    q.music_name = reinterpret_cast<NameFn>(dylib_symbol(lib, "Mix_GetMusicDecoder"));
    q.chunk_name = reinterpret_cast<NameFn>(dylib_symbol(lib, "Mix_GetChunkDecoder"));
    using PositionFn = double (*)(Mix_Music*);
    music_state.get_position =
        reinterpret_cast<PositionFn>(dylib_symbol(lib, "Mix_GetMusicPosition"));
    music_state.get_duration = reinterpret_cast<PositionFn>(dylib_symbol(lib, "Mix_MusicDuration"));
    if (!music_state.get_position) debugline("Lacking Mix_GetMusicPosition");
    if (!music_state.get_duration) debugline("Lacking Mix_MusicDuration");
  }

  std::string text;
  if (gfxbackend != "sdl" && gfxbackend != "sdl2")
    text = "SDL " + version_text(SDL_Linked_Version()) + ", ";
  const SDL_version* mixer = Mix_Linked_Version();
  text += "SDL_Mixer " + version_text(mixer);
  // Version 1.2.12, for example, becomes 1000 + 200 + 12 = 1212.
  music_state.mixer_version = mixer->major * 1000 + mixer->minor * 100 + mixer->patch;

  if (music_state.audio_status == 1) {
    // Asks for the format the device really got, which can differ from the one requested.
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    text += " (" + std::to_string(frequency) + "Hz";
    music_state.modplug = false;
    if (q.num_music && q.music_name) {
      std::vector<std::string> names;
      text += ", Music decoders:" + decoder_list(q.num_music, q.music_name, &names);
      for (const std::string& name : names) {
        music_state.supported_formats |= formats_of_decoder(name);
        if (name == "MODPLUG") music_state.modplug = true;
      }
    } else {
      // Without the decoder queries: what every mixer of that age plays.
      music_state.supported_formats = 495;
    }
    if (q.num_chunk && q.chunk_name)
      text += " Sample decoders:" + decoder_list(q.num_chunk, q.chunk_name, nullptr);
    text += ")";
  }
  dylib_free(lib);
  return text;
}

void music_close() {
  if (music_state.audio_status != 1) return;
  // The volume is put back while the mixer is still open; a stored volume below 1 is replaced by
  // 64, half of full.
  set_mixer_music_volume(music_state.prior_volume < 1 ? 64 : music_state.prior_volume);
  music_stop_and_free();
  Mix_CloseAudio();
  quit_audio_subsystem();
  music_state.audio_status = 0;
  sound_forget_channel_callback();
  // Temporary files go last, once the music that may have been playing from them is stopped and
  // freed.
  for (const std::string& file : music_state.temp_files) safe_unlink(file);
  music_state.temp_files.clear();
}
