// SymbolFaktor and SymbolSpiegeln.
#include "plantools/connect/symbols/SymbolEditCommands.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/symbols/SymbolOps.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "shared/storeys/StoreyPick.h"

#include <cmath>
#include <numbers>

namespace plantools::connect {
namespace {

using plantools::app::translate;
constexpr double kPi = std::numbers::pi;

// Turns degrees into radians, so that the limits of the mirror test can be written in degrees.
double degrees(double value)
{
    return value * kPi / 180.0;
}

} // namespace

// Works in the symbol's own system by taking its turn off the direction of the pick. With the
// symbol turned by 90 degrees, a pick to its right has direction 0, which becomes 270 after the
// shift and returns 90; a pick above it gives 0 and returns 180.
double symbolMirrorAxisAngle(double rotation, const host::geom::Point3d& position,
                             const host::geom::Point3d& picked)
{
    double angle = std::atan2(picked.y - position.y, picked.x - position.x) - rotation;
    // The difference can be negative, and the limits below only fit values from 0 up to a full
    // turn.
    normalizeAngle2Pi(angle);
    constexpr double kWiden = 1e-10;
    const bool besideXAxis = (angle > degrees(45.0) - kWiden && angle < degrees(135.0) + kWiden) ||
                             (angle > degrees(225.0) - kWiden && angle < degrees(315.0) + kWiden);
    return besideXAxis ? rotation : rotation + kPi / 2.0;
}

// The "*" takes the precision before the factor, so a translated text must keep that placeholder
// whole: precision 2 and factor 1.5 show as <1.50>.
CString symbolFactorPrompt(int precision, double factor)
{
    CString prompt;
    prompt.Format(translate("\nFaktor für die Symbolgröße <%.*f>: ").GetString(), precision,
                  factor);
    return prompt;
}

void symbolFaktorCommand()
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    if (!settings)
        return;
    host::db::resbuf precision{};
    // Used for the prompt when LUPREC cannot be read.
    int decimals = 4;
    if (host::editor::acedGetVar("LUPREC", &precision) == host::db::RTNORM)
        decimals = precision.resval.rint;
    const double factor = settings->getDouble("SYMBOLE_FAKTOR", 2, 1.0);
    host::db::ads_real entered = 0.0;
    // Enter or a cancel keeps the factor.
    if (host::editor::acedGetReal(symbolFactorPrompt(decimals, factor).GetString(), &entered) ==
        host::db::RTNORM)
        settings->set("SYMBOLE_FAKTOR", entered, 2);
}

void symbolSpiegelnCommand()
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point pick = {0.0, 0.0, 0.0};
    // The filter refuses all but block references, so the later opening as a block reference fits
    // what was picked.
    if (shared::storeys::entSel(
            translate("\nSymbol wählen: ").GetString(), name, pick, [](const host::db::Entity& e) {
                return dynamic_cast<const host::db::BlockReference*>(&e) != nullptr;
            }) != host::db::RTNORM)
        return;
    host::db::ObjectId id;
    if (host::db::acdbGetObjectId(id, name) != 0)
        return;
    host::geom::Point3d position;
    double rotation = 0.0;
    {
        // Opened only in this inner scope: the reference must not be held open when MIRROR changes
        // the same entity.
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.status())
            return;
        position = reference->position();
        rotation = reference->rotation();
    }
    // The pick is in the user's system, the reference's place and turn in the world's; the
    // mirror line goes to MIRROR in the user's system again.
    const host::editor::Editor& editor = host::editor::editor();
    const double axis = symbolMirrorAxisAngle(
        rotation, position, editor.ucsToWorld(host::geom::Point3d(pick[0], pick[1], pick[2])));
    // The second axis point lies 100 drawing units from the insertion point.
    const host::geom::Point3d from = editor.worldToUcs(position);
    const host::geom::Point3d to = editor.worldToUcs(
        position + host::geom::Vector3d(100.0 * std::cos(axis), 100.0 * std::sin(axis), 0.0));
    const host::db::ads_point first = {from.x, from.y, from.z};
    const host::db::ads_point second = {to.x, to.y, to.z};
    plantools::app::UndoGroupGuard undo;
    // With object snap on, the two axis points handed to MIRROR could be pulled onto nearby
    // geometry and tilt the axis.
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    osmode.set(0);
    // The empty string ends the selection of objects, and the last answer erases the source, so
    // the mirrored symbol takes the place of the old one.
    host::editor::acedCommandS(host::db::RTSTR, "._MIRROR", host::db::RTENAME, name,
                               host::db::RTSTR, "", host::db::RT3DPOINT, first, host::db::RT3DPOINT,
                               second, host::db::RTSTR, "_YES", host::db::RTNONE);
}

} // namespace plantools::connect
