// The "extra" integer arrays that slices, NPC instances, zones and menu
// items carry for scripts. A missing array reads as three zeros and is made
// with three elements on first use; negative indexes count from the end.
//
// One array holds at most max_extra_length (5 000 000) elements, and all
// arrays together at most max_total_extra_length (50 000 000, 200 MB):
// scripts can make arrays on thousands of slices, and the per-array limit
// alone would let them take gigabytes. The total is checked only when a
// running estimate nears the cap; the estimate is then recounted over every
// holder a script can reach (slices with handles, NPC instances, zones).
#pragma once
#include <cstdint>

#include "core/typedarray.h"

// A variable so that tests can reach it without hundreds of megabytes.
extern int64_t max_total_extra_length;

// The holder of the array of the object a handle names; null after a
// report (level 5).
TypedArray* extra_array_of_handle(int32_t handle);
// Appends count zeros; the old length, or -1 after a report.
int32_t expand_extra(TypedArray* holder, int32_t count);
// With append: expand_extra. Otherwise the array becomes length zeros; 0,
// or -1 after a report.
int32_t bulk_resize_extra(TypedArray* holder, int32_t length, bool append);
// Inserts value before element index.
void extra_insert(TypedArray* holder, int32_t index, int32_t value);
// Deletes elements from .. to - 1; the former value of element from, or 0.
int32_t extra_delete_range(TypedArray* holder, int32_t from, int32_t to);

// The elements of every reachable array (recounted now).
int64_t total_extra_length();
