// Editor-channel lines: the bytes arrive on the channel's socket (a peer
// written here stands in for the editor) and are read back line by line.
// The messages themselves are read by the editor link, which has its own
// harness once it is built; this covers the line reader under it.
#include "fuzz/fuzz_harness.h"

#include <sys/socket.h>
#include <unistd.h>

#include "core/channel.h"

std::vector<std::string> fuzz_seeds() {
  return {"hello\n", "first line\r\nsecond line\npartial",
          std::string("with a zero\0byte\n", 17), std::string(5000, 'x') + "\nshort\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  // Larger inputs than a socket buffer holds are cut: the reader never
  // waits, so it would only see the first part anyway.
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fds[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  close(fds[1]);
  auto* channel = new IPCChannel;
  channel->read_handle = channel->write_handle = fds[0];
  std::string line;
  for (int i = 0; i < 100000 && channel; ++i)
    if (!channel_input_line(channel, line)) break;
  channel_close(channel);
  return 0;
}
