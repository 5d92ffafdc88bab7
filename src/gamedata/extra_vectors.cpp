// Reading and writing the run-length node form of extra-data vectors.
#include "gamedata/extra_vectors.h"

#include <cstdint>

#include "core/array_convert.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/typetable.h"
#include "storage/reload.h"

namespace {

void extra_error(const std::string& message) { report_error_popup(message, errShowError); }

}  // namespace

int load_extra_vector(Reload::Node* node, TypedArray* vector, const std::string& description) {
  const int64_t length = Reload::GetInteger(node);
  if (length < 0 || length > max_extra_length) {
    extra_error("Error loading " + description + ": extra data length " + std::to_string(length) +
                " out of range");
    return 0;
  }
  // The length alone decides the vector's size, so a few bytes of file could
  // ask for 20 MB; the document's allowance bounds what all of them take.
  const Reload::Allowance allowed =
      Reload::DrawFromAllowance(node, length * int64_t(sizeof(int32_t)));
  if (allowed != Reload::Allowance::granted) {
    const std::string message = "Error loading " + description + ": extra data length " +
                                std::to_string(length) + " left out, more than " +
                                Reload::DocName(Reload::NodeDoc(node)) + " may allocate";
    // Shown once per file; a file of a thousand such vectors is not a
    // thousand error screens.
    if (allowed == Reload::Allowance::refused)
      extra_error(message);
    else
      debug(message);
    return 0;
  }
  array_free(vector);
  array_new(vector, static_cast<int>(length), 0, &type_table_integer);
  int32_t* entries = static_cast<int32_t*>(*vector);

  int64_t index = 0;
  int32_t last = 0;
  // Each write is checked against both the format's cap and the declared
  // length: a file whose children describe more entries than it declares is
  // corrupt, and the vector must never be written past its end.
  auto room_for_one = [&]() {
    if (index >= max_extra_length) {
      extra_error("Error loading " + description + ": max extra data length exceeded");
      return false;
    }
    if (index >= length) {
      extra_error("Error loading " + description + ": extra data longer than its length " +
                  std::to_string(length));
      return false;
    }
    return true;
  };

  for (Reload::Node* child = Reload::FirstChild(node); child; child = Reload::NextSibling(child)) {
    const std::string name = Reload::NodeName(child);
    if (name == "int") {
      if (!room_for_one()) return 0;
      last = static_cast<int32_t>(Reload::GetInteger(child));
      entries[index++] = last;
    } else if (name == "repeat") {
      const int64_t count = Reload::GetInteger(child);
      if (count < 0) {
        extra_error("Error loading " + description + ": extra data repeat count " +
                    std::to_string(count) + " is negative");
        return 0;
      }
      for (int64_t n = 0; n < count; n++) {
        if (!room_for_one()) return 0;
        entries[index++] = last;
      }
    } else {
      extra_error("Error loading " + description + ": unknown extra data type " + name);
      return 0;
    }
  }
  return -1;
}

int load_extra_vector_or_clear(Reload::Node* node, TypedArray* vector,
                               const std::string& description) {
  array_free(vector);
  if (!node) return -1;
  return load_extra_vector(node, vector, description);
}

void load_extra_old(Reload::Node* object_node, TypedArray* vector, const std::string& description) {
  array_free(vector);
  for (Reload::Node* child = Reload::FirstChild(object_node, "extra"); child;
       child = Reload::NextSibling(child, "extra")) {
    const int64_t index = Reload::GetInteger(child);
    if (index < 0 || index > 2) {
      extra_error("Can't load " + description + ": bad extra " + std::to_string(index));
      continue;
    }
    set_int_array_elem(vector, static_cast<int>(index),
                       static_cast<int32_t>(Reload::GetChildInteger(child, "int")));
  }
}

void save_extra_vector(Reload::Node* parent, std::string_view key, TypedArray vector) {
  if (!vector) return;
  const int length = array_length(vector);
  const int32_t* entries = static_cast<const int32_t*>(vector);
  if (length == 3 && entries[0] == 0 && entries[1] == 0 && entries[2] == 0) return;

  Reload::Node* node = Reload::appendchildnode_int(parent, key, length);
  if (!node) return;
  int32_t last = 0;
  int64_t pending = 0;
  for (int i = 0; i < length; i++) {
    if (entries[i] == last) {
      pending++;
      continue;
    }
    if (pending) Reload::appendchildnode_int(node, "repeat", pending);
    Reload::appendchildnode_int(node, "int", entries[i]);
    last = entries[i];
    pending = 0;
  }
  if (pending) Reload::appendchildnode_int(node, "repeat", pending);
}
