// Sprite-set documents: opening and checking them, finding and counting
// records, loading a record as a Frame array with its animations, and
// writing one back.
#include "gfx/rgfx.h"

#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/paths.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "storage/folders.h"

using namespace Reload;

namespace {

// A key packs type and old record number into one integer: type 2, record 37 becomes 2000037.
// Dividing by the base gives the type back and subtracting gives the record, which holds only
// while record numbers stay below 1000000.
constexpr int64_t backcompat_key_base = 1000000;

// Records of these types are found, counted and saved through "backcompat_ids", which maps their
// old numbers to spriteset ids. Type 10 shares the same file but uses the spriteset ids directly.
bool is_old_enemy_type(int32_t type) { return type >= 1 && type <= 3; }

Node* spritesets_node(Doc* doc) { return GetChildByName(DocumentRoot(doc), "spritesets"); }

// The reason a document is not a sprite-set document we can read, or "".
std::string rgfx_refusal(Doc* doc) {
  Node* root = DocumentRoot(doc);
  if (NodeName(root) != "rgfx") return "Unexpected root '" + NodeName(root) + "' (Not an rgfx file!)";
  Node* version = GetChildByName(root, "version");
  // A missing version node is refused just like a version above 1, and the message then shows an
  // empty version.
  if (!version || GetInteger(version) > 1)
    return "Unsupported version " + (version ? GetString(version) : std::string()) +
           " (Upgrade to a newer QUENDARO version)";
  if (!HasChild(root, "spritesets")) return "'spritesets' missing";
  return "";
}

}  // namespace

// Indexed by sprite type. Types 1, 2, 3 and 10 share one file, as do 11 and 12, so a document
// alone does not tell which type a record belongs to.
const char* const rgfx_filenames[13] = {
    "heroes.rgfx",     "enemies.rgfx",    "enemies.rgfx",  "enemies.rgfx", "walkabouts.rgfx",
    "weapons.rgfx",    "attacks.rgfx",    "boxborders.rgfx", "portraits.rgfx",
    "backdrops.rgfx",  "enemies.rgfx",    "tilesets.rgfx", "tilesets.rgfx",
};

const char* rgfx_filename(int32_t sprite_type) {
  if (sprite_type < 0 || sprite_type > 12) return "";
  return rgfx_filenames[sprite_type];
}

Doc* rgfx_open(const std::string& path, int options) {
  if (!real_isfile(path)) return nullptr;
  Doc* doc = loaddocument(path, options);
  if (!doc) {
    debug_at_level(errShowError, "Couldn't open graphics file " + path);
    return nullptr;
  }
  // The checks need the loaded tree, so a refused document must be freed here: the caller gets
  // only null and could not free it.
  const std::string reason = rgfx_refusal(doc);
  if (!reason.empty()) {
    debug_at_level(errShowError, "Unsupported graphics file " + trimpath(path) + " - " + reason);
    FreeDocument(doc);
    return nullptr;
  }
  return doc;
}

Doc* rgfx_open_type(int32_t sprite_type, int options) {
  const char* name = rgfx_filename(sprite_type);
  if (!*name) {
    debug_at_level(errShowBug, "rgfx_open_type: bad sprite type " + std::to_string(sprite_type));
    return nullptr;
  }
  return rgfx_open(graphics_file(name), options);
}

Node* rgfx_find_spriteset(Doc* doc, int32_t sprite_type, int32_t record) {
  if (!doc) return nullptr;
  int64_t wanted = record;
  if (is_old_enemy_type(sprite_type)) {
    Node* ids = GetChildByName(DocumentRoot(doc), "backcompat_ids");
    if (!ids) return nullptr;
    // The -1 default marks an old number with no entry. With an entry, the search below uses the
    // mapped id instead of the caller's record number.
    wanted = Ext::GetKeyValue(ids, "key", sprite_type * backcompat_key_base + record, "idx", -1);
    if (wanted < 0) return nullptr;
  }
  return FindChildByInteger(spritesets_node(doc), wanted, "spriteset", true);
}

int32_t rgfx_num_spritesets(Doc* doc, int32_t sprite_type) {
  if (!doc) return 0;
  if (!is_old_enemy_type(sprite_type)) return NumChildren(spritesets_node(doc));
  Node* ids = GetChildByName(DocumentRoot(doc), "backcompat_ids");
  if (!ids) {
    debug("backcompat_ids missing");
    return 0;
  }
  // The result is the highest old number plus one, not the number of keys: for type 2, keys
  // 2000000 and 2000004 give 5. With no key of this type it stays 0.
  int64_t count = 0;
  for (Node* key = FirstChild(ids, "key"); key; key = NextSibling(key, "key")) {
    const int64_t value = GetInteger(key);
    if (value / backcompat_key_base != sprite_type) continue;
    const int64_t old_record = value - sprite_type * backcompat_key_base;
    if (old_record + 1 > count) count = old_record + 1;
  }
  return static_cast<int32_t>(count);
}

Frame* rgfx_load_spriteset(Doc* doc, int32_t sprite_type, int32_t record) {
  Node* node = rgfx_find_spriteset(doc, sprite_type, record);
  if (!node) {
    debugline("rgfx spriteset " + std::to_string(sprite_type) + "/" + std::to_string(record) +
              " missing");
    return nullptr;
  }
  Node* frameset = GetChildByName(node, "frameset");
  if (!frameset) {
    debug_at_level(errShowError,
                   "Can't load sprite " + std::to_string(record) + ": missing frameset data");
    return nullptr;
  }
  Frame* frames = frameset_from_node(frameset);
  if (!frames) return nullptr;

  SpriteSet* set = spriteset_for_frame(frames);
  AnimationSet* anims = set ? set->get_animset() : nullptr;
  Node* defpal = GetChildByName(node, "defpal");
  // -1 stands for no stored default palette; saving in turn writes no node for a negative value.
  frames->defpal = defpal ? static_cast<int32_t>(GetInteger(defpal)) : -1;
  if (anims) {
    anims->description = std::string(sprite_type_info(sprite_type).name) + " spriteset " +
                         std::to_string(record) + " animations";
    load_animations_node(node, anims);
    // The set's reference to its previous parent is dropped before the pointer is overwritten, or
    // it would leak.
    animationset_unref(anims->inherit);
    anims->inherit = global_animations_for_type(sprite_type, doc);
  }
  return frames;
}

Frame* rgfx_load_spriteset_from_file(int32_t sprite_type, int32_t record) {
  Doc* doc = rgfx_open_type(sprite_type, 0);
  if (!doc) return nullptr;
  Frame* frames = rgfx_load_spriteset(doc, sprite_type, record);
  // Freed whether or not the record loaded, so the returned frames must not depend on the
  // document's nodes.
  FreeDocument(doc);
  return frames;
}

AnimationSet* rgfx_load_global_animations(Doc* doc, AnimationSet* into) {
  Node* root = DocumentRoot(doc);
  // Tested before anything is created or filled, so a null result leaves the caller's set
  // untouched.
  if (!HasChild(root, "_animations")) return nullptr;
  if (!into) into = animationset_new("Global animations for this .rgfx");
  load_animations_node(root, into);
  return into;
}

void rgfx_save_spriteset(Doc* doc, Frame* frames, int32_t sprite_type, int32_t record,
                         int32_t defpal) {
  Node* root = DocumentRoot(doc);
  if (!root || !frames) {
    debug_at_level(errShowBug, "rgfx_save_spriteset null ptr");
    return;
  }
  Node* node = rgfx_find_spriteset(doc, sprite_type, record);
  if (node) {
    // The node itself stays, keeping its id, and only its contents are rewritten. A replaced old
    // enemy record thus keeps its mapping and uses up no new number.
    freechildren(node);
  } else {
    if (is_old_enemy_type(sprite_type)) {
      // With gen[220] at 41, saving type 2, record 7 raises it to 42, stores key 2000007 with idx
      // 42, and creates spriteset 42.
      gen[220] += 1;
      Ext::setkeyvaluenode(getorcreatechild(root, "backcompat_ids"), "key",
                           sprite_type * backcompat_key_base + record, gen[220], "idx");
      record = gen[220];
    }
    node = appendchildnode(getorcreatechild(root, "spritesets"), "spriteset", record);
  }

  frameset_to_node(frames, node);

  if (defpal == -1) defpal = frames->defpal;
  if (defpal >= 0) appendchildnode(node, "defpal", defpal);

  // Without a SpriteSet the record is still saved with its frames and palette, just without
  // animations.
  if (!frames->sprset) {
    debug("suspicious rgfx_save_spriteset with no SpriteSet");
  } else if (AnimationSet* anims = frames->sprset->animset; anims && anims->num_animations() > 0) {
    Node* list = appendchildnode(node, "_animations");
    for (int i = 0; i < anims->num_animations(); ++i) save_animation_node(list, anims->animation_at(i));
  }

  if (is_old_enemy_type(sprite_type))
    appendchildnode(node, "info",
                    std::string(sprite_type_info(sprite_type).name) + " " + std::to_string(record));
}
