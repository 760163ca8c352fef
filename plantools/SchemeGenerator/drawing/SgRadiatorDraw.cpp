#include "plantools/SchemeGenerator/drawing/SgRadiatorDraw.h"

#include "platform/host/db/ObjectPtr.h"

using host::db::ObjectId;
using host::geom::Point3d;

ObjectId drawSchemeRadiator(const Heizkoerper::tDrawData& record, ObjectId& out,
                            const Point3d& point, double rotation, const CString& text,
                            const ObjectId& layer, double unit)
{
    out = ObjectId();
    if (record.data.height <= 0 || record.data.length <= 0)
        return {};
    // The radiator tools draw the body: the same front view, connections and stored data as a
    // radiator placed by hand, so that labels, redraw and the heating calculation find it.
    Heizkoerper::tDrawData drawing = record;
    drawing.drawingUnit = unit;
    // A radiator of a heating project without a connection code is connected at the middle of
    // its bottom, as the radiator service draws it, rather than left out of the scheme.
    if (radiatorText(drawing.data.connectionCode, 5).IsEmpty())
        setRadiatorText(drawing.data.connectionCode, 5, "MNU");
    out = drawing.drawRadiator(point, rotation, text, layer);
    return out;
}
