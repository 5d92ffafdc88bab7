/*
 * Creates, grows, shrinks and counts the integer arrays through a holder, the address of the array
 * pointer inside the owning object. A caller gets the holder from extra_array_of_handle and hands
 * it to the editing functions, which do nothing when it is null. Growth passes through
 * growth_allowed, which adds it to estimated_total before the array changes. Shrinking is not
 * subtracted, so the estimate can only be too high until total_extra_length recounts it.
 */
#include "script/extra_arrays.h"

#include <cstdint>
#include <string>

#include "core/array_convert.h"
#include "core/errors.h"
#include "core/typetable.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"

int64_t max_total_extra_length = 50000000;

namespace {

// Elements added since the last recount, plus that count: never below the
// true total, since freed arrays are only noticed at a recount.
int64_t estimated_total = 0;

int32_t length_of(TypedArray array) { return array ? array_length(array) : 3; }

// The three starting elements are added to the estimate without asking growth_allowed, so creating
// an array is not refused by the total limit.
void ensure_array(TypedArray* holder) {
  if (*holder) return;
  array_new(holder, 3, 2, &type_table_integer);
  estimated_total += 3;
}

// Only a running script has a command name to put before the message; otherwise the error goes to
// a popup.
void report(const std::string& message) {
  if (interpreter_active)
    scripterr_filtered(current_command_name() + ": " + message, serrBadOp);
  else
    report_error_popup(message, serrBadOp);
}

// False after a report when growing an array from old_length to new_length
// would pass either limit.
bool growth_allowed(int64_t old_length, int64_t new_length, const std::string& verb) {
  const std::string from_to = std::to_string(old_length) + "->" + std::to_string(new_length);
  if (new_length > max_extra_length) {
    report("Can't " + verb + " extra array from " + from_to + ", exceeds max length, " +
           std::to_string(max_extra_length));
    return false;
  }
  // Shrinking or keeping the length passes at once and leaves the estimate alone.
  const int64_t growth = new_length - old_length;
  if (growth <= 0) return true;
  // The recount walks all slices, NPCs and zones, so it is made only when the estimate would
  // refuse. With an estimate of 49,999,990 and a growth of 20 the first test fails; if the recount
  // finds 30,000,000, the growth is allowed and the estimate becomes 30,000,020.
  if (estimated_total + growth > max_total_extra_length) {
    estimated_total = total_extra_length();
    if (estimated_total + growth > max_total_extra_length) {
      report("Can't " + verb + " extra array from " + from_to +
             ", exceeds max total length of all extra arrays, " + std::to_string(max_total_extra_length));
      return false;
    }
  }
  // Booked here on the caller's behalf, so a caller should ask only when it is about to resize.
  estimated_total += growth;
  return true;
}

}  // namespace

int64_t total_extra_length() {
  estimated_total = 0;
  int64_t total = 0;
  // Entries without a slice are skipped, and a missing array counts as nothing here although
  // scripts read it as three zeros.
  for (const PlotSliceEntry& entry : plotslices)
    if (entry.slice && entry.slice->Extra) total += array_length(entry.slice->Extra);
  for (const NPCInst& inst : npc)
    if (inst.extra) total += array_length(inst.extra);
  for (const ZoneInfo& zone : zmap.zones)
    if (zone.extra) total += array_length(zone.extra);
  estimated_total = total;
  return total;
}

// Returns the address of the pointer rather than the array, so that callers can create or replace
// the array in place. Numbers and menus decode without error and therefore need their own report
// here; an invalid handle has already been reported by the decoding.
TypedArray* extra_array_of_handle(int32_t handle) {
  DecodedHandle object;
  const int32_t kind = decode_handle_text(object, handle, serrBadOp);
  switch (kind) {
    case hkSlice: return &object.slice->Extra;
    case hkNPC: return &npc[size_t(object.npc)].extra;
    case hkZone: return &object.zone->extra;
    case hkMenuItem: return script_menu_item_extra(object.menu, object.item);
    case hkNumber:
    case hkMenu:
      scripterr_filtered(current_command_name() + ": " + handle_kind_name(kind) +
                             "s don't have variable length extra data arrays",
                         serrBadOp);
      return nullptr;
    default: return nullptr;
  }
}

// The old length is also the index of the first new element: expanding a missing array by 2 first
// makes its three zeros, then returns 3 and leaves five elements.
int32_t expand_extra(TypedArray* holder, int32_t count) {
  if (!holder) return -1;
  if (!bounds_check_arg(count, 0, INT32_MAX, "extra array expansion count", "", serrBadOp)) return -1;
  ensure_array(holder);
  const int32_t old_length = array_length(*holder);
  // Added in 64 bits, since count may be as large as INT32_MAX and an int32 sum could wrap below
  // the limit.
  if (!growth_allowed(old_length, int64_t(old_length) + count, "expand")) return -1;
  if (count > 0) array_resize(holder, old_length + count);
  return old_length;
}

int32_t bulk_resize_extra(TypedArray* holder, int32_t length, bool append) {
  if (!holder) return -1;
  if (append) return expand_extra(holder, length);
  if (length > max_extra_length) {
    report("Can't resize extra to " + std::to_string(length) + ", exceeds max length, " +
           std::to_string(max_extra_length));
    return -1;
  }
  if (length < 0) {
    // Called for its report alone; the length is already known to be negative.
    bounds_check_arg(length, 0, max_extra_length, "'extra' array length", "", serrBadOp);
    return -1;
  }
  // A missing array counts as length 0 here, not 3, because no default elements are made before
  // the resize.
  if (!growth_allowed(*holder ? array_length(*holder) : 0, length, "resize")) return -1;
  // Emptied first so that no old element survives the resize.
  if (*holder) array_resize(holder, 0);
  resize_extra(holder, length);
  return 0;
}

void extra_insert(TypedArray* holder, int32_t index, int32_t value) {
  if (!holder) return;
  ensure_array(holder);
  const int32_t length = array_length(*holder);
  // With length 3, index -1 becomes 2 and the value goes before the last element. An index equal
  // to the length is refused, so appending is left to expand_extra.
  if (index < 0) index += length;
  if (index < 0 || index >= length) {
    extra_index_error(index, length);
    return;
  }
  if (!growth_allowed(length, int64_t(length) + 1, "expand")) return;
  array_insert(holder, index, &value);
}

int32_t extra_delete_range(TypedArray* holder, int32_t from, int32_t to) {
  if (!holder) return 0;
  ensure_array(holder);
  const int32_t length = length_of(*holder);
  if (from < 0) from += length;
  if (to < 0) to += length;
  // Tested after negative indexes are resolved but before the range checks, so an empty range
  // returns 0 without a report wherever it lies.
  if (from == to) return 0;
  if (from < 0 || from >= length) {
    extra_index_error(from, length);
    return 0;
  }
  // Unlike from, to may equal the length, because it is exclusive: with length 5, from -3 and to 5
  // delete elements 2, 3 and 4.
  if (to < 0 || to > length) {
    extra_index_error(to, length);
    return 0;
  }
  if (from > to) {
    report_error_popup("Can't delete negative-sized range of array from " + std::to_string(from) +
                           " to " + std::to_string(to),
                       serrBadOp);
    return 0;
  }
  // Read before the deletion, which removes this element.
  const int32_t former = static_cast<const int32_t*>(*holder)[from];
  array_delete_slice(holder, from, to);
  return former;
}
