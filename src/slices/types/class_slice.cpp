// Class slices and the menu class that battles put into their slice tree.
#include "slices/types/class_slice.h"

#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_menus.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"

// ---- The base class ----------------------------------------------------------

void ClassSlice::Initialize(Slice*) {}
// DisposeClassSlice deletes through a ClassSlice pointer, so the destructor must stay virtual for
// the derived part to be destroyed.
ClassSlice::~ClassSlice() = default;
void ClassSlice::Draw(Slice*, int) {}

// Leaves copy untouched, so a derived class that supports cloning has to do all the work in its
// override.
void ClassSlice::Clone(Slice*, Slice*) {
  debug_at_level(errShowError, "This ClassSlice can't be cloned");
}
void ClassSlice::Save(Slice*, Reload::Node*) {
  debug_at_level(errShowError, "This ClassSlice can't be saved");
}
void ClassSlice::Load(Slice*, Reload::Node*) {
  debug_at_level(errShowError, "This ClassSlice can't be loaded");
}

void ClassSlice::ChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly) {
  DefaultChildRefresh(parent, child, childindex, visibleonly);
}
void ClassSlice::ChildrenRefresh(Slice*) {}
void ClassSlice::ChildDraw(Slice* slice, int page) { DefaultChildDraw(slice, page); }

// ---- Menus -------------------------------------------------------------------

void MenuDefSlice::Initialize(Slice* owner) { slice = owner; }
// The menu and its state belong to whoever set them.
MenuDefSlice::~MenuDefSlice() = default;

void MenuDefSlice::Draw(Slice*, int page) {
  // Both pointers are followed at each draw, so whoever frees the menu or its state must first
  // clear them or delete the slice.
  if (menu && state) draw_menu(*menu, *state, page);
}

// ---- Slices ------------------------------------------------------------------

Slice* NewClassSlice(Slice* parent, ClassSlice* object) {
  Slice* slice = NewSlice(parent);
  if (!slice) return nullptr;
  // NewSliceByType gives out the same type code without an object, so the code alone does not
  // prove that SliceData holds one.
  slice->SliceType = slSpecial;
  // Ownership passes to the slice here; giving one object to two slices would delete it twice.
  slice->SliceData = object;
  slice->Draw = DrawClassSlice;
  slice->Dispose = DisposeClassSlice;
  slice->Clone = CloneClassSlice;
  slice->Save = SaveClassSlice;
  slice->Load = LoadClassSlice;
  slice->ChildRefresh = ClassSliceChildRefresh;
  slice->ChildrenRefresh = ClassSliceChildrenRefresh;
  slice->ChildDraw = ClassSliceChildDraw;
  // Comes last, so an Initialize override finds the data and operations already in place.
  if (object) object->Initialize(slice);
  return slice;
}

namespace {

// The cast is unchecked, so this is only for slices whose SliceData is a ClassSlice or null.
ClassSlice* object_of(Slice* slice, const char* caller) {
  ClassSlice* object = slice ? static_cast<ClassSlice*>(slice->SliceData) : nullptr;
  if (!object) debug(std::string(caller) + " null ptr");
  return object;
}

}  // namespace

void DrawClassSlice(Slice* slice, int page) {
  if (ClassSlice* object = object_of(slice, "DrawClassSlice")) object->Draw(slice, page);
}

void DisposeClassSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<ClassSlice*>(slice->SliceData);
  // Clearing the pointer means a second call deletes nothing.
  slice->SliceData = nullptr;
}

void CloneClassSlice(Slice* slice, Slice* copy) {
  if (ClassSlice* object = object_of(slice, "CloneClassSlice")) object->Clone(slice, copy);
}

void SaveClassSlice(Slice* slice, Reload::Node* node) {
  // The node is checked here because object_of covers only the slice and its object; an override
  // of Save thus receives neither as null.
  if (!node) {
    debug("SaveClassSlice null ptr");
    return;
  }
  if (ClassSlice* object = object_of(slice, "SaveClassSlice")) object->Save(slice, node);
}

void LoadClassSlice(Slice* slice, Reload::Node* node) {
  if (!node) {
    debug("LoadClassSlice null ptr");
    return;
  }
  if (ClassSlice* object = object_of(slice, "LoadClassSlice")) object->Load(slice, node);
}

void ClassSliceChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly) {
  // The parent's object is asked, because the parent places its children; the child may be of any
  // type.
  if (ClassSlice* object = object_of(parent, "ClassSliceChildRefresh"))
    object->ChildRefresh(parent, child, childindex, visibleonly);
}

void ClassSliceChildrenRefresh(Slice* slice) {
  if (ClassSlice* object = object_of(slice, "ClassSliceChildrenRefresh"))
    object->ChildrenRefresh(slice);
}

void ClassSliceChildDraw(Slice* slice, int page) {
  // Without an object the children are not drawn either, as there is no fallback to
  // DefaultChildDraw here.
  if (ClassSlice* object = object_of(slice, "ClassSliceChildDraw"))
    object->ChildDraw(slice, page);
}
