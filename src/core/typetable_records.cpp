// Type tables of the records that the core's seam headers define for the
// subsystems above (list-menu items).
#include "core/needs_menus.h"
#include "core/typetable.h"

const TypeTable type_table_BasicMenuItem = record_type_table<BasicMenuItem>("BasicMenuItem");
const TypeTable type_table_SimpleMenuItem = record_type_table<SimpleMenuItem>("SimpleMenuItem");
