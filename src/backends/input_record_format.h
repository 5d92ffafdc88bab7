// The input recording file (".qndkeys", little-endian, no padding), shared
// by the recorder and the replayer:
//   12 bytes  magic "QUENDAROkeys" (no terminator)
//   int32     version 4
//   double    the random seed of the run
// then one record per tick in which something happened, up to the end:
//   int32     tick number since the start (ticks without a record count too)
//   uint8     the tick's elapsed milliseconds
//   uint8     N, the keys whose bits changed since the previous record, <= 128
//   N x {uint8 scancode 0..127, uint8 the key's new bits}, ascending scancodes
//   uint8     L, then L bytes of the text typed during the tick
#pragma once
#include <cstdint>
#include <string_view>

inline constexpr std::string_view input_recording_magic = "QUENDAROkeys";
inline constexpr int32_t kInputRecordingVersion = 4;
inline constexpr int64_t kInputRecordingHeaderSize = 24;
// No more keys than the keyboard array holds can change in one tick.
inline constexpr int kMaxRecordedKeyChanges = 128;
// The text length is one byte.
inline constexpr size_t kMaxRecordedTextBytes = 255;
