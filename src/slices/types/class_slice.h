// Class slices: a slice whose drawing and child placement are the virtual
// methods of an object that program code puts into the tree. Class slices
// have the Special type code; they cannot be cloned, saved or loaded (each
// attempt shows an error screen), and a slice file never creates one.
#pragma once

struct Slice;
struct MenuDef;
struct MenuState;
namespace Reload {
struct Node;
}

class ClassSlice {
 public:
  ClassSlice() = default;
  ClassSlice(const ClassSlice&) = delete;
  ClassSlice& operator=(const ClassSlice&) = delete;

  // Called once by NewClassSlice with the slice that now owns the object.
  virtual void Initialize(Slice* slice);
  virtual ~ClassSlice();
  virtual void Draw(Slice* slice, int page);
  // These three show an error screen: a class object has no stored form.
  virtual void Clone(Slice* slice, Slice* copy);
  virtual void Save(Slice* slice, Reload::Node* node);
  virtual void Load(Slice* slice, Reload::Node* node);
  // Like a plain slice: children placed in the padded area, drawn in order.
  virtual void ChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly);
  virtual void ChildrenRefresh(Slice* slice);
  virtual void ChildDraw(Slice* slice, int page);
};

// Draws a menu with its cursor state at the slice's place in the tree. The
// owner of the menu sets both references and keeps them alive; until both
// are set nothing is drawn.
class MenuDefSlice : public ClassSlice {
 public:
  Slice* slice = nullptr;
  MenuDef* menu = nullptr;
  MenuState* state = nullptr;

  void Initialize(Slice* owner) override;
  ~MenuDefSlice() override;
  void Draw(Slice* owner, int page) override;
};

// A slice like NewSlice (visible, clamps 1, appended to parent when given)
// with the Special type code, owning object as its SliceData; then calls
// object->Initialize. The slice deletes the object when it is deleted.
Slice* NewClassSlice(Slice* parent, ClassSlice* object);

// The per-slice operations; each logs its name + " null ptr" and does
// nothing when the slice or its object is missing.
void DrawClassSlice(Slice* slice, int page);
void DisposeClassSlice(Slice* slice);
void CloneClassSlice(Slice* slice, Slice* copy);
void SaveClassSlice(Slice* slice, Reload::Node* node);
void LoadClassSlice(Slice* slice, Reload::Node* node);
void ClassSliceChildRefresh(Slice* parent, Slice* child, int childindex, bool visibleonly);
void ClassSliceChildrenRefresh(Slice* slice);
void ClassSliceChildDraw(Slice* slice, int page);
