// The save document: what the writer puts in every node, that the readers
// give it back without a report, and the reports of damaged documents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"
#include "savegame/save_document.h"
#include "savegame/saved_handles.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "storage/reload.h"
#include "support_save_game.h"

using Reload::Node;

namespace {

// Builds save documents from a running game, looks into them by node path, and reads them back to
// compare both the game's globals and the reports the readers make. A round trip goes fill_game,
// save_document, SetUp, load_reports: the middle SetUp matters because writer and readers work on
// the same globals, and without it a value the reader skipped would still be there from fill_game.
// The damage tests change the node tree between saving and loading. The last test leaves documents
// aside and restores saved slice handles straight into the global handle table.
class SaveDocument : public SaveGameTest {};

// The number in brackets is matched against the node's own integer, not its position:
// global[50000] is found although there are just two globals. A path that leads nowhere gives
// null, which the tests use to show that a node was left out.
Node* at(Node* root, const char* path) { return Reload::Ext::NodeByPath(root, path); }

TEST_F(SaveDocument, WriterFillsEveryNodeAndReadingItBackReportsNothing) {
  fill_game();
  Reload::Doc* doc = save_document();
  Node* root = Reload::DocumentRoot(doc);
  std::vector<std::string> order;
  for (Node* ch = Reload::FirstChild(root); ch; ch = Reload::NextSibling(ch)) order.push_back(ch->name);
  // The whole list is compared, so a child that is added, lost or moved fails here.
  EXPECT_EQ(order, (std::vector<std::string>{"ver", "game_client", "state", "script", "slices", "maps",
                                             "tags", "onetime", "party", "inventory", "shops",
                                             "vehicle"}));
  EXPECT_EQ(Reload::GetInteger(at(root, "/ver")), 7);
  EXPECT_EQ(Reload::GetString(at(root, "/game_client")), "QUENDARO");
  // Positions are kept relative to map 5's offset (1, 0).
  EXPECT_EQ(Reload::GetInteger(at(root, "/state/caterpillar/hero[1]/x")), 120 - 20);
  // A cap gets a node when it differs from the game's own value, as level_cap does here; an
  // unchanged one is left out.
  EXPECT_EQ(Reload::GetInteger(at(root, "/state/level_cap")), 50);
  EXPECT_EQ(at(root, "/state/damage_cap"), nullptr) << "unchanged from the game's own";
  EXPECT_EQ(Reload::GetInteger(at(root, "/script/globals/global[50000]/int")), -5);
  // Only globals that are not zero get a node, so two entries are enough for the whole range of
  // ids.
  EXPECT_EQ(Reload::CountChildrenNamed(at(root, "/script/globals"), "global"), 2);
  // A suspend flag is stored by its node being present; the count of two shows that flags which
  // are off leave nothing behind.
  EXPECT_NE(at(root, "/script/suspend/player"), nullptr);
  EXPECT_NE(at(root, "/script/suspend/caterpillar"), nullptr);
  EXPECT_EQ(Reload::NumChildren(at(root, "/script/suspend")), 2);
  EXPECT_EQ(Reload::GetInteger(at(root, "/tags/count")), 1000);
  // Tags are packed eight to a byte: 1000 of them fill 125 bytes, and the string is expected to be
  // one byte longer than that. The one-time tags below take 2000 bytes, room for 16000 bits.
  EXPECT_EQ(Reload::GetZStringSize(at(root, "/tags/data")), 126);
  EXPECT_EQ(Reload::GetZStringSize(at(root, "/onetime/data")), 2000);
  // Party slots 0 to 40 are all written. Slot 2 has no id and no elements, yet its spell lists are
  // still there.
  EXPECT_EQ(Reload::CountChildrenNamed(at(root, "/party"), "slot"), 41);
  EXPECT_EQ(at(root, "/party/slot[2]/id"), nullptr);
  EXPECT_EQ(at(root, "/party/slot[2]/elements"), nullptr);
  EXPECT_EQ(Reload::GetInteger(at(root, "/party/slot[2]/spell_lists/list[1]/spells/spell[3]/attack")), 7);
  // The size is the number of the last slot, 599, and not a count. Just the two slots in use get
  // nodes.
  EXPECT_EQ(Reload::GetInteger(at(root, "/inventory/size")), 599);
  EXPECT_EQ(Reload::CountChildrenNamed(at(root, "/inventory/slots"), "slot"), 2);
  // A shop without stock still gets its node, with an empty slots child.
  EXPECT_EQ(Reload::CountChildrenNamed(at(root, "/shops"), "shop"), 4);
  EXPECT_EQ(Reload::NumChildren(at(root, "/shops/shop[0]/slots")), 0);
  // Every entry up to the shop's last stuff slot (49 here) that holds stock.
  EXPECT_EQ(Reload::GetInteger(at(root, "/shops/shop[3]/slots/slot[49]/stock")), -1);
  // The recorded ware is the signature {0, 2, 3}, whose second value is the id. An entry with no
  // recorded ware leaves the orig nodes out, and reading turns that back into -1.
  EXPECT_EQ(Reload::GetInteger(at(root, "/shops/shop[1]/slots/slot[0]/orig_id")), 2);
  EXPECT_EQ(at(root, "/shops/shop[3]/slots/slot[49]/orig_type"), nullptr) << "no recorded ware";
  std::vector<std::string> vehicle;
  for (Node* ch = Reload::FirstChild(at(root, "/vehicle/state")); ch; ch = Reload::NextSibling(ch))
    vehicle.push_back(ch->name);
  // Flags that are off are not written: mounting, falling, init_dismount and trigger_cleanup are
  // missing here and must read back as false.
  EXPECT_EQ(vehicle, (std::vector<std::string>{"active", "npc", "old_speed", "rising", "ahead"}));
  EXPECT_EQ(Reload::GetInteger(at(root, "/vehicle/id")), 1);
  EXPECT_EQ(Reload::GetInteger(at(root, "/vehicle/state/npc")), 4);
  EXPECT_EQ(Reload::GetInteger(at(root, "/maps/map")), 5);

  // A fresh game reads it back and writes the same document again. The
  // author has since made the vehicle faster: it rides at the new speed.
  SetUp();
  gen[87] = 99;
  // Vehicle 1 gets speed 6 in the game data, while the save was made at speed 4.
  write_vehicle_lump(1, 6);
  EXPECT_EQ(load_reports(root), std::vector<std::string>{});
  EXPECT_EQ(gold, 125);
  EXPECT_EQ(herox(1), 120);
  EXPECT_EQ(global_variables[50000], -5);
  EXPECT_EQ(tag_is_on(999), -1);
  EXPECT_EQ(gam.hero[2].name, "Ann(deleted)");
  EXPECT_EQ(gam.hero[2].locked, -1);
  EXPECT_EQ(inventory[599].num, 99);
  EXPECT_EQ(gam.shop_stock[3][49], -1);
  EXPECT_EQ(gam.shop_stock_sig[1][0], (StockSignature{0, 2, 3}));
  EXPECT_EQ(gam.shop_stock_sig[3][49].orig_type, -1);
  EXPECT_EQ(vstate.id, 1);
  EXPECT_EQ(vstate.active, -1);
  EXPECT_EQ(vstate.npc, 4);
  // old_speed comes from the document and stays 4, whereas speed below is taken from the vehicle's
  // present record and becomes 6.
  EXPECT_EQ(vstate.old_speed, 4);
  EXPECT_TRUE(vstate.rising && vstate.ahead);
  EXPECT_FALSE(vstate.mounting || vstate.falling || vstate.init_dismount || vstate.trigger_cleanup);
  EXPECT_EQ(vstate.dat.speed, 6);
  EXPECT_EQ(vstate.speed, 6);
  EXPECT_EQ(vstate.elevation, 8);
  // Writing again catches values the checks above don't name: whatever the readers lost would be
  // missing from the second document. It also shows that the vehicle's new speed is not part of
  // the save.
  Reload::Doc* again = save_document();
  EXPECT_TRUE(Reload::Ext::CompareNodes(root, Reload::DocumentRoot(again), true, true));
  Reload::FreeDocument(again);
  Reload::FreeDocument(doc);
}

TEST_F(SaveDocument, OnFootTheVehicleNodeIsEmptyAndReadsBackAsNoVehicle) {
  // Without fill_game the party is on foot, so the vehicle node is written but has no children.
  Reload::Doc* doc = save_document();
  Node* root = Reload::DocumentRoot(doc);
  EXPECT_EQ(Reload::NumChildren(at(root, "/vehicle")), 0);
  vstate.npc = 9;   // a value the reset would have cleared: the reader leaves it
  load_reports(root);
  // An id of -1 means no vehicle. The reader sets that alone and returns before the other fields,
  // so npc keeps its 9.
  EXPECT_EQ(vstate.id, -1);
  EXPECT_EQ(vstate.npc, 9);
  Reload::FreeDocument(doc);
}

// Doors and scripts change the map the party is on; the save must record
// that map, not the one the game started on.
TEST_F(SaveDocument, TheMapTheDoorsLeftThePartyOnIsTheOneSaved) {
  fill_game();
  doors_current_map = 7;   // what going through a door to map 7 does
  Reload::Doc* doc = save_document();
  Node* root = Reload::DocumentRoot(doc);
  // fill_game puts the party on map 5. The writer has to take doors_current_map for the map
  // number, for the map's own node and for the offset that positions are relative to.
  EXPECT_EQ(Reload::GetInteger(at(root, "/state/current_map")), 7);
  EXPECT_EQ(Reload::GetInteger(at(root, "/maps/map")), 7);
  // Positions relative to map 7's offset (2, 0), not map 5's.
  EXPECT_EQ(Reload::GetInteger(at(root, "/state/caterpillar/hero[1]/x")), 120 - 40);

  SetUp();
  EXPECT_EQ(load_reports(root), std::vector<std::string>{});
  // Loading sets both copies of the map number, the one the doors use and the one in gam.
  EXPECT_EQ(doors_current_map, 7);
  EXPECT_EQ(gam.map, 7);
  // Map 7's offset of 2 tiles is 40 pixels: 120 was stored as 80, and adding 40 on loading gives
  // 120 again.
  EXPECT_EQ(herox(1), 120);
  Reload::FreeDocument(doc);
}

TEST_F(SaveDocument, AnEmptyRootReportsEveryMissingChildInOrder) {
  Reload::Doc* doc = Reload::CreateDocument();
  Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  std::vector<std::string> top;
  // The inner readers report their own missing nodes too; keeping the lines that name
  // gamestate_from_reload leaves the top level.
  for (const std::string& r : load_reports(root))
    if (r.find("in gamestate_from_reload") != std::string::npos) top.push_back(r);
  std::vector<std::string> want;
  const char* names[] = {"state", "script", "maps", "tags", "onetime", "party", "inventory", "shops", "vehicle"};
  // The number in the report goes up by one with each name, from 319 for state to 327 for vehicle,
  // so names, numbers and order are all fixed here. ver, game_client and slices may be missing
  // without such a report.
  for (int i = 0; i < 9; ++i)
    want.push_back("savegame:" + std::to_string(319 + i) +
                   ", in gamestate_from_reload: Did not see expected node node:/" + names[i]);
  EXPECT_EQ(top, want);
  Reload::FreeDocument(doc);
}

// One way to damage a good document and what loading it must then give. The reports must match
// completely and in order, so an empty list means the damage is passed over in silence. The check
// looks at the game's globals after loading.
struct BadCase {
  const char* what;
  std::function<void(Node* root)> damage;
  std::vector<std::string> reports;
  std::function<void()> check{};   // most cases check only the reports
};

TEST_F(SaveDocument, DamagedDocumentsAreReportedAndTheRestLoads) {
  const std::vector<BadCase> cases = {
      {"an unknown top-level child", [](Node* r) { Reload::SetChildNode(r, "zzz"); },
       {"savegame:331, in gamestate_from_reload: unexpected node node:/zzz"}},
      {"another root name", [](Node* r) { r->name = "rsave"; },
       {"root node is not rsav"}},
      {"a newer version", [](Node* r) { Reload::SetChildInteger(r, "ver", 8); },
       {"new save file on old game player. Some data might get lost"}},
      {"a map beyond the game's", [](Node* r) { Reload::SetChildInteger(at(r, "/state"), "current_map", 250); },
       {"couldn't find saved data for current map 0"}, [] { EXPECT_EQ(gam.map, 0); }},
      {"a negative map", [](Node* r) { Reload::SetChildInteger(at(r, "/state"), "current_map", -3); },
       {"couldn't find saved data for current map 0"}, [] { EXPECT_EQ(gam.map, 0); }},
      {"16000 tags in a game of 999",
       [](Node* r) {
         // 2000 bytes of 0xff are 16000 set bits, so the count and the data agree and the game's
         // own limit is what cuts the load short.
         Reload::SetChildInteger(at(r, "/tags"), "count", 16000);
         Reload::SetContentString(at(r, "/tags/data"), std::string(2000, '\xff'));
       },
       {"too many saved tags 1000 < 16000"},
       [] {
         // The tags the game does have are still loaded, up to 999, and only those past it are
         // dropped.
         EXPECT_EQ(tag_is_on(999), -1);
         EXPECT_EQ(tag_is_on(1), 0) << "tag 1 is never set by a save";
       }},
      {"a short tag string", [](Node* r) { Reload::SetContentString(at(r, "/tags/data"), std::string(10, '\xff')); },
       {}, [] {
         // Ten bytes hold bits 0 to 79: tag 79 is the last one set, and from tag 80 on the missing
         // data reads as off.
         EXPECT_EQ(tag_is_on(79), -1);
         EXPECT_EQ(tag_is_on(80), 0);
       }},
      {"20000 one-time bits", [](Node* r) { Reload::SetChildInteger(at(r, "/onetime"), "count", 20000); },
       {"too many saved onetime tags 20000 > 16000"}},
      {"a caterpillar rank 4", [](Node* r) { Reload::appendchildnode(at(r, "/state/caterpillar"), "hero", 4); },
       {"invalid caterpillar hero index 4"}},
      {"a global 60000",
       [](Node* r) { Reload::appendchildnode(at(r, "/script/globals"), "global", 60000); },
       {"invalid global id 60000"}},
      {"a party slot 41", [](Node* r) { Reload::appendchildnode(at(r, "/party"), "slot", 41); },
       {"invalid hero party slot 41"}},
      {"a spell list that names another",
       [](Node* r) { Reload::SetContentInteger(at(r, "/party/slot[0]/spell_lists/list[1]/spells"), 2); },
       {"spell list id mismatch 1<>2"}},
      {"an inventory slot past the last",
       [](Node* r) {
         // Lowering the size to 89 makes the filled slot 599 invalid as well, so it is reported
         // first and the appended slot 150 after it.
         Reload::SetChildInteger(at(r, "/inventory"), "size", 89);
         Reload::appendchildnode(at(r, "/inventory/slots"), "slot", 150);
       },
       {"invalid inventory slot id 599", "invalid inventory slot id 150"}},
      {"a shop beyond the game's", [](Node* r) { Reload::appendchildnode(at(r, "/shops"), "shop", 4); },
       {"invalid shop id 4"}},
      {"a stock entry 50",
       [](Node* r) { Reload::appendchildnode(at(r, "/shops/shop[3]/slots"), "slot", 50); },
       {"invalid shop 3 stuff slot 50"}},
      {"an unknown state child", [](Node* r) { Reload::SetChildNode(at(r, "/state"), "zap"); },
       {"savegame:405, in gamestate_state_from_reload: unexpected node node:/zap"}},
      {"a stock without its recorded ware",
       [](Node* r) { Reload::freenode(at(r, "/shops/shop[1]/slots/slot[0]/orig_type")); }, {},
       [] {
         // The stock count survives without its ware; only the signature falls back to -1.
         EXPECT_EQ(gam.shop_stock[1][0], 4);
         EXPECT_EQ(gam.shop_stock_sig[1][0].orig_type, -1);
       }},
      {"an unknown vehicle state child", [](Node* r) { Reload::SetChildNode(at(r, "/vehicle/state"), "zap"); },
       {"savegame:860, in gamestate_vehicle_from_reload: unexpected node _ch1://zap"},
       [] { EXPECT_EQ(vstate.npc, 4); }},
      {"an unknown vehicle child", [](Node* r) { Reload::SetChildNode(at(r, "/vehicle"), "zap"); },
       {"savegame:862, in gamestate_vehicle_from_reload: unexpected node node:/zap"},
       [] { EXPECT_EQ(vstate.id, 1); }},
      {"a vehicle without its state", [](Node* r) { Reload::freenode(at(r, "/vehicle/state")); }, {},
       [] {
         // The id is enough to load the vehicle. Each state value without a node reads as 0 or
         // false, although the filled game had other values.
         EXPECT_EQ(vstate.id, 1);
         EXPECT_EQ(vstate.active, 0);
         EXPECT_EQ(vstate.old_speed, 0);
         EXPECT_FALSE(vstate.rising || vstate.ahead);
       }},
      {"a vehicle state with only a flag",
       [](Node* r) {
         Node* st = at(r, "/vehicle/state");
         // Of the five children written, this leaves just rising.
         for (const char* name : {"active", "npc", "old_speed", "ahead"}) Reload::freenode(Reload::GetChildByName(st, name));
       },
       {}, [] {
         // A missing npc reads as 0 and not as the 4 that was saved.
         EXPECT_EQ(vstate.npc, 0);
         EXPECT_TRUE(vstate.rising);
         EXPECT_FALSE(vstate.ahead);
       }},
      {"a vehicle the game no longer has", [](Node* r) { Reload::SetChildInteger(at(r, "/vehicle"), "id", 30); },
       {}, [] {
         EXPECT_EQ(vstate.id, 30) << "loaded as saved";
         // With no record for vehicle 30 there is no speed to take, so it stays 0; the id is kept
         // and nothing is reported.
         EXPECT_EQ(vstate.speed, 0);
       }},
      {"a vehicle node without an id", [](Node* r) { Reload::freenode(at(r, "/vehicle/id")); }, {},
       [] {
         EXPECT_EQ(vstate.id, -1) << "the reset's values stay";
         // The document still holds active as -1, but without an id the state isn't read at all.
         EXPECT_EQ(vstate.active, 0);
       }},
      {"a camera without arg3", [](Node* r) { Reload::freenode(at(r, "/state/camera/arg3")); }, {},
       [] { EXPECT_EQ(gen[48], 0); }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a reset and newly filled game, so nothing carries over from the damage
    // before it.
    SetUp();
    fill_game();
    Reload::Doc* doc = save_document();
    Node* root = Reload::DocumentRoot(doc);
    c.damage(root);
    // Resetting after the save means a value seen by the check came from the document or from the
    // reset, never from fill_game.
    SetUp();
    EXPECT_EQ(load_reports(root), c.reports);
    // Calling an empty std::function throws, so cases without a check are skipped.
    if (c.check) c.check();
    Reload::FreeDocument(doc);
  }
}

// Each shop's stuff slots run to word 16 of its ".sho" record: shop 3 now
// has 5 slots, so the stock saved for its slot 7 is reported and dropped,
// while its slot 2 and the other shops load. Written again, the slots past
// a shop's last one are left out.
TEST_F(SaveDocument, StockOfAStuffSlotTheShopNoLongerHasIsReportedAndIgnored) {
  fill_game();
  // One entry on each side of the coming limit: slot 2 stays within the five slots 0 to 4, slot 7
  // falls outside.
  gam.shop_stock[3][2] = 6;
  gam.shop_stock[3][7] = 9;
  gam.shop_stock_sig[3][7] = StockSignature{0, 1, 9};
  Reload::Doc* doc = save_document();
  Node* root = Reload::DocumentRoot(doc);
  // If the writer had already dropped slot 7, the reader would have nothing to refuse, so the test
  // stops here.
  ASSERT_NE(at(root, "/shops/shop[3]/slots/slot[7]"), nullptr);
  SetUp();
  // Shop 3 now ends at slot 4, the others still at 49.
  write_shops(49, 3, 4);
  // (The filled game has stock in slot 49 too.)
  EXPECT_EQ(load_reports(root),
            (std::vector<std::string>{"invalid shop 3 stuff slot 7", "invalid shop 3 stuff slot 49"}));
  EXPECT_EQ(gam.shop_stock[3][2], 6);
  EXPECT_EQ(gam.shop_stock[3][7], 0);
  EXPECT_EQ(gam.shop_stock_sig[3][7].orig_type, -1);
  EXPECT_EQ(gam.shop_stock[1][0], 4);
  EXPECT_EQ(gam.shop_stock_sig[1][0], (StockSignature{0, 2, 3}));
  Reload::FreeDocument(doc);

  gam.shop_stock[3][7] = 9;   // as if some code had left it there
  doc = save_document();
  root = Reload::DocumentRoot(doc);
  // The writer keeps to the same limit as the reader: the 9 is in memory but gets no node.
  EXPECT_EQ(at(root, "/shops/shop[3]/slots/slot[7]"), nullptr);
  EXPECT_NE(at(root, "/shops/shop[3]/slots/slot[2]"), nullptr);
  Reload::FreeDocument(doc);
}

TEST_F(SaveDocument, SavedSliceHandlesComeBackOrAreRefused) {
  // The table is global. It starts with 256 entries, too few for slot 3000 below, so restoring has
  // to make it grow.
  plotslices.assign(256, PlotSliceEntry{});
  Slice* a = NewSlice();
  // A handle carries the table slot in its low 27 bits and another number above them, here 12.
  RESTORE_SAVED_PLOTSLICE_HANDLE(a, (12 << 27) | 3000);
  EXPECT_EQ(plotslices_upper_bound(), 4532);
  EXPECT_EQ(a->TableSlot, 3000);
  Slice* b = NewSlice();
  mark();
  // Slot 7 lies well within the table, so it is the 5 in the upper bits, where the accepted handle
  // had 12, that gets this one refused.
  RESTORE_SAVED_PLOTSLICE_HANDLE(b, (5 << 27) | 7);
  EXPECT_NE(log_since_mark().find("Invalid saved slice handle " + std::to_string((5 << 27) | 7) + " in RSAV"),
            std::string::npos);
  // A refused handle leaves the slice with slot 0, which stands for no handle.
  EXPECT_EQ(b->TableSlot, 0);
  mark();
  RESTORE_SAVED_PLOTSLICE_HANDLE(b, 4532 + 65537);
  EXPECT_NE(log_since_mark().find("Invalid saved slice handle"), std::string::npos);
  EXPECT_EQ(plotslices_upper_bound(), 4532) << "no growth for a handle far past the table";
  // The table entry and the slice's slot number are cleared together, so neither refers to the
  // other when the slice is deleted.
  plotslices[3000] = PlotSliceEntry{};
  a->TableSlot = 0;
  DeleteSlice(&a, 0);
  DeleteSlice(&b, 0);
  // Later tests share this table, so it goes back to a single entry.
  plotslices.assign(1, PlotSliceEntry{});
}

}  // namespace
