/*
 * Moves slice trees between the editor, slice files, the clipboard and the game's collections.
 * Saving and export both end in slice_editor_write_file, which refuses built-in paths; the
 * question asked before leaving first compares the live tree with the file. Copying fills the
 * module-wide slice_clipboard, and pasting clones from it, so one copy can be pasted repeatedly.
 * One rule walk serves both the check, which only reports, and the cleaning, which also repairs,
 * and pasting runs the latter for an editor without privileges. Inserting a collection runs a
 * modal picker and then loads the chosen tree.
 */
#include "sliceedit/slice_editor_files.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "backends/quit_request.h"
#include "core/paths.h"
#include "sliceedit/collection_picker.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_editor.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/types/slice_io.h"
#include "storage/folders.h"
#include "storage/reload.h"

// The holder is either a new Container around one copied slice or a clone of the whole root. Its
// children are what gets pasted, never the holder itself.
Slice* slice_clipboard = nullptr;

namespace {

constexpr int kReportLines = 7;

// An empty list is filled on first use with the unprivileged set, so a check made before the
// editor sets its types does not reject everything.
bool type_allowed(int type) {
  if (offered_slice_types.empty()) reset_editable_slice_types(false);
  return std::find(offered_slice_types.begin(), offered_slice_types.end(), type) !=
         offered_slice_types.end();
}

bool code_allowed(int code, const std::vector<SpecialLookupCode>& codes) {
  return std::any_of(codes.begin(), codes.end(),
                     [code](const SpecialLookupCode& c) { return c.code == code; });
}

// The count is raised before this call, so violations 1 to 6 are written out and from the seventh
// on they are only counted.
void note(std::string& report, int count, const std::string& line) {
  if (count < kReportLines) report += line + "\n";
}

// Adds to the caller's count, which must therefore be initialised, and returns the running total;
// a null slice returns 0. One slice can break several rules and counts once for each.
int rules_walk(Slice* slice, const std::vector<SpecialLookupCode>& codes, std::string& report,
               bool clean, int& count) {
  if (!slice) return 0;
  // An explicit stack: pasted trees can be deep.
  std::vector<Slice*> todo{slice};
  while (!todo.empty()) {
    Slice* s = todo.back();
    todo.pop_back();
    const int before = count;
    if (s->Protect) {
      ++count;
      note(report, count, SlicePath(s) + " is protected");
      if (clean) s->Protect = 0;
    }
    if (!type_allowed(s->SliceType)) {
      ++count;
      note(report, count, SlicePath(s) + " is a disallowed slice type");
      if (clean) {
        Slice* container = NewSliceByType(slContainer);
        // The steps below go on using s for its lookup code and children, so they rely on it still
        // being the slice in the tree after the type change.
        ReplaceSliceType(s, &container);
      }
    }
    // Codes of zero and above pass unchecked; a negative one must be in the given list.
    if (s->Lookup < 0 && !code_allowed(s->Lookup, codes)) {
      ++count;
      note(report, count, SlicePath(s) + " has invalid lookup code");
      if (clean) s->Lookup = 0;
    }
    // Comparing with the count before this slice adds the dots once, even when a single slice
    // takes the count from 6 to 8.
    if (before < kReportLines && count >= kReportLines) report += "...";
    // Pushed last to first, so children A, B, C come off the stack as A, B, C and the report
    // follows tree order.
    for (Slice* child = s->LastChild; child; child = child->PrevSibling) todo.push_back(child);
  }
  return count;
}

bool is_builtin_path(const std::string& path) { return path.rfind("res://", 0) == 0; }

// A typed name may hold dots and even folders below the start folder; only
// a ".." part would climb out of it.
bool file_name_climbs(const std::string& name) {
  // Whole parts are compared: "a/../b" is caught at its second part, while "v1..2" is one part and
  // passes.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool slice_editor_write_file(Slice* root, const std::string& path) {
  return root && !is_builtin_path(path) && SliceSaveToFile(root, path);
}

// Any doubt counts as a difference: no tree, a missing file, or one that cannot be loaded.
// Otherwise the tree is saved into a node of the loaded document and compared there, and that node
// is freed before its document.
bool slice_tree_differs_from_file(Slice* tree, const std::string& file) {
  if (!tree || file.empty() || !isfile(file)) return true;
  Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole | Reload::optQuietIfMissing);
  if (!doc) return true;
  bool differs = true;
  if (Reload::Node* root = Reload::DocumentRoot(doc)) {
    Reload::Node* node = Reload::createnode(doc, "");
    SliceSaveToNode(tree, node, false);
    differs = !Reload::Ext::CompareNodes(node, root);
    Reload::freenode(node);
  }
  Reload::FreeDocument(doc);
  return differs;
}

// False means the author cancelled and the editor should stay open. A failed write is reported but
// still returns true.
bool slice_editor_save_before_leaving(SliceEditState& state, Slice* root) {
  if (state.collection_file.empty() || !state.unchanged ||
      !slice_tree_differs_from_file(root, state.collection_file))
    return true;
  // An empty tree is never offered for saving, so it cannot replace the file's contents.
  if (!root || root->NumChildren == 0) return true;
  const bool quit_pending = getquitflag();
  // Cleared while asking, so the question itself is not closed by it.
  setquitflag(false);
  const int choice = sliceedit_prompts.two_option(
      "Slice collection modified.\nSave before leaving, overwriting " +
          simplify_relative_path(state.collection_file) + "?",
      "Yes", "No", 0, -1);
  // Cancelling keeps the editor open unless a quit was already pending; then leaving goes on
  // unsaved and the flag is set again below.
  if (choice < 0 && !quit_pending) return false;
  if (choice == 0 && !slice_editor_write_file(root, state.collection_file))
    sliceedit_prompts.notification("Could not write " +
                                   simplify_relative_path(state.collection_file));
  if (quit_pending) setquitflag(true);
  return true;
}

bool slice_editor_export(SliceEditState& state, Slice*& root) {
  std::string folder = state.collection_file.empty() || is_builtin_path(state.collection_file)
                           ? std::string()
                           : trimfilename(state.collection_file);
  const std::string start = folder;
  const std::string default_name =
      state.collection_file.empty() ? "" : trimpath(trimextension(state.collection_file));
  std::string answer = sliceedit_prompts.inputfilename("Export slice collection", ".slice", folder,
                                                       "input_filename_export_slices", default_name);
  if (answer.empty()) return false;
  // Only a name is typed: the folder is the one the prompt settled on.
  std::string name = answer;
  // The prompt may change folder. With folder "a/b" and answer "a/b/town" only "town" is tested
  // for climbing, while the path written keeps the whole answer.
  const std::string prefix = folder.empty() ? "" : folder + "/";
  if (!prefix.empty() && name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
  if (file_name_climbs(name)) {
    sliceedit_prompts.notification("Not a valid file name: " + name);
    return false;
  }
  (void)start;
  const std::string path = answer + ".slice";
  // Exporting over the file already being edited needs no overwrite question.
  if (isfile(path) && path != state.collection_file) {
    if (!sliceedit_prompts.yes_no("That already exists, overwrite?", true, false)) return false;
  }
  if (!slice_editor_write_file(root, path)) {
    sliceedit_prompts.notification("Could not write " + simplify_relative_path(path));
    return false;
  }
  // Set after the write succeeded, so a failed or cancelled export leaves the editor on its former
  // file.
  state.collection_file = path;
  state.unchanged = -1;
  return true;
}

// The unnamed flag is ignored: this variant never alters the tree, whatever the caller passes.
int check_slice_tree_rules(Slice* slice, const std::vector<SpecialLookupCode>& codes,
                           std::string& report, bool, int& count) {
  return rules_walk(slice, codes, report, false, count);
}

int clean_slice_tree_rules(Slice* slice, const std::vector<SpecialLookupCode>& codes,
                           std::string& report, bool clean, int& count) {
  return rules_walk(slice, codes, report, clean, count);
}

void free_slice_clipboard() { DeleteSlice(&slice_clipboard, 0); }

// A null slice copies everything under root. The old clipboard is dropped first, even when there
// is then nothing to copy.
void slice_editor_copy(SliceEditState&, Slice* slice, Slice* root) {
  free_slice_clipboard();
  bool tree = false;
  if (!slice) {
    if (!root) return;
    slice_clipboard = CloneSliceTree(root);
    tree = root->NumChildren > 0;
  } else {
    slice_clipboard = NewSliceByType(slContainer);
    Slice* copy = CloneSliceTree(slice);
    if (copy) SetSliceParent(copy, slice_clipboard);
    tree = slice->NumChildren > 0;
  }
  sliceedit_prompts.overlay_message(std::string("Copied slice") + (tree ? " tree" : ""), 1.2);
}

void slice_editor_paste(SliceEditState& state, Slice* before, Slice* parent) {
  if (!slice_clipboard || !parent) return;
  std::string report;
  // Goes last to first, putting each copy before the previous one: pasting A, B before X places B,
  // then A, giving A, B, X. Without a sibling to insert before, the first copy is attached to
  // parent directly.
  for (Slice* child = slice_clipboard->LastChild; child; child = child->PrevSibling) {
    Slice* copy = CloneSliceTree(child);
    if (!copy) continue;
    if (!state.privileged) {
      // Restarted for each pasted child, so the limit on report lines applies per child. Cleaning
      // works on the copy before it joins the tree and leaves the clipboard as it was.
      int count = 0;
      clean_slice_tree_rules(copy, state.special_codes, report, true, count);
    }
    if (!before || before == parent) {
      SetSliceParent(copy, parent);
    } else {
      InsertSliceBefore(before, copy);
    }
    before = copy;
  }
  if (!report.empty())
    sliceedit_prompts.notification(
        "Some slices in the clipboard had disallowed data for this type of collection, and have "
        "been cleaned:\n" +
        report);
}

Slice* slice_editor_insert_collection(SliceEditState& state) {
  // The picker creates an editor root of its own, which starts at the remembered origin, so the
  // current position is stored first.
  if (state.editor_root) editor_view_origin = XYPair{state.editor_root->X, state.editor_root->Y};
  const int number = pick_slice_collection(0);
  if (number < 0) return nullptr;
  Slice* tree = LoadSliceCollection(collectionUser, number);
  if (!tree) return nullptr;
  if (tree->Context) {
    SliceCollectionContext* found = nullptr;
    // The search starts at the loaded tree itself and climbs until a context of the collection
    // type turns up.
    for (Slice* up = tree; up && !found; up = up->Parent)
      found = dynamic_cast<SliceCollectionContext*>(up->Context);
    if (found) {
      found->from_collection = -1;
    } else {
      debug_at_level(6, "Can't find a SliceCollectionContext");
    }
  }
  return tree;
}

int pick_slice_collection(int first_number) {
  CollectionPickerMenu picker;
  picker.shown_id = first_number;
  // Stays -1 unless the loop picks something, which callers read as cancelled. The preview root
  // lives only as long as the loop.
  picker.picked_id = -1;
  picker.preview_root = create_editor_root_slice(false, true);
  picker.state.pt = 1;
  picker.event_loop();
  DeleteSlice(&picker.preview_root, 0);
  return picker.picked_id;
}
