// One drawing step of a pipe piece: snaps off, entities collected, fill boundaries, one group.
#pragma once

#include "plantools/pipes2d/CPipeContext.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitarx/AcDbDrawContext.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"

#include <vector>

namespace plantools::pipes2d::internal {

// The linetype when the drawing holds it, else none (the entity keeps the drawing's default):
// a linetype the linetype file lacked must not keep the entity from being drawn.
CString usableLinetype(const CString& name);

// Gives the wrapper a style: linetype (empty keeps the default), colour and lineweight.
void style(ADS_BASECLASS& wrapper, const CString& linetype, int color, int lineWeight);

// A host command from code, each answer a token (texts, points "x,y,z" and entities); true when
// the command ran to its end.
bool runHostCommand(const std::vector<std::string>& texts);
// "._ARC" through three points of the user system; the arc's id, null when none was made.
host::db::ObjectId hostArc(const host::geom::Point3d& a, const host::geom::Point3d& b,
                           const host::geom::Point3d& c);

// The source text, translated, in an exclamation box.
void showError(const char* text);
// The same for data the material file lacks: the running command then ends as failed, since it
// cannot draw what it was asked to.
void showDataError(const char* text);
// Radians as degrees, for the host's commands.
double degrees(double radians);
// A line across a straight at a point: from the distance on one side to the same on the other,
// the straight running in the direction.
ADS_LINECLASS lineAcross(const host::geom::Point3d& at, double direction, double halfLength);

class PieceDrawing {
public:
    explicit PieceDrawing(CPipeContext& context);

    CAdsCollect& collector() { return m_collect; }
    // An outline entity: continuous, colour 7 under the colour switch, the pipe mark; a fill
    // boundary. Null when it could not be made.
    host::db::ObjectId outline(ADS_BASECLASS& wrapper);
    // Entities of the axis and the hidden style, without the mark.
    host::db::ObjectId axis(ADS_BASECLASS& wrapper);
    host::db::ObjectId hidden(ADS_BASECLASS& wrapper);
    // Continuous, axis colour, with the given lineweight; a fill boundary when asked.
    host::db::ObjectId seam(ADS_BASECLASS& wrapper, int lineWeight, bool boundary);
    void boundary(host::db::ObjectId id)
    {
        if (!id.isNull())
            m_fill.AddHatchElementId(id);
    }
    // One hatch of the boundaries when the fill switch is set.
    void fill();
    // Everything collected becomes one pipe group; its id (null when nothing was drawn).
    host::db::ObjectId group();

private:
    CPipeContext& m_context;
    GETSETVAR m_osmode;
    CAdsCollect m_collect;
    AcDbDrawContext m_fill;
};

} // namespace plantools::pipes2d::internal
