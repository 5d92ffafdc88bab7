// The tree-document form of zone maps: the writer, the reader of the tile
// rows and the loader of a whole document.
//
// Documents come from games and from the temporary folder: the size is
// checked before anything is allocated, bad zone ids are skipped, and spans
// that run off the map are reported tile by tile, never written past it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "gamedata/extra_vectors.h"
#include "gamedata/maps/zonemap.h"
#include "storage/reload.h"

namespace {

// Appends run n to the spans, split into runs of at most 255 with an
// empty run of the other kind between them.
void write_run(std::string& spans, int32_t n) {
  while (n > 255) {
    spans.push_back(static_cast<char>(255));
    spans.push_back(0);
    n -= 255;
  }
  spans.push_back(static_cast<char>(n));
}

// The spans of zone id along row y from column x0 to x1, the runs counted
// from the rectangle's left edge rect_x.
std::string row_spans(const ZoneMap& zmap, int32_t id, int32_t y, int32_t rect_x, int32_t x0,
                      int32_t x1) {
  std::string spans;
  spans.reserve(static_cast<size_t>(zmap.wide) + 4);
  bool inside = false;
  int32_t run = x0 - rect_x;
  for (int32_t x = x0; x <= x1; ++x) {
    const bool here = CheckZoneAtTile(zmap, id, x, y) != 0;
    if (here != inside) {
      write_run(spans, run);
      inside = here;
      run = 1;
    } else {
      ++run;
    }
  }
  if (inside) write_run(spans, run);
  return spans;
}

bool add_zone_tile(ZoneMap& zmap, int32_t id, int32_t x, int32_t y) {
  if (SetZoneTile(zmap, id, x, y, true)) return true;
  char message[96];
  std::snprintf(message, sizeof message, "DeserializeZoneTiles: Couldn't set zone %d at %d,%d",
                static_cast<int>(id), static_cast<int>(x), static_cast<int>(y));
  debug(message);
  return false;
}

// Adds the tiles of one row's spans; false when any could not be set.
bool read_spans(ZoneMap& zmap, int32_t id, int32_t y, Reload::Node* spans_node) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(Reload::GetZString(spans_node));
  const int length = bytes ? Reload::GetZStringSize(spans_node) : 0;
  bool ok = true;
  int64_t x = 0;
  for (int i = 0; i + 1 < length; i += 2) {
    x += bytes[i];
    for (int n = 0; n < bytes[i + 1]; ++n, ++x) {
      // Past the right edge every further tile fails alike; x stays small
      // enough for the message because a row holds at most 255 * length.
      if (!add_zone_tile(zmap, id, static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX)), y))
        ok = false;
    }
  }
  return ok;
}

}  // namespace

void SerializeZoneTiles(const ZoneMap& zmap, Reload::Node* parent, std::optional<ZoneRect> rect) {
  const ZoneRect r = rect.value_or(ZoneRect{0, 0, zmap.wide, zmap.high});
  Reload::Node* rows = Reload::appendchildnode(parent, "rows");
  const int32_t x0 = std::max(r.x, 0);
  const int32_t x1 = std::min(zmap.wide - 1, r.x + r.w - 1);
  std::vector<int32_t> written, here;
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    Reload::Node* row = Reload::appendchildnode(rows, "y", y - r.y);
    if (y < 0 || y >= zmap.high) continue;
    written.clear();
    for (int32_t x = x0; x <= x1; ++x) {
      zones_at_tile(zmap, here, x, y, kZoneIdMax);
      for (int32_t id : here) {
        if (std::find(written.begin(), written.end(), id) != written.end()) continue;
        written.push_back(id);
        Reload::Node* zone = Reload::appendchildnode(row, "zone", id);
        const std::string spans = row_spans(zmap, id, y, r.x, x, x1);
        Reload::SetContentBytes(Reload::appendchildnode(zone, "spans"), spans.data(),
                                static_cast<int>(spans.size()));
      }
    }
  }
}

void SaveZoneMap(const ZoneMap& zmap, const std::string& filename, std::optional<ZoneRect> rect) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "zonemap");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode(root, "w", rect ? rect->w : zmap.wide);
  Reload::appendchildnode(root, "h", rect ? rect->h : zmap.high);
  Reload::Node* zones = Reload::appendchildnode(root, "zones");
  for (const ZoneInfo& info : zmap.zones) {
    Reload::Node* zone = Reload::appendchildnode(zones, "zone", info.id);
    // A record that only ever had tiles counted and lost them all is
    // dropped when it carries nothing else.
    if (info.numtiles == 0) Reload::markprovisional(zone);
    if (!info.name.empty()) Reload::appendchildnode(zone, "name", info.name);
    save_extra_vector(zone, "extravec", info.extra);
  }
  SerializeZoneTiles(zmap, root, rect);
  Reload::SerializeBin(filename, doc);
  Reload::FreeDocument(doc);
}

void DeserializeZoneTiles(ZoneMap& zmap, Reload::Node* root) {
  Reload::Node* rows = Reload::GetChildByName(root, "rows");
  if (!rows) {
    debug("DeserializeZoneTiles: No 'rows' node!");
    return;
  }
  bool ok = true;
  for (Reload::Node* row = Reload::FirstChild(rows, "y"); row; row = Reload::NextSibling(row, "y")) {
    const int64_t y = Reload::GetInteger(row);
    for (Reload::Node* zone = Reload::FirstChild(row, "zone"); zone;
         zone = Reload::NextSibling(zone, "zone")) {
      const int64_t id = Reload::GetInteger(zone);
      if (id < 1 || id > kZoneIdMax) {
        debug("DeserializeZoneTiles: bad zone id " + std::to_string(id));
        continue;
      }
      const auto row_y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
      if (!read_spans(zmap, static_cast<int32_t>(id), row_y, Reload::GetChildByName(zone, "spans")))
        ok = false;
    }
  }
  if (!ok) notification("Zone data seems corrupt, there was an error loading it (see error log with Ctrl-F8)");
}

void LoadZoneMap(ZoneMap& zmap, const std::string& filename) {
  Reload::Doc* doc = Reload::loaddocument(filename, Reload::optLoadWhole);
  if (!doc) return;
  Reload::Node* root = Reload::DocumentRoot(doc);
  if (Reload::NodeName(root) != "zonemap") {
    debug(filename + " does not appear to be a zonemap: root is named " + Reload::NodeName(root));
    Reload::FreeDocument(doc);
    return;
  }
  const int64_t w = Reload::GetChildInteger(root, "w", 0);
  const int64_t h = Reload::GetChildInteger(root, "h", 0);
  // Sizes beyond what a map can be would allocate from an untrusted number.
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || w * h > kZoneMapMaxTiles) {
    debug("LoadZoneMap: " + filename + " - bad size " + std::to_string(w) + "*" + std::to_string(h));
    Reload::FreeDocument(doc);
    return;
  }
  Reload::Node* zones = Reload::GetChildByName(root, "zones");
  if (!zones) {
    debug("LoadZoneMap: 'zones' missing");
    Reload::FreeDocument(doc);
    return;
  }
  clean_zonemap(zmap, static_cast<int32_t>(w), static_cast<int32_t>(h));
  for (Reload::Node* zone = Reload::FirstChild(zones, "zone"); zone;
       zone = Reload::NextSibling(zone, "zone")) {
    const int64_t id = Reload::GetInteger(zone);
    if (id < 1 || id > kZoneIdMax) {
      debug("LoadZoneMap: " + filename + " - bad zone id");
      Reload::FreeDocument(doc);
      return;
    }
    ZoneInfo& info = zone_info_of(zmap, static_cast<int32_t>(id));
    info.name = Reload::GetChildString(zone, "name", "");
    const std::string description = "zone " + std::to_string(id);
    if (Reload::Node* extra = Reload::GetChildByName(zone, "extravec")) {
      load_extra_vector(extra, &info.extra, description);
    } else {
      load_extra_old(zone, &info.extra, description);
    }
  }
  DeserializeZoneTiles(zmap, root);
  Reload::FreeDocument(doc);
}
