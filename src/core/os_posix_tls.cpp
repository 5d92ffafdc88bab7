// Thread-local slots over pthread keys. A key is a small number and 0 is a
// valid one, so -1 marks failure.
#include <pthread.h>

#include <cerrno>
#include <limits>
#include <type_traits>

#include "core/debuglog.h"
#include "core/os.h"

static_assert(std::is_integral_v<pthread_key_t> && sizeof(pthread_key_t) <= sizeof(int),
              "slot numbers hold pthread keys");

int tls_new() {
  pthread_key_t key;
  int err = pthread_key_create(&key, nullptr);
  if (err != 0 || key > static_cast<pthread_key_t>(std::numeric_limits<int>::max())) {
    if (err == 0) pthread_key_delete(key);
    debugerror("TlsAlloc failed: " + win_error_str(err != 0 ? err : EAGAIN));
    return -1;
  }
  return static_cast<int>(key);
}

void tls_free(int slot) {
  if (slot >= 0) pthread_key_delete(static_cast<pthread_key_t>(slot));
}

void* tls_get(int slot) {
  if (slot < 0) return nullptr;
  return pthread_getspecific(static_cast<pthread_key_t>(slot));
}

void tls_set(int slot, void* value) {
  if (slot >= 0) pthread_setspecific(static_cast<pthread_key_t>(slot), value);
}
