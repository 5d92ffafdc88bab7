// What the core asks of the file layer (src/storage) that storage's own
// headers cannot give it: the core's exit path must reach the file layer
// without including a higher library's headers.
#pragma once

// Really closes every file that the file layer keeps open lazily; the exit
// routine calls it before the process ends so that nothing stays unflushed.
void really_close_lazy_files();
