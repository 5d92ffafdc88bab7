// Checkpoint screenshots of unattended test runs, also from the modal tool
// screens, so that a run's trace shows each screen its keys opened.
#pragma once

// The next numbered checkpoint screenshot of the page last shown.
void write_checkpoint();
// write_checkpoint on the ticks the "autosnap" interval names (none when
// it is 0); called by modal loops right after they show their page.
void autosnap_checkpoint();
