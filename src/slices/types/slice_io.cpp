// Slice documents as files, the type names of the "type" key, and the
// property helpers shared by the slice node reader and writer and by every
// slice type's Load and Save operations.
#include "slices/types/slice_io.h"

#include <array>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "storage/reload.h"

namespace {

// Category of the frame-time profiler that slice loading is counted in.
constexpr int timer_category_loading = 8;

// One accepted spelling of the "type" key and the slice type code it stands for.
struct TypeName {
  std::string_view name;
  int type;
};
// "Special" and "Root" share one code, so older and newer spellings cannot be told apart after a
// load. Keep the count equal to the rows: a spare entry would have an empty name and code 0, and a
// node without a "type" key would match it.
constexpr std::array<TypeName, 14> type_names = {{
    {"Special", slSpecial},
    {"Root", slSpecial},
    {"Container", slContainer},
    {"Rectangle", slRectangle},
    {"Sprite", slSprite},
    {"Text", slText},
    {"Map", slMap},
    {"Grid", slGrid},
    {"Ellipse", slEllipse},
    {"Scroll", slScroll},
    {"Select", slSelect},
    {"Panel", slPanel},
    {"Layout", slLayout},
    {"Line", slLine},
}};

}  // namespace

// The -1 is no slice type; load_node turns it into a Container and a failed load.
int SliceTypeByName(std::string_view name) {
  for (const TypeName& entry : type_names)
    if (entry.name == name) return entry.type;
  debugerror("Unrecognized slice name \"" + std::string(name) + "\"");
  return -1;
}

bool sliceloadfromfile(Slice* slice, const std::string& filename, bool load_handles,
                       int collection_id) {
  // The previous category is kept so that both ways out can put it back.
  const int previous_category = frame_timer.switch_to(timer_category_loading);
  Reload::Doc* doc = Reload::loaddocument(filename, Reload::optLoadWhole);
  if (!doc) {
    frame_timer.switch_to(previous_category);
    return false;
  }
  bool ok = false;
  // A slice that has a context is refused, because the assignment below would overwrite the
  // pointer to it. The result stays false and the document is still freed.
  if (slice && slice->Context) {
    debug_at_level(errShowBug, "SLICELOADFROMFILE: sl has Context");
  } else {
    // The context is set before the read, so load_node finds it and lets it load its own keys
    // instead of making a plain SliceContext. A null slice gets none and is reported by the
    // reader. Nothing here removes the context when the read fails, so a second try on the same
    // slice would be refused.
    if (slice) {
      auto* context = new SliceCollectionContext();
      context->collection_id = collection_id;
      slice->Context = context;
    }
    // The node reader's own checks report a missing root or a slice that
    // already has children.
    ok = sliceloadfromnode(slice, Reload::DocumentRoot(doc), load_handles);
  }
  Reload::FreeDocument(doc);
  frame_timer.switch_to(previous_category);
  return ok;
}

bool SliceSaveToFile(Slice* slice, const std::string& filename, bool save_handles) {
  // Checked before anything is written: saving "nothing" must not empty an
  // existing collection file.
  if (!slice) {
    debug("SliceSaveToNode null slice ptr");
    return false;
  }
  Reload::Doc* doc = Reload::CreateDocument();
  if (!doc) return false;
  Reload::Node* root = Reload::createnode(doc, "");
  Reload::setrootnode(doc, root);
  if (!root)
    debug("SliceSaveToNode null node ptr");
  else
    SliceSaveToNode(slice, root, save_handles);
  // The result is held so that the document is freed whether or not the write worked.
  const bool written = Reload::SerializeBin(filename, doc);
  Reload::FreeDocument(doc);
  return written;
}

// Appending never replaces: saving a key twice leaves two children of that name.
void SaveProp(Reload::Node* node, std::string_view key, int64_t value) {
  if (!node) {
    debug("SaveProp null node ptr");
    return;
  }
  Reload::appendchildnode_int(node, key, value);
}

void SavePropStr(Reload::Node* node, std::string_view key, std::string_view value) {
  if (!node) {
    debug("SaveProp null node ptr");
    return;
  }
  Reload::appendchildnode(node, key, value);
}

void SavePropFloat(Reload::Node* node, std::string_view key, double value) {
  if (!node) {
    debug("SaveProp null node ptr");
    return;
  }
  Reload::appendchildnode(node, key, value);
}

// The null check is SaveProp's. Readers must test for non-zero, not for 1, because true is stored
// as -1.
void SavePropBool(Reload::Node* node, std::string_view key, bool value) {
  SaveProp(node, key, value ? -1 : 0);
}

// A null node also gives the default, after a log line. The result is 64 bits wide, so callers
// storing it in a smaller field narrow it themselves.
int64_t LoadProp(Reload::Node* node, std::string_view key, int64_t default_value) {
  if (!node) {
    debug("LoadProp null node ptr");
    return default_value;
  }
  return Reload::GetChildInteger(node, key, default_value);
}

std::string LoadPropStr(Reload::Node* node, std::string_view key,
                        const std::string& default_value) {
  if (!node) {
    debug("LoadPropStr null node ptr");
    return default_value;
  }
  return Reload::GetChildString(node, key, default_value);
}

double LoadPropFloat(Reload::Node* node, std::string_view key, double default_value) {
  if (!node) {
    debug("LoadPropFloat null node ptr");
    return default_value;
  }
  return Reload::GetChildFloat(node, key, default_value);
}

bool LoadPropBool(Reload::Node* node, std::string_view key, bool default_value) {
  if (!node) {
    debug("LoadProp null node ptr");
    return default_value;
  }
  return Reload::GetChildBool(node, key, default_value);
}
