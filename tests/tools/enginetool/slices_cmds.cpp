// Slice-file subcommands: print a loaded tree, load and save it again, and
// draw it onto a page written as an 8-bit BMP.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/slice_io.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Exit code of a file that loaded only in part (the tree is still used).
constexpr int exit_partly_loaded = 3;

// Each property brings its own leading blank, so calls can be chained in any order after the type
// name: "col" with 7 appends " col=7". The value is an integer, so fractions have to be formatted
// by the caller.
void prop(std::string& line, const char* key, long long value) {
  line += " ";
  line += key;
  line += "=" + std::to_string(value);
}

// A text with its double quotes, backslashes and line feeds escaped, to be
// printed between quotes with one slice staying on one line.
std::string quoted_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      // The backslash is escaped along with the quote; otherwise a backslash followed by n in the
      // text could not be told from an escaped line feed.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

// Keeps a missing array apart from an empty one: null gives "none", length 0 gives "[]", and the
// entries 3 and -1 give "[3,-1]".
std::string extra_text(TypedArray extra) {
  if (!extra) return "none";
  std::string text;
  const int32_t* entries = static_cast<const int32_t*>(extra);
  for (int i = 0; i < array_length(extra); i++) {
    if (i) text += ",";
    text += std::to_string(entries[i]);
  }
  return "[" + text + "]";
}

// The blending settings of Sprite and Map slices.
void drawopts_props(std::string& line, const DrawOptions& opts) {
  prop(line, "blend", opts.with_blending);
  prop(line, "blend_mode", opts.blend_mode);
  char opacity[32];
  // Six significant digits keep the output short and steady: 0.5 prints as 0.5, and a third as
  // 0.333333.
  std::snprintf(opacity, sizeof opacity, "%.6g", double(opts.opacity));
  line += std::string(" opacity=") + opacity;
}

// A map layer a Map slice points at: its size and layer number, or "none"
// (always so for a slice read from a file: layers come from the loaded map).
std::string layer_text(const TileMap* tm) {
  if (!tm) return "none";
  return std::to_string(tm->wide) + "*" + std::to_string(tm->high) + "#" +
         std::to_string(tm->layernum);
}

// Appends the fields that belong to one slice type. Each case fetches the type's data through its
// getter and adds nothing when that is null; a type without a case here also adds nothing, so a
// new type needs its own case to show up in the dump.
void type_props(std::string& line, Slice* sl) {
  switch (sl->SliceType) {
    case slRectangle: {
      RectangleSliceData* d = GetRectangleSliceData(sl);
      if (!d) return;
      prop(line, "style", d->style);
      prop(line, "fg", d->fgcol);
      prop(line, "bg", d->bgcol);
      prop(line, "border", d->border);
      // The raw border counts only while use_raw_box_border is set; otherwise -1 is printed,
      // whatever value the field still holds.
      prop(line, "raw_box_border", d->use_raw_box_border ? d->raw_box_border : -1);
      prop(line, "trans", d->translucent);
      prop(line, "fuzzfactor", d->fuzzfactor);
      prop(line, "fz_stationary", d->fz_stationary);
      prop(line, "fz_zoom", d->fz_zoom);
      break;
    }
    case slLine:
      if (LineSliceData* d = GetLineSliceData(sl)) prop(line, "col", d->col);
      break;
    case slEllipse:
      if (EllipseSliceData* d = GetEllipseSliceData(sl)) {
        prop(line, "bordercol", d->bordercol);
        prop(line, "fillcol", d->fillcol);
      }
      break;
    case slSprite:
      if (SpriteSliceData* d = GetSpriteSliceData(sl)) {
        prop(line, "sprtype", d->spritetype);
        // The asset name is held by pointer, so null leaves the key out altogether, while an empty
        // name still prints asset="".
        if (d->assetfile) line += " asset=\"" + quoted_text(*d->assetfile) + "\"";
        prop(line, "32bit_asset", d->load_asset_as_32bit);
        prop(line, "rec", d->record);
        prop(line, "pal", d->pal);
        // The frame index is checked against the array before it is used. With arraylen 4, frame 3
        // is looked up, but frame 4, a negative frame or a missing source prints frameid=-1. The
        // raw index is printed separately below.
        const bool has_frame = d->source && d->frame >= 0 && d->frame < d->source->arraylen;
        prop(line, "frameid", has_frame ? d->source[d->frame].frameid : -1);
        prop(line, "frame", d->frame);
        prop(line, "fliph", d->flipHoriz);
        prop(line, "flipv", d->flipVert);
        prop(line, "scaled", d->scaled);
        prop(line, "trans", d->trans);
        prop(line, "dissolving", d->dissolving);
        prop(line, "d_back", d->d_back);
        prop(line, "d_auto", d->d_auto);
        prop(line, "d_type", d->d_type);
        prop(line, "d_time", d->d_time);
        prop(line, "d_tick", d->d_tick);
        drawopts_props(line, d->drawopts);
      }
      break;
    case slMap:
      if (MapSliceData* d = GetMapSliceData(sl)) {
        prop(line, "transparent", d->transparent);
        prop(line, "overlay", d->overlay);
        line += " tiles=" + layer_text(d->tiles);
        line += " pass=" + layer_text(d->pass);
        line += " tileset=" + (d->tileset ? std::to_string(d->tileset->num) : std::string("none"));
        drawopts_props(line, d->drawopts);
      }
      break;
    case slText:
      if (TextSliceData* d = GetTextSliceData(sl)) {
        line += " s=\"" + quoted_text(d->s) + "\"";
        prop(line, "col", d->col);
        prop(line, "bgcol", d->bgcol);
        prop(line, "outline", d->outline);
        prop(line, "wrap", d->wrap);
        prop(line, "row_align", d->row_align);
      }
      break;
    case slGrid:
      if (GridSliceData* d = GetGridSliceData(sl)) {
        prop(line, "cols", d->cols);
        prop(line, "rows", d->rows);
        prop(line, "show", d->show);
      }
      break;
    case slPanel:
      if (PanelSliceData* d = GetPanelSliceData(sl)) {
        char percent[32];
        // Formatted here because prop takes integers and would cut a fraction such as 0.25 down to
        // 0.
        std::snprintf(percent, sizeof percent, "%.6g", d->percent);
        prop(line, "vertical", d->vertical);
        prop(line, "primary", d->primary);
        prop(line, "pixels", d->pixels);
        line += std::string(" percent=") + percent;
        prop(line, "padding", d->padding);
        prop(line, "size_by_child", d->size_by_child);
      }
      break;
    case slLayout:
      if (LayoutSliceData* d = GetLayoutSliceData(sl)) {
        prop(line, "dir0", d->dir0);
        prop(line, "dir1", d->dir1);
        prop(line, "padding0", d->padding0);
        prop(line, "padding1", d->padding1);
        prop(line, "skip_hidden", d->skip_hidden);
        prop(line, "min_breadth", d->min_breadth);
        prop(line, "justified", d->justified);
        prop(line, "last_row_justified", d->last_row_justified);
        prop(line, "row_align", d->row_align);
        prop(line, "cell_align", d->cell_align);
      }
      break;
    case slScroll:
      if (ScrollSliceData* d = GetScrollSliceData(sl)) {
        prop(line, "style", d->style);
        prop(line, "check_depth", d->check_depth);
      }
      break;
    case slSelect:
      if (SelectSliceData* d = GetSelectSliceData(sl)) {
        prop(line, "index", d->index);
        prop(line, "override", d->override);
      }
      break;
    default:
      break;
  }
}

// Adds the context's description, then its variables as name:value pairs. Nothing is added without
// a context, and the context_vars key is left out when there are no variables.
void context_props(std::string& line, Slice* sl) {
  if (!sl->Context) return;
  line += " context=\"" + sl->Context->description() + "\"";
  const int count = sl->Context->num_vars();
  if (count == 0) return;
  // vars is read as a contiguous array of count entries, so the index must stay below num_vars().
  const auto* vars = static_cast<const SliceContextVar*>(sl->Context->vars);
  line += " context_vars=";
  for (int i = 0; i < count; i++) {
    const SliceContextVar& var = vars[i];
    if (i) line += ",";
    line += var.name + ":";
    // The value's form shows its kind: a string is quoted, the others carry a word in front, as in
    // a:"x",b:bool 1,c:int 5.
    if (var.kind == ctxvarString)
      line += "\"" + var.str_value + "\"";
    else
      line += (var.kind == ctxvarBool ? "bool " : "int ") + std::to_string(var.int_value);
  }
}

void animation_props(std::string& line, Slice* sl) {
  AnimationSet* set = sl->AnimSet;
  // Only a set that belongs to this slice is listed; one not marked slice_specific is passed over,
  // so its animations do not appear as the slice's own.
  if (!set || !set->slice_specific) return;
  line += " _animations=";
  for (int i = 0; i < set->num_animations(); i++) {
    if (i) line += ",";
    line += set->animation_at(i)->name;
  }
}

// The type, the generic fields in the order of the file's keys, the
// type's fields, then the context and the slice's own animations.
std::string describe_line(Slice* sl) {
  // The type name opens the line without a blank; everything after it brings its own separator.
  std::string line = SliceTypeNameByCode(sl->SliceType);
  prop(line, "template", sl->Template);
  prop(line, "lookup", sl->Lookup);
  prop(line, "x", sl->X);
  prop(line, "y", sl->Y);
  prop(line, "w", sl->Width);
  prop(line, "h", sl->Height);
  prop(line, "vis", sl->Visible);
  prop(line, "editorhidechildren", sl->EditorHideChildren);
  prop(line, "paused", sl->Paused);
  prop(line, "clip", sl->Clip);
  prop(line, "vx", sl->Velocity.x);
  prop(line, "vy", sl->Velocity.y);
  prop(line, "vtickx", sl->VelTicks.x);
  prop(line, "vticky", sl->VelTicks.y);
  prop(line, "tx", sl->Targ.x);
  prop(line, "ty", sl->Targ.y);
  prop(line, "ttick", sl->TargTicks);
  prop(line, "alignh", sl->AlignHoriz);
  prop(line, "alignv", sl->AlignVert);
  prop(line, "anchorh", sl->AnchorHoriz);
  prop(line, "anchorv", sl->AnchorVert);
  prop(line, "clamph", sl->ClampHoriz);
  prop(line, "clampv", sl->ClampVert);
  prop(line, "clamptoscreen", sl->ClampToScreen);
  prop(line, "padt", sl->PaddingTop);
  prop(line, "padl", sl->PaddingLeft);
  prop(line, "padr", sl->PaddingRight);
  prop(line, "padb", sl->PaddingBottom);
  prop(line, "cover", sl->CoverChildren);
  prop(line, "fill", sl->Fill);
  prop(line, "fillmode", sl->FillMode);
  prop(line, "sort", sl->Sort);
  prop(line, "autosort", sl->AutoSort);
  line += " extra=" + extra_text(sl->Extra);
  type_props(line, sl);
  context_props(line, sl);
  animation_props(line, sl);
  return line;
}

// Iterative, so that a deep tree prints without deep recursion.
void print_tree(Slice* top) {
  // depth must change in step with every move between parent and child, since it alone sets the
  // indent of two blanks per level.
  int depth = 0;
  for (Slice* sl = top; sl;) {
    std::printf("%s%s\n", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(),
                describe_line(sl).c_str());
    if (sl->FirstChild) {
      sl = sl->FirstChild;
      depth++;
      continue;
    }
    // From a leaf, climbs until some ancestor has a next sibling. For a top with children A and B,
    // where A has the child A1, the walk leaves A1 at depth 2, climbs to A at depth 1 and goes on
    // to B at that same depth.
    while (sl && sl != top && !sl->NextSibling) {
      sl = sl->Parent;
      depth--;
    }
    // Arriving back at top ends the walk, so siblings of top are never printed. A top without
    // children ends here at once.
    sl = (sl && sl != top) ? sl->NextSibling : nullptr;
  }
}

// A fresh Container to load into, as the collection loader makes.
Slice* load_tree(const std::string& path, bool& ok) {
  // Returns null with ok untouched, so callers set ok beforehand and test the pointer first. A
  // non-null tree belongs to the caller even when ok is false.
  if (!std::filesystem::is_regular_file(path)) return nullptr;
  Slice* top = NewSlice(nullptr);
  ok = sliceloadfromfile(top, path, false, -1);
  return top;
}

int slice_dump(const EngineArgs& args) {
  bool ok = false;
  Slice* top = load_tree(args[0], ok);
  if (!top) return engine_fail("cannot read " + args[0]);
  print_tree(top);
  std::fflush(stdout);
  DeleteSlice(&top);
  return ok ? 0 : exit_partly_loaded;
}

int slice_save(const EngineArgs& args) {
  bool ok = false;
  Slice* top = load_tree(args[0], ok);
  if (!top) return engine_fail("cannot read " + args[0]);
  std::error_code ec;
  // An older OUT is removed so that the file test after the save can only succeed on a newly
  // written one. This comes after the load, when IN has been read. The error code form keeps a
  // missing file from throwing.
  std::filesystem::remove(args[1], ec);
  SliceSaveToFile(top, args[1], false);
  DeleteSlice(&top);
  if (!std::filesystem::is_regular_file(args[1], ec)) return engine_fail("cannot write " + args[1]);
  return ok ? 0 : exit_partly_loaded;
}

// Accepts only a whole number from 1 to 4096. On failure value may already have been overwritten,
// so it must not be used then.
bool parse_size(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    // stoi stops at the first character that is no digit: for "64x" used is 2 but the length is 3,
    // so the text is refused. Text with no number, or one too large for int, throws and ends in
    // the catch.
    return used == text.size() && value > 0 && value <= 4096;
  } catch (...) {
    return false;
  }
}

int slice_render(const EngineArgs& args) {
  int width = 0, height = 0;
  // The sizes are checked before any graphics state is set or any slice is made, so this failure
  // has nothing to undo.
  if (!parse_size(args[1], width) || !parse_size(args[2], height))
    return engine_fail("W and H must be whole numbers from 1 to 4096");
  const std::string& out = args[3];

  set_gfxio_defaults();
  // The same palette serves for drawing, for deriving the UI colours and for the exported BMP, so
  // the indices on the page and the colours in the file agree.
  RGBcolor pal[256];
  default_master_palette(pal);
  setdrawpalette(pal);
  DefaultUIColors(pal, uilook, boxlook);

  bool ok = false;
  Slice* top = load_tree(args[0], ok);
  if (!top) return engine_fail("cannot read " + args[0]);

  // The screen's root, the size of the page, as the game places a loaded
  // collection under it.
  Slice* root = NewSlice(nullptr);
  // Gives the loaded tree a parent with the page's dimensions, so that filling and alignment are
  // worked out against W and H.
  root->Width = width;
  root->Height = height;
  root->Visible = 1;
  slice_tree_root = root;
  // From here root owns top, so deleting root frees the loaded tree too; a separate delete of top
  // would free it twice.
  SetSliceParent(top, root);

  const int page = allocatepage(width, height, 8);
  if (page < 0) {
    // The global is cleared before root is deleted here and on the normal path, so that it never
    // points at a freed slice.
    slice_tree_root = nullptr;
    DeleteSlice(&root);
    return engine_fail("cannot make a page of " + args[1] + "x" + args[2]);
  }
  DrawSlice(root, page);

  std::error_code ec;
  std::filesystem::remove(out, ec);
  // The export reads the page's frame, so it has to come after the drawing and before free_page.
  frame_export_bmp8(out, vpage_frame(page), pal);
  free_page(page);
  slice_tree_root = nullptr;
  DeleteSlice(&root);
  if (!std::filesystem::is_regular_file(out, ec)) return engine_fail("cannot write " + out);
  return ok ? 0 : exit_partly_loaded;
}

const EngineCommand slice_dump_command(
    "slice-dump",
    "IN.slice  (the tree, one slice a line, two blanks per depth: the type, then "
    "name=value for every field read; exit 3 when the file loaded only in part)",
    1, slice_dump);
const EngineCommand slice_save_command(
    "slice-save", "IN.slice OUT.slice  (load, then save again; exit 3 when loaded only in part)", 2,
    slice_save);
// The number before the handler is how many arguments it relies on: slice_render reads up to
// args[3] without checking the size, hence 4. Reading a further argument means raising it.
const EngineCommand slice_render_command(
    "slice-render",
    "IN.slice W H OUT.bmp  (lay out and draw the tree on a WxH page, as an 8-bit BMP, with "
    "the default master palette)",
    4, slice_render);

}  // namespace
