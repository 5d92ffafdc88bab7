// Editor notices: the bytes arrive on the channel (a peer written here
// stands in for the editor) and the link reads and acts on every line, then
// runs its first reload pass over the names taken, as it does once per tick. The quit notice closes the channel, which the
// harness sees instead of the end of the program.
#include "fuzz/fuzz_harness.h"

#include <sys/socket.h>
#include <unistd.h>

#include "core/channel.h"
#include "debug/editor_link.h"
#include "game/commandline.h"
#include "storage/folders.h"
#include "support/debug_state_hooks.h"

std::vector<std::string> fuzz_seeds() {
  return {"M heroes.reld\nM heroes.reld\nM game.t00\n",
          "M game.gen\nM game.fnt\nM general.reld\nM binsize.bin\nM items.reld\nM game.stt\n"
          "M game.veh\nM plotscr.lst\nM game.pt4\nM song3.ogg\nM sfx7.wav\nM menus.bin\n",
          "M game.qlp\nM palettes.bin\nM game.til\nM enemies.rgfx\nM game.12\nM fixbits.bin\n",
          "CM 3\nCM\nCM -99999999999\nP\n",
          "PAL 0\nPAL -1\nPAL 99999\nPAL\n",
          "SCREEN a.bmp\nSCREEN STOP\nSCREEN ../x.bmp\nSCREEN\n",
          "M ../../x.gen\nM .x\nXYZ\nQ\nM after.quit\n",
          std::string("M a\0b\n", 6) + "M ok.gen\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::game_in_scratch();
  reset_editor_link();
  editor_link.working_folder = add_trailing_slash(fuzz::scratch_dir());
  editor_link.handshake_done = true;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fds[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  shutdown(fds[1], SHUT_WR);
  vantor_channel = new IPCChannel;
  vantor_channel->read_handle = vantor_channel->write_handle = fds[0];
  drain_editor_messages();
  if (vantor_channel) channel_close(vantor_channel);
  // The first pass over whatever names were taken, as the next tick runs it
  // (the reader is marked busy: the channel is gone).
  editor_link.reading = true;
  reload_modified_lumps();
  close(fds[1]);
  reset_editor_link();
  fuzz::trim_log();
  return 0;
}
