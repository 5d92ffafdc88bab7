// What a handle names, and the readable text of a value that may be one.
#include <string>

#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/zonemap.h"
#include "gamedata/needs_game.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_handles.h"

namespace {

constexpr int32_t low_27_bits = 0x7FFFFFF;

// Level 0 lets a caller test a value silently, as describe_handle does.
void report_invalid(const std::string& what, int32_t handle, int level) {
  if (level < 1) return;
  scripterr_filtered(current_command_name() + ": invalid " + what + std::to_string(handle), level);
}

// The slot of a slice handle whose slice was freed (the slot may since have
// been reused, which only moves the generation), else 0.
int32_t freed_slice_slot(int32_t value) {
  if (handle_top_bits(value) < hkSlice) return 0;
  const int32_t slot = value & 0x1FFFFF;
  if (slot < 1 || slot > plotslices_upper_bound()) return 0;
  const PlotSliceEntry& entry = plotslices[size_t(slot)];
  // The slot still holds this very handle but its slice is gone: freed and not reused.
  if (entry.handle == value && !entry.slice) return slot;
  // The mask leaves out bits 21 to 28, the generation. 0x40200005 and 0x40400005 both reduce to
  // 0x40000005, so they name slot 5 at different generations.
  if (entry.handle != value && (uint32_t(entry.handle) & 0xE01FFFFF) == (uint32_t(value) & 0xE01FFFFF))
    return slot;
  return 0;
}

}  // namespace

int32_t decode_handle(DecodedHandle& out, int32_t handle, int error_level) {
  // Reset first, so fields that do not belong to the decoded kind keep their defaults.
  out = DecodedHandle{};
  const int32_t top = handle_top_bits(handle);
  // A range of top values stands for slices, so the result is hkSlice itself and not top.
  if (top >= hkSlice) {
    out.slice = get_handle_slice_quick(handle, error_level);
    return out.slice ? hkSlice : hkInvalid;
  }
  switch (top) {
    case hkNPC: {
      // The complement turns negative references into table indexes: -1 is slot 0 and -300 is slot
      // 299. An id of 0 marks an empty slot, while a negative id still counts as an NPC.
      const int32_t index = ~handle;
      if (index < kMaxNPCInstances && npc[size_t(index)].id != 0) {
        out.npc = index;
        return hkNPC;
      }
      report_invalid("NPC handle ", handle, error_level);
      return hkInvalid;
    }
    case hkZone: {
      const int32_t id = handle & low_27_bits;
      // With reporting on, zone_id_from_arg makes the check and words the message; the silent
      // branch tests the same range of 1 to 10000. Both come before zone_info_of, which can add a
      // record for the zone.
      if (error_level >= 1) {
        if (zone_id_from_arg(handle, error_level) == 0) return hkInvalid;
      } else if (id < 1 || id > 10000) {
        return hkInvalid;
      }
      out.zone = &zone_info_of(zmap, id);
      return hkZone;
    }
    case hkMenu:
      return menu_slot_from_handle(handle, out.menu, error_level) ? hkMenu : hkInvalid;
    case hkMenuItem:
      return menu_item_from_handle(handle, out.menu, out.item, error_level) ? hkMenuItem : hkInvalid;
    case hkNumber:
      // Zero is not accepted as a number and falls through to the general report.
      if (handle > 0) return hkNumber;
      break;
    default:
      break;
  }
  report_invalid("handle ", handle, error_level);
  return hkInvalid;
}

// The long form puts the raw value first and the description in brackets; the short form is the
// description alone. Where there is nothing to describe, both give just the number. Menu instance
// 3 showing record 7 reads "menu inst 3 (ID 7)" in short form.
std::string describe_handle(int32_t value, bool short_form) {
  DecodedHandle object;
  // Describing a zone handle must not add a zone record, so zones are told
  // by their number alone.
  const int32_t top = handle_top_bits(value);
  const int32_t kind = top == hkZone ? ((value & low_27_bits) >= 1 && (value & low_27_bits) <= 10000
                                            ? hkZone
                                            : hkInvalid)
                                     : decode_handle(object, value, 0);
  std::string d;
  switch (kind) {
    case hkNumber:
    case hkInvalid:
      // A value that fails to decode may be a slice handle that has gone stale, which is worth
      // telling apart from a meaningless number.
      if (const int32_t slot = freed_slice_slot(value))
        d = (short_form ? "Freed sl " : "Freed slice ") + std::to_string(slot);
      break;
    case hkSlice: d = DescribeSlice(object.slice, short_form); break;
    // NPC references get no description, so the bare number is returned.
    case hkNPC: break;
    case hkMenu: {
      const std::string record = std::to_string(script_open_menu_record(object.menu));
      const std::string number = std::to_string(value & low_27_bits);
      d = short_form ? "menu inst " + number + " (ID " + record + ")"
                     : "menu handle " + number + " (menu ID " + record + ")";
      break;
    }
    // Zones and menu items arrive here and are told by kind name and low 27 bits.
    default: {
      const std::string name = handle_kind_name(kind);
      if (!name.empty()) d = name + " " + std::to_string(value & low_27_bits) + " handle";
      break;
    }
  }
  if (d.empty()) return std::to_string(value);
  if (short_form) return d;
  return std::to_string(value) + " (" + d + ")";
}
