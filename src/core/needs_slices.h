// What the core and graphics libraries ask of the slice tree (src/slices).
// Slices are forward-declared: the slice library owns their records.
#pragma once
#include <string>

struct Slice;
struct SpriteSliceData;   // the type data of a sprite slice
struct AnimationSet;
struct AnimationState;    // the animation player of one slice
namespace Reload {
struct Node;
}

// One tick of motion and animation for a slice and its subtree.
void AdvanceSlice(Slice* slice);
// The slice's animation player, created on first use (the slice then also
// has an AnimationSet).
AnimationState* get_slice_animstate(Slice* slice);
// The slice's AnimationSet; with own, a set that belongs to this slice alone.
AnimationSet* get_slice_own_animset(Slice* slice, bool own);

// Sets a text slice's text and every other property not given its keep value
// (-999 for the colours, -2 for outline and wrap, 127 for row_align).
void ChangeTextSlice(Slice* slice, const std::string& text, int col = -999, int outline = -2,
                     int wrap = -2, int bgcol = -999, int row_align = 127);
// An orphan copy; when *tracked is the source, it is changed to the copy.
Slice* CloneSliceTree(Slice* slice, bool recurse, bool keep_special, Slice** tracked,
                      bool copy_own_animations);
// Deletes the slice and its subtree and nulls the holder. debug_indent -1 or
// above 0 logs the deleted slices.
void DeleteSlice(Slice** holder, int debug_indent = 0);
// Lays out and draws a tree onto a video page.
void DrawSlice(Slice* slice, int page);

// Sets a named slice property from the value of a tree-document node.
void set_slice_prop_from_node(Slice* slice, const std::string& property, Reload::Node* value);
// Applies a keyframe track at `time` ms; true while the track still runs.
bool apply_slice_keyframes(Slice* slice, Reload::Node* track, int time);

// The sprite record of a Sprite slice; null, without a report, for any
// other slice or null.
SpriteSliceData* sprite_slice_data_of(Slice* slice);
// Frame queries of sprite slices (the image is loaded first when needed).
int sprite_slice_frameid(SpriteSliceData* sprite, Slice* slice);
// Negative indexes are ignored.
void sprite_slice_set_frame(SpriteSliceData* sprite, Slice* slice, int index);
// The frame's index, or -1 when there is none (then nothing changes).
int sprite_slice_set_frameid(SpriteSliceData* sprite, Slice* slice, int frameid, bool exact);

// Replaces the text codes (core/textcodes.h) of every Text slice in the tree
// under and including slice, depth first. save_slot < 0 reads the running
// game. With from_template the slice's unexpanded text is the source (an
// empty one is first filled with the current text, so the codes stay for
// later expansions).
using EmbedSliceCodeCallback = void (*)(const std::string& code, std::string& replacement,
                                        void* arg1, void* arg2, void* arg3);
void embedslicetext(Slice* slice, int save_slot = -1, bool from_template = false,
                    EmbedSliceCodeCallback callback = nullptr, void* arg1 = nullptr,
                    void* arg2 = nullptr, void* arg3 = nullptr);
