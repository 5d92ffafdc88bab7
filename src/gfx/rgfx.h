// Sprite-set documents (".rgfx"): one tree document per kind of sprite,
// holding each record's frames, default palette and animations, and the
// animations shared by every record of the file. Documents are opened for
// one operation and freed by the caller (Reload::FreeDocument).
//
// The documents come from games, so nothing read from them is trusted: a
// bad size, count or id gives the messages below and a null or blank
// result, never an allocation sized by the file.
#pragma once
#include <cstdint>
#include <string>

#include "core/needs_gfx.h"   // Frame, AnimationSet
#include "storage/reload.h"

// The document's file name per sprite type 0..12 ("heroes.rgfx" ...).
extern const char* const rgfx_filenames[13];
// rgfx_filenames[type], or "" for a type outside 0..12.
const char* rgfx_filename(int32_t sprite_type);

// The document at path, or null: silently when there is no file, else with
// "Couldn't open graphics file ..." or "Unsupported graphics file ... - ..."
// at error level 7. options: 0 lazy, 1 (Reload::optLoadWhole) whole.
Reload::Doc* rgfx_open(const std::string& path, int options = 0);
// rgfx_open on the type's file in the game's working folder (graphics_file).
Reload::Doc* rgfx_open_type(int32_t sprite_type, int options = 0);

// The "spriteset" node of a record (old enemy types 1..3 through
// "backcompat_ids"), the last one in document order; or null.
Reload::Node* rgfx_find_spriteset(Reload::Doc* doc, int32_t sprite_type, int32_t record);
// Number of records of the type in the document; 0 for a null document.
int32_t rgfx_num_spritesets(Reload::Doc* doc, int32_t sprite_type);

// A new Frame array (one reference for the caller) with its SpriteSet and
// animations, or null.
Frame* rgfx_load_spriteset(Reload::Doc* doc, int32_t sprite_type, int32_t record);
// Opens the type's document lazily, loads the record and frees the document.
Frame* rgfx_load_spriteset_from_file(int32_t sprite_type, int32_t record);
// The file's global animations filled into `into` (emptied first) or, when
// into is null, into a new set holding one reference for the caller; null
// when the document has none.
AnimationSet* rgfx_load_global_animations(Reload::Doc* doc, AnimationSet* into);

// Writes or replaces a record; defpal -1 takes the first Frame's defpal.
// A new record of the old enemy types 1..3 becomes the next "Enemy" record
// (gen(220) + 1) with its old number kept under "backcompat_ids".
void rgfx_save_spriteset(Reload::Doc* doc, Frame* frames, int32_t sprite_type, int32_t record,
                         int32_t defpal = -1);

// One "frame" of a "frameset" (used by frameset_from_node/_to_node,
// gfx/frame_files.h). prev_id is the id of the frame read before (-1 first).
void read_frame_node(Frame* frame, Reload::Node* node, int32_t bits, int32_t& prev_id);
void frame_to_node(Frame* frame, Reload::Node* frameset, int32_t bits);

// Bounds on what a document may ask for; larger values are refused before
// anything is allocated.
constexpr int32_t RGFX_MAX_FRAME_SIDE = 4096;
constexpr int32_t RGFX_MAX_FRAMES = 4096;
