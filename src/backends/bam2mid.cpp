// BAM songs to standard MIDI files (format 0, one track, 37 ticks per
// quarter note at 500000 microseconds per quarter).
//
// A BAM file is "CBMF" and a stream of one-byte commands, some with
// operands; the high nibble selects the command, the low one a channel or a
// label. Labels and jumps make loops, which the conversion unrolls. Song
// files come from games, so everything read is bounded: operands past the end
// read as 0, and loops that would never end are cut short.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/bam2mid_instruments.h"
#include "backends/music_files.h"
#include "core/debuglog.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

// Far more than any song needs (a section repeated 254 times inside another
// repeated 254 times is 64516 passes); only a file that loops for ever gets
// near it.
constexpr int64_t kMaxCommands = int64_t(1) << 20;
// More than the command limit can read (at most 12 bytes a command).
constexpr int64_t kMaxInputBytes = int64_t(16) << 20;
// A MIDI delta time is at most four bytes of seven bits.
constexpr uint32_t kMaxDelay = (uint32_t(1) << 28) - 1;

// The command stream after "CBMF". The file's end counts as reached once its
// last byte has been read, so that byte is never executed.
struct BamStream {
  std::vector<uint8_t> bytes;
  size_t pos = 4;
  bool at_end() const { return pos >= bytes.size(); }
  uint8_t next() { return pos < bytes.size() ? bytes[pos++] : 0; }
};

// The track's bytes after its length field, with the delay gathered since
// the last event.
class MidiTrack {
 public:
  MidiTrack() { bytes_ = {0x00, char(0xFF), 0x51, 0x03, 0x07, char(0xA1), 0x20}; }
  // Capped where four bytes of delta time end (2^28 ticks: weeks of music).
  void delay(uint32_t ticks) {
    pending_ = ticks >= kMaxDelay - pending_ ? kMaxDelay : pending_ + ticks;
  }
  void event(std::initializer_list<uint8_t> data) {
    write_delta();
    for (uint8_t b : data) bytes_ += char(b);
    ++events_;
  }
  // The events written so far, the tempo and end of track not counted.
  int64_t events() const { return events_; }
  // The end of track, and the whole file around the track.
  std::string finish() {
    write_delta();
    bytes_ += std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    file += std::string("\0\0\0\x06\0\0\0\x01\0\x25", 10);
    file += "MTrk";
    uint32_t len = uint32_t(bytes_.size());
    for (int shift = 24; shift >= 0; shift -= 8) file += char((len >> shift) & 0xFF);
    return file + bytes_;
  }

 private:
  void write_delta() {
    // Seven bits a byte, most significant group first, the top bit set on
    // every byte but the last.
    uint8_t groups[4];
    int n = 0;
    uint32_t t = pending_;
    do {
      groups[n++] = uint8_t(t & 0x7F);
      t >>= 7;
    } while (t != 0 && n < 4);
    while (n > 1) bytes_ += char(groups[--n] | 0x80);
    bytes_ += char(groups[0]);
    pending_ = 0;
  }
  std::string bytes_;
  uint32_t pending_ = 0;
  int64_t events_ = 0;
};

// Reads the file into memory; false (logged) when it is not a BAM.
bool read_bam(const std::string& input, BamStream& stream) {
  int fnum = 0;
  if (OPENFILE(input, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) return false;
  int64_t length = file_length(fnum);
  if (length > kMaxInputBytes) length = kMaxInputBytes;
  stream.bytes.assign(size_t(length > 0 ? length : 0), 0);
  int64_t got = length > 0 ? file_read(fnum, 1, stream.bytes.data(), length) : 0;
  file_close(fnum);
  stream.bytes.resize(size_t(got > 0 ? got : 0));
  const std::vector<uint8_t>& b = stream.bytes;
  if (b.size() < 4 || b[0] != 'C' || b[1] != 'B' || b[2] != 'M' || b[3] != 'F') {
    debug("File " + input + " is not a BAM.");
    return false;
  }
  return true;
}

// Plays the stream into the track, unrolling its loops; counts the commands
// executed and says whether the bound cut the song short.
void convert(BamStream& in, MidiTrack& track, const std::string& input, Bam2MidCounts& counts) {
  std::array<uint8_t, 16> last_note{};
  std::array<int64_t, 16> label;
  label.fill(-1);
  label[0] = 4;  // the loop start, until a label 0 command moves it
  std::array<int, 16> counter;
  counter.fill(-1);
  int64_t return_pos = -1;
  int64_t& commands = counts.commands;

  uint8_t cmd = in.next();
  while (!in.at_end()) {
    if (commands >= kMaxCommands) {
      debug("bam2mid: " + input + " loops for ever; the MIDI file is cut short");
      counts.bounded = true;
      return;
    }
    ++commands;
    int n = cmd & 0x0F;
    switch (cmd >> 4) {
      case 0x1: {
        last_note[n] = in.next();
        track.event({uint8_t(0x90 + n), last_note[n], 0x60});
        break;
      }
      case 0x2: track.event({uint8_t(0x80 + n), last_note[n], 0x40}); break;
      case 0x3: {
        uint8_t definition[11];
        for (uint8_t& b : definition) b = in.next();
        track.event({uint8_t(0xC0 + n), uint8_t(bam_instrument_program(definition))});
        break;
      }
      case 0x5:
        if (n == 0) track.event({0xB0, 0x6F, 0x7F});
        label[n] = int64_t(in.pos);
        break;
      case 0x6: {
        uint8_t count = in.next();
        if (label[n] < 0) break;
        if (count == 255 && return_pos < 0) {
          return_pos = int64_t(in.pos);
          in.pos = size_t(label[n]);
        } else if (count == 254) {
          return;
        } else if (count != 255) {
          if (counter[n] < 0) counter[n] = count;
          if (counter[n] != 0) {
            --counter[n];
            in.pos = size_t(label[n]);
          } else {
            counter[n] = -1;
          }
        }
        break;
      }
      case 0x7:
        if (return_pos >= 0) {
          in.pos = size_t(return_pos);
          return_pos = -1;
        }
        break;
      default:
        if (cmd >= 0x80) track.delay(uint32_t(cmd - 127) * 4);
        break;  // 0x0n and 0x4n do nothing
    }
    cmd = in.next();
  }
}

}  // namespace

void bam2mid(const std::string& input, const std::string& output_path) {
  bam2mid_counted(input, output_path);
}

Bam2MidCounts bam2mid_counted(const std::string& input, const std::string& output_path) {
  Bam2MidCounts counts;
  std::string output = output_path.empty() ? input + ".mid" : output_path;
  BamStream in;
  if (!read_bam(input, in)) return counts;

  safe_unlink(output);
  int out = 0;
  if (OPENFILE(output, FOR_BINARY | ACCESS_WRITE, out) != FILE_OK) return counts;
  MidiTrack track;
  convert(in, track, input, counts);
  counts.events = track.events();
  std::string file = track.finish();
  counts.written = file_write(out, 1, file.data(), int64_t(file.size())) == FILE_OK;
  if (file_close(out) != FILE_OK) counts.written = false;
  return counts;
}
