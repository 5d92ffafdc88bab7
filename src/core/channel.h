// The pipe channel: one line-based connection to the companion editor, which
// closes itself on the first read or write error.
//
// On this platform the "pipe" that "-from_Vantor" names is a Unix-domain
// stream socket at that path, created and listened on by the editor; the
// player is always the client. A channel is only opened when the process at
// the other end runs as the same user. Lines end in "\n" (a "\r" before it
// is kept); a line longer than channel_max_line_bytes, or one holding a zero
// byte, is a protocol error that closes the channel.
//
// Main thread only; the record has no lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct IPCChannel {
  int write_handle = -1;     // descriptor written to
  int read_handle = -1;      // descriptor read from; the same one for a client
  // What has arrived but has not been handed out as a line yet (the read
  // stream of old). Reads never wait, so a line that arrives in pieces is
  // gathered here across calls.
  // Its first read_offset bytes were handed out already: taking a line
  // moves the offset instead of shifting the rest, and the buffer is
  // emptied once all of it is taken, or compacted before the next read.
  std::string read_buffer;
  size_t read_offset = 0;
  int64_t bytes_announced = 0;  // running total of bytes received
  int64_t bytes_consumed = 0;   // running total of bytes handed out in lines
  int further_handle = -1;   // an extra descriptor the channel owns; none for a client
};

// Longest line accepted, without its "\n".
constexpr size_t channel_max_line_bytes = 1 << 20;

// Opens the client end of the channel at name into channel. A channel still
// held is closed first (logged as an error). -1 on success, 0 on failure
// (logged; channel stays null).
int channel_open_client(IPCChannel*& channel, const std::string& name);
// 1 when a whole line (without its "\n") was read into line, 0 otherwise.
// Never waits. line is emptied first.
int channel_input_line(IPCChannel*& channel, std::string& line);
// -1 when all length bytes were written, 0 otherwise (also with no channel).
int channel_write(IPCChannel*& channel, const char* bytes, size_t length);
// text + "\n" in one write; the result of channel_write.
int channel_write_line(IPCChannel*& channel, const std::string& text);
// Closes and frees the channel and sets the pointer to null; nothing for null.
void channel_close(IPCChannel*& channel);
