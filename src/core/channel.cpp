// The editor channel over a Unix-domain socket. The editor is trusted with
// what it says only because it runs as our user: the system's record of the
// peer's user decides, never anything the peer sends.
#include "core/channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/debuglog.h"
#include "core/os.h"

namespace {

// Bytes asked of the socket per read. A read stops once a whole line is
// buffered, so memory stays near one line's cap however much is sent.
constexpr size_t kReadChunk = 64 * 1024;

void close_after_error(IPCChannel*& channel, const std::string& message) {
  debugline(message);
  channel_close(channel);
}

// Hands out the first line of the buffer when it is complete; 1 when it did,
// 0 when no line is complete, -1 when the line broke the protocol (the
// channel is then closed).
int take_buffered_line(IPCChannel*& channel, std::string& line, size_t search_from) {
  std::string& buf = channel->read_buffer;
  const size_t start = channel->read_offset;
  size_t end = buf.find('\n', std::max(search_from, start));
  if (end == std::string::npos) {
    if (buf.size() - start > channel_max_line_bytes) {
      close_after_error(channel, "pipe read error (closing): line longer than " +
                                     std::to_string(channel_max_line_bytes) + " bytes");
      return -1;
    }
    return 0;
  }
  if (end - start > channel_max_line_bytes) {
    close_after_error(channel, "pipe read error (closing): line longer than " +
                                   std::to_string(channel_max_line_bytes) + " bytes");
    return -1;
  }
  // A text protocol has no use for a zero byte; a peer sending one is not
  // the editor speaking its protocol.
  if (std::memchr(buf.data() + start, '\0', end - start) != nullptr) {
    close_after_error(channel, "pipe read error (closing): zero byte in a line");
    return -1;
  }
  line.assign(buf, start, end - start);
  channel->bytes_consumed += static_cast<int64_t>(end + 1 - start);
  if (end + 1 == buf.size()) {
    buf.clear();
    channel->read_offset = 0;
  } else {
    channel->read_offset = end + 1;
  }
  return 1;
}

}  // namespace

int channel_open_client(IPCChannel*& channel, const std::string& name) {
  if (channel) {
    debug("channel_open_client: forgot to close");
    channel_close(channel);
  }
  int error = 0;
  int fd = os_socket_connect(name, error);
  if (fd < 0) {
    debug("channel_open_client: could not open: " + win_error_str(error));
    return 0;
  }
  long peer_uid = -1;
  if (!os_socket_peer_is_same_user(fd, peer_uid, error)) {
    if (peer_uid < 0)
      debug("channel_open_client: could not open: cannot tell who is at the other end: " +
            win_error_str(error));
    else
      debug("channel_open_client: could not open: the other end runs as another user (uid " +
            std::to_string(peer_uid) + ")");
    os_socket_close(fd);
    return 0;
  }
  channel = new IPCChannel;
  channel->write_handle = fd;
  channel->read_handle = fd;
  return -1;
}

int channel_input_line(IPCChannel*& channel, std::string& line) {
  line.clear();
  if (!channel) return 0;
  int taken = take_buffered_line(channel, line, 0);
  if (taken != 0) return taken > 0 ? 1 : 0;
  char chunk[kReadChunk];
  for (;;) {
    int error = 0;
    long got = os_socket_read_nowait(channel->read_handle, chunk, sizeof chunk, error);
    if (got == -1) return 0;  // the rest of a begun line has not arrived yet
    if (got <= 0) {
      // The editor has gone (end of stream) or the socket failed. With part
      // of a line gathered it is the read of that line that failed.
      std::string text = win_error_str(got == 0 ? EPIPE : error);
      if (channel->read_buffer.size() == channel->read_offset) {
        close_after_error(channel, "PeekNamedPipe error (closing) : " + text);
      } else {
        line.assign(channel->read_buffer, channel->read_offset);
        close_after_error(channel, "pipe read error (closing): " + text);
      }
      return 0;
    }
    channel->bytes_announced += got;
    if (channel->read_offset > 0) {
      channel->read_buffer.erase(0, channel->read_offset);
      channel->read_offset = 0;
    }
    size_t search_from = channel->read_buffer.size();
    channel->read_buffer.append(chunk, static_cast<size_t>(got));
    taken = take_buffered_line(channel, line, search_from);
    if (taken != 0) return taken > 0 ? 1 : 0;
  }
}

int channel_write(IPCChannel*& channel, const char* bytes, size_t length) {
  if (!channel) return 0;
  int error = 0;
  size_t written = os_socket_write_all(channel->write_handle, bytes, length, error);
  if (written < length) {
    close_after_error(channel, "channel_write error (closing) (wrote " + std::to_string(written) +
                                   " of " + std::to_string(length) + "): " + win_error_str(error));
    return 0;
  }
  return -1;
}

int channel_write_line(IPCChannel*& channel, const std::string& text) {
  // One write for the whole line, so that a line is never split.
  std::string out = text + "\n";
  return channel_write(channel, out.data(), out.size());
}

void channel_close(IPCChannel*& channel) {
  if (!channel) return;
  if (channel->read_handle >= 0) {
    os_socket_close(channel->read_handle);
    if (channel->write_handle == channel->read_handle) channel->write_handle = -1;
    channel->read_handle = -1;
  }
  if (channel->write_handle >= 0) os_socket_close(channel->write_handle);
  if (channel->further_handle >= 0) os_socket_close(channel->further_handle);
  delete channel;
  channel = nullptr;
}
