/*
 * Keeps one shared stack of 32-bit integers in a heap block, and makes room in the interpreter's
 * separate operand stacks. Depth is the distance from bottom to top, so growth, which may move the
 * block, measures it first and then resets both pointers. Pushing needs no earlier create_stack,
 * because realloc of a null bottom allocates.
 */
#include "core/intstack.h"

#include <cstdlib>

#include "core/debuglog.h"
#include "core/errors.h"

IntStack int_stack;

namespace {
constexpr int32_t stack_growth = 8192;

// A released stack counts as empty with no room, so a push after release
// starts a new one instead of growing from -1.
int32_t usable_capacity() { return int_stack.capacity < 0 ? 0 : int_stack.capacity; }
}  // namespace

bool create_stack(int32_t capacity) {
  release_stack();
  // One slot is requested even for capacity 0, so a null result means failure.
  auto* storage = static_cast<int32_t*>(std::calloc(capacity > 0 ? size_t(capacity) : 1, sizeof(int32_t)));
  if (!storage) {
    int_stack.capacity = -1;
    return false;
  }
  int_stack.bottom = storage;
  int_stack.top = storage;
  int_stack.capacity = capacity > 0 ? capacity : 0;
  return true;
}

int32_t stackpos() { return int32_t(int_stack.top - int_stack.bottom); }

void pushstack(int32_t value) {
  const int32_t depth = stackpos();
  if (depth >= usable_capacity()) {
    const int32_t new_capacity = usable_capacity() + stack_growth;
    auto* storage = static_cast<int32_t*>(
        std::realloc(int_stack.bottom, size_t(new_capacity) * sizeof(int32_t)));
    if (!storage) {
      debug("stack: out of memory");
      return;
    }
    int_stack.bottom = storage;
    int_stack.top = storage + depth;
    int_stack.capacity = new_capacity;
  }
  *int_stack.top++ = value;
}

int32_t popstack() {
  if (stackpos() > 0) return *--int_stack.top;
  showbug("Stack underflow");
  return 0;
}

void release_stack() {
  // A stack created with capacity 0 still owns a block, hence the test of bottom.
  if (int_stack.capacity > 0 || int_stack.bottom) {
    std::free(int_stack.bottom);
    int_stack.capacity = -1;
  }
  int_stack.bottom = nullptr;
  int_stack.top = nullptr;
}

void checkstack_room(ValueStack& stack, int32_t n) {
  const int32_t depth = int32_t(stack.top - stack.bottom);
  if (stack.capacity > depth + n) return;
  // With capacity 100, depth 95 and n 10, 100 is not above 105, so the new capacity is 100 + 10 +
  // 50 = 160.
  const int32_t new_capacity = stack.capacity + n + stack.capacity / 2;
  if (new_capacity <= depth) return;  // nothing asked for (n <= 0 on an empty stack)
  auto* storage =
      static_cast<int32_t*>(std::realloc(stack.bottom, size_t(new_capacity) * sizeof(int32_t)));
  if (!storage) return;
  stack.bottom = storage;
  stack.top = storage + depth;
  stack.capacity = new_capacity;
}
