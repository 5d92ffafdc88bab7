// Editing a slice's extra integers and its context variables: the rows of
// the detail editor's [Context Data] and [Extra Data] sections, the
// full-screen extra data editor and the prompt that adds a variable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/typedarray.h"

struct Slice;
struct SliceContextVar;
struct SliceDetailRows;

void set_context_var(Slice* slice, const std::string& name, int32_t value);
void set_context_var(Slice* slice, const std::string& name, const std::string& value);
void set_context_var_bool(Slice* slice, const std::string& name, bool value);
// "YES"/"NO", the number or the string; "" for an unknown kind.
std::string context_var_value_text(const SliceContextVar& var);

// A typed name cleaned to a lower-case script identifier of at most 40
// characters; "" when nothing is left.
std::string clean_context_var_name(const std::string& name);
// Asks for a name and a kind; true when a variable was added.
bool add_context_variable_prompt(Slice* slice);

// The rows of the two sections (appended after their headers).
void context_data_rows(SliceDetailRows& rows, Slice* slice);
void extra_data_rows(SliceDetailRows& rows, Slice* slice);

// The length of the slice's extra array (3 without one).
int32_t slice_extra_length(Slice* slice);

// The captions of the full-screen editor's rows, "Previous Menu" first;
// the entry typed_index (while Alt types one) has its index on a
// background of RGB 120,255,0.
std::vector<std::string> extra_editor_captions(TypedArray extra, int32_t typed_index = -1);
// Appends a 0 unless the array is full; false (with the notice) when full.
bool extra_editor_append(TypedArray* extra);
// The full-screen editor; the array is created with 3 zeros when missing.
void edit_extra_data(TypedArray* extra);
