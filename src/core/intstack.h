// The one growable integer stack shared by the script interpreter and the
// battle animation builder, and the interpreter's own operand stack type.
#pragma once
#include <cstdint>

struct IntStack {
  int32_t* bottom = nullptr;  // first slot
  int32_t* top = nullptr;     // next free slot
  int32_t capacity = 0;       // in integers; -1 once released
};
extern IntStack int_stack;

// The interpreter's operand stack; grows only through checkstack_room.
struct ValueStack {
  int32_t* top = nullptr;
  int32_t* bottom = nullptr;
  int32_t capacity = 0;
};

// Gives the shared stack fresh zero-filled room for capacity integers (the
// interpreter's set-up). False when that fails: the stack is then released
// (capacity -1) and the caller logs.
bool create_stack(int32_t capacity);
void pushstack(int32_t value);
int32_t popstack();
// Number of integers on the shared stack.
int32_t stackpos();
void release_stack();

void checkstack_room(ValueStack& stack, int32_t n);
