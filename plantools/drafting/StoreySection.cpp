// The storey section: one level line with its height text at the base of every storey of the
// drawing's storey records, and one at the top of the last.
#include "plantools/drafting/StoreySection.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/Text.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The colour of the storey section's lines and texts.
constexpr int kSectionColour = 25;

} // namespace

int drawGeschossSchnitt(const Point3d& start, double length, int /*options*/)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    if (!(unit > 0) || unit == DBL_MAX)
        unit = 1.0;
    double scale = store ? store->getDouble("MASSSTAB", 2, 50.0) : 50.0;
    if (!(scale > 0) || scale == DBL_MAX)
        scale = 50.0;
    const ObjectId layer = FrameworkHelpers::GetLayerId("", "GSCHNITT", "$OHNE$", true);
    const tvxGeschossManager& manager = tvxGeschossManager::instance();
    const CString unitText = plantools::app::translate("@Meter@m");
    const double textHeight = 2.5 * scale * unit;

    double level = 0; // millimetres above the lowest storey's base
    int drawn = 0;
    auto drawLevel = [&](double heightMm) {
        const double y = start.y + heightMm * unit;
        auto line = std::make_unique<host::db::Line>(Point3d(start.x, y, start.z),
                                                     Point3d(start.x + length, y, start.z));
        line->setColorIndex(kSectionColour);
        if (!layer.isNull())
            line->setLayer(layer);
        ObjektEinfuegen(line.release());
        CString value;
        value.Format("%.2f %s", heightMm / 1000.0, unitText.GetString());
        auto text = std::make_unique<host::db::Text>(Point3d(start.x, y + textHeight / 4, start.z),
                                                     value.str(), textHeight);
        text->setColorIndex(kSectionColour);
        if (!layer.isNull())
            text->setLayer(layer);
        ObjektEinfuegen(text.release());
        ++drawn;
    };
    const int count = manager.getCount();
    for (int i = 0; i < count; ++i) {
        std::optional<tvxGeschossRecord> record = manager.getAtNummer(i);
        if (!record)
            continue;
        drawLevel(level);
        level += std::abs(record->height);
    }
    if (drawn > 0)
        drawLevel(level);
    return drawn;
}
