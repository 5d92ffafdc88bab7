// BAM songs, converted to MIDI.
#include "fuzz/fuzz_harness.h"

#include "backends/music_files.h"
#include "fixtures/audio_files.h"

// Writes the input out as a BAM file and has bam2mid convert it into a MIDI file in the same
// scratch folder.
std::vector<std::string> fuzz_seeds() {
  using fixtures::BamSong;
  std::array<uint8_t, 11> instrument{};
  // Steps of 23 make the eleven bytes all different, from 0 up to 230, without overflowing a byte.
  for (size_t i = 0; i < instrument.size(); ++i) instrument[i] = uint8_t(i * 23);
  return {BamSong().instrument(0, instrument).note_on(0, 60).delay(10).note_off(0).bytes(),
          BamSong().label(1).note_on(1, 40).delay(3).jump(1, 2).loop_return().bytes(),
          BamSong().label(0).delay(1).jump(0, 0).unpadded_bytes()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.bam", data, size);
  bam2mid(path, fuzz::scratch_dir() + "/out.mid");
  return 0;
}
