// Fixed tables of the program: the captions the slice editor and the debug
// screens show for slice settings, the slice types the editor offers, the
// kind names of script handles, and the words of the version texts.
#pragma once
#include <array>
#include <string>

// The caption of value in a table, or "" outside it.
struct CaptionTable {
  int first;                       // the value of the first caption
  const char* const* captions;
  int count;
  std::string at(int value) const {
    const int i = value - first;
    return i >= 0 && i < count ? captions[i] : "";
  }
  // The caption, or the value in digits outside the table: the editors show
  // a value they have no word for as its number.
  std::string at_or_number(int value) const {
    const int i = value - first;
    return i >= 0 && i < count ? captions[i] : std::to_string(value);
  }
};

extern const CaptionTable HorizCaptions;      // alignment, horizontal
extern const CaptionTable VertCaptions;       // alignment, vertical
extern const CaptionTable BorderCaptions;     // rectangle borders below 0 (from -2)
extern const CaptionTable TransCaptions;      // rectangle styles
extern const CaptionTable AutoSortCaptions;
extern const CaptionTable FillModeCaptions;
extern const CaptionTable CoverCaptions;      // cover children
extern const CaptionTable DirectionCaptions;
extern const CaptionTable BlendModeCaptions;
extern const CaptionTable DitherCaptions;
extern const CaptionTable FileKindCaptions;   // in file messages

// The slice types the slice editor offers and accepts, in its order.
extern const std::array<int, 10> editable_slice_types;
// Kind names used in handle messages.
extern const std::array<const char*, 7> handle_kind_names;

// The words of the version texts of this build.
constexpr const char* version_platform = "linux";
#if defined(__x86_64__)
constexpr const char* version_processor = "x86_64";
#else
constexpr const char* version_processor = "unknown-cpu";
#endif
constexpr const char* version_branch_suffix = "-wip";
// The display back ends built in, each followed by a space, in try order.
constexpr const char* version_backends = "sdl fb ";
// The music back end.
constexpr const char* version_music_backend = "sdl";
// The editor-version text: the product name and " Editor version wip".
std::string editor_version_text();
