// Walls, their styles, openings, windows and doors made from small IFC tables.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

namespace housedesk::ifc {
namespace {} // namespace
} // namespace housedesk::ifc
