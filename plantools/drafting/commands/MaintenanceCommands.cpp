// REMOVEMARKER deletes the markers reports drew; EntGet prints an entity's raw groups.
#include "plantools/drafting/commands/MaintenanceCommands.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <cstdio>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::TypedValue;

namespace plantools::drafting {
namespace {

// Deletes report markers from the drawing and prints the data of picked entities as a list. For
// printing, entGetCommand fetches an entity's chain of groups, entityDataText joins them into one
// nested list, and the helpers here turn each group and each real into text. The loop goes on
// until a pick fails. Removing markers is separate: a filtered selection over the drawing, each
// hit erased.
std::string maintenanceReal(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    std::string text = buffer;
    // A whole number gets ".0" so that it still reads as a real: 5 prints as "5.0". Texts with an
    // exponent stay as they are, and the "n" spares "inf" and "nan".
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// Single values are written as a dotted pair, points as a plain list of code and three reals.
// Binary data shows only its size, and a group without a value only its code.
std::string maintenanceGroup(const TypedValue& g)
{
    using host::db::ValueType;
    const std::string code = std::to_string(g.code());
    switch (g.type()) {
    case ValueType::String:
        return "(" + code + " . \"" + g.asString() + "\")";
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        return "(" + code + " . " + std::to_string(g.asInt()) + ")";
    case ValueType::Double:
        return "(" + code + " . " + maintenanceReal(g.asDouble()) + ")";
    case ValueType::Point: {
        const host::geom::Point3d p = g.asPoint();
        return "(" + code + " " + maintenanceReal(p.x) + " " + maintenanceReal(p.y) + " " +
               maintenanceReal(p.z) + ")";
    }
    case ValueType::Handle:
        return "(" + code + " . <Entity name: " + g.asHandle().toString() + ">)";
    case ValueType::Binary:
        return "(" + code + " . <" + std::to_string(g.asBinary().size()) + " bytes>)";
    case ValueType::None:
        break;
    }
    return "(" + code + ")";
}

} // namespace

std::string entityDataText(const host::db::ResultBuffer& groups)
{
    std::string text = "(";
    bool inXData = false;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const TypedValue& g = groups[k];
        if (k > 0)
            text += " ";
        // Group -3 opens a nested list that takes in all later groups and is closed once after the
        // loop. An entity with extended data ends like `(-3 (1001 . "APP")))`.
        if (g.code() == -3) {
            text += "(-3";
            inXData = true;
            continue;
        }
        text += maintenanceGroup(g);
    }
    if (inXData)
        text += ")";
    return text + ")";
}

void removeMarkerCommand()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    // The -4 groups nest the conditions: one of the four entity types, and a layer whose name
    // begins with REPORT.
    auto filter = host::editor::SelectionFilter::fromGroups(
        {TypedValue(-4, "<AND"), TypedValue(-4, "<OR"), TypedValue(0, "INSERT"),
         TypedValue(0, "LINE"), TypedValue(0, "POLYLINE"), TypedValue(0, "LWPOLYLINE"),
         TypedValue(-4, "OR>"), TypedValue(8, "REPORT*"), TypedValue(-4, "AND>")});
    if (!filter)
        return;
    const std::vector<ObjectId> markers =
        host::editor::selectEntities(*db, host::editor::SelectMode::All, {}, &*filter, 0.0);
    if (markers.empty())
        host::editor::acutPrintf(
            "\n%s\n", plantools::app::translate("Die Zeichnung hat keine Markierungen (Layer "
                                                "REPORT*): nichts entfernt.")
                          .GetString());
    // An entity that cannot be opened for writing is passed over and stays.
    for (ObjectId id : markers)
        if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
            (void)e->erase();
}

void entGetCommand()
{
    host::editor::Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    for (;;) {
        auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
        if (!pick.ok())
            return;
        host::db::ads_name name{};
        if (host::db::acdbGetAdsName(name, pick.value.id) != 0)
            continue;
        // The "*" asks for the extended data of all applications; the closing 0 ends the argument
        // list.
        host::db::resbuf* apps = host::db::acutBuildList(host::db::RTSTR, "*", 0);
        host::db::resbuf* chain = host::db::acdbEntGetX(name, apps);
        host::db::acutRelRb(apps);
        if (!chain)
            continue;
        const std::string text = entityDataText(host::db::resbufToResultBuffer(chain));
        // Both chains belong to this function and must be released. The text is already built
        // here, so nothing refers to the chain any more.
        host::db::acutRelRb(chain);
        // The data goes through "%s", because a percent sign in an entity's text would otherwise
        // be read as a format.
        host::editor::acutPrintf("\n%s", text.c_str());
    }
}

} // namespace plantools::drafting
