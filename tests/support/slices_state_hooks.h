// Resets and observers of the slice modules' state, for the tests: each puts
// a module back to its start-up state, or shows what the program keeps to
// itself.
#pragma once

// Drops the value node of GetContextAsNode.
void reset_slice_context_state_for_tests();

// Back to the start-up state (switch off, no timed slice, counter 0).
void reset_slice_draw_for_tests();

// Back to the start-up table: 64 free slots, search start 1, counter 0.
void reset_plotslices_for_tests();

// Back to the start-up state (no root, no unreported size change).
void reset_slice_layout_for_tests();

// The name of property `index`; "" outside the table.
const char* slice_prop_name(int index);
