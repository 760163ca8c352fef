// Inline parts in a duct run: the part's outline with its block symbol, and its block placed
// freely by the user.
#include "plantools/app/PipeEnvironment.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/editor/AcEd.h"

#include <cmath>
#include <numbers>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;
using Kanal2d::internal::ElementDrawing;
using Kanal2d::internal::polarPoint;

namespace {

int inlinePartInsertMode()
{
    int mode = 0;
    if (TARVEXVARS* store = plantools::pipes2d::pipeSettings())
        (void)store->get("KANAL2D_EINBAUEN", mode, 2);
    return mode;
}

// Silencers' blocks are not shown in round parts: their inner duct is drawn hidden instead.
bool isSilencerBlock(const CString& path)
{
    std::string lower = path.str();
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("sd.dwg") != std::string::npos;
}

std::string inlinePartBlockName(const CString& path)
{
    std::string name = path.str();
    if (const auto cut = name.find_last_of("\\/"); cut != std::string::npos)
        name = name.substr(cut + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

} // namespace

namespace Kanal2d {

InlinePartFault inlinePartFault(bool round, double length, double width, double reducedEnds,
                                double housing)
{
    constexpr const char* kInvalidSize = "Ungültiges Kanalmaß!";
    if (!(length > 0.0))
        return {kInvalidSize, 0};
    if (!(width > 0.0))
        return {kInvalidSize, round ? 1 : 2};
    if (!round || housing == width)
        return {};
    if (!(housing > 0.0))
        return {kInvalidSize, 3};
    // The housing needs its reduced ends to step out from and a length of its own between them.
    if (!(reducedEnds > 0.0) || !(2 * reducedEnds < length))
        return {"Einbauteil ist so nicht zu konstruieren.\nDie Enden l1 müssen länger als 0 und "
                "zusammen kürzer als die Länge l sein.",
                2};
    return {};
}

bool tRun::refusesInlinePart() const
{
    const InlinePartFault fault =
        inlinePartFault(isRound != 0, partLength, width1, height1, isRound ? height2 : width1);
    if (!fault.message)
        return false;
    host::editor::acutPrintf("\n%s\n", plantools::pipes2d::pipeTranslate(fault.message).c_str());
    return true;
}

ObjectId& tRun::drawInlinePart(ObjectId& group, const Point3d& start, const Point3d& direction)
{
    group = ObjectId();
    // Sizes that make no outline draw nothing; the run stays where it was.
    if (refusesInlinePart())
        return group;
    const double u = unitFactor;
    const double h = internal::planeHeading(start, direction);
    const int insertMode = inlinePartInsertMode();
    const double L = partLength * u, W = width1 * u;
    const double a = height1 * u;
    const double c = isRound ? (height2 - width1) / 2 * u : 0.0;
    const bool stepped = isRound && c != 0.0;
    const bool silencer = isSilencerBlock(partBlockPath);

    ElementDrawing e(*this, start, direction);
    AcDbDrawContext& dc = e.dc();
    if (fill)
        dc.SelectFillColor(partColour);
    dc.m_point = start;
    dc.m_angle = h;
    const int code = isRound ? kRoundInlinePart : kInlinePart;
    // A round part is marked with its diameter, as every round element is: a rectangular
    // height and width under a round code would be read as a rectangular duct.
    auto endLine = [&](auto draw) {
        e.addRecord(code, isRound != 0, height1, width1);
        const ObjectId id = draw();
        dc.Empty();
        return e.outline(id);
    };
    Point3d p1, p2, p3, p4;
    if (!stepped) {
        dc.MoveLeft(W / 2);
        e.outline(dc.LineFront(L));
        AcDbDrawContext::SwapLineEndpoints(endLine([&] { return dc.LineRight(W); }));
        e.outline(dc.LineBack(L));
        endLine([&] { return dc.LineLeft(W); });
    } else {
        dc.MoveLeft(W / 2);
        e.outline(dc.LineFront(a));
        p1 = dc.m_point;
        e.outline(dc.LineLeft(c));
        e.outline(dc.LineFront(L - 2 * a));
        e.outline(dc.LineRight(c));
        p2 = dc.m_point;
        e.outline(dc.LineFront(a));
        AcDbDrawContext::SwapLineEndpoints(endLine([&] { return dc.LineRight(W); }));
        e.outline(dc.LineBack(a));
        p3 = dc.m_point;
        e.outline(dc.LineRight(c));
        e.outline(dc.LineBack(L - 2 * a));
        e.outline(dc.LineLeft(c));
        p4 = dc.m_point;
        e.outline(dc.LineBack(a));
        endLine([&] { return dc.LineLeft(W); });
    }
    e.hatch();
    if (stepped) {
        const double right = h - std::numbers::pi / 2;
        AcDbDrawContext::SwapLineEndpoints(dc.Line(p1, polarPoint(p1, right, W)));
        AcDbDrawContext::SwapLineEndpoints(dc.Line(p2, polarPoint(p2, right, W)));
    }
    if (!isRound && flangeWidth > 0.0) {
        e.flange(start, h, width1);
        e.flange(polarPoint(start, h, L), h, width1);
    }

    if (!partBlockPath.IsEmpty() && !(isRound && silencer)) {
        const Point3d at = polarPoint(start, h, L / 2);
        const double rotation = h + (partOrientation ? std::numbers::pi : 0.0);
        double sx = 0.0, sy = 0.0;
        if (partOption2) {
            sx = stepped ? L - 2 * a : L;
            sy = stepped ? 2 * c + W : W;
        } else if (stepped) {
            const double inner = L - 2 * a;
            sx = sy = inner > 2 * c + W ? W / 2 + c : inner / 2;
        } else {
            sx = sy = L > W ? W / 2 : L / 2;
        }
        GETSETVAR ucsIcon("UCSICON", host::db::RTSHORT);
        ucsIcon.set(0);
        const std::string name = inlinePartBlockName(partBlockPath);
        ADS_INSERTCLASS block(partBlockPath, name.c_str(), CString(), at, sx, sy, 1.0, rotation);
        const ObjectId id = block.Make();
        if (!id.isNull())
            dc.AddElementId(id);
    }

    if (isRound) {
        const int colour = dc.SelectColor(axisColour);
        const CString linetype = dc.SelectLinetype(axisLinetype, nullptr);
        const int weight = dc.SelectWeight(axisLineweight);
        dc.Line(start, polarPoint(start, h, L));
        if (silencer && stepped) {
            dc.SelectColor(hiddenColour);
            dc.SelectLinetype(hiddenLinetype, nullptr);
            dc.SelectWeight(hiddenLineweight);
            dc.Line(p1, p2);
            dc.Line(p3, p4);
        }
        dc.SelectColor(colour);
        dc.SelectLinetype(linetype, nullptr);
        dc.SelectWeight(weight);
    }

    if (insertMode) {
        drawing.finishRun();
    } else {
        drawing.lastPoint = polarPoint(start, h, L);
        drawing.heading = h;
    }
    e.group(group);
    return group;
}

void tRun::insertPartBlock()
{
    const host::geom::Scale3d scale{partLength * unitFactor, width1 * unitFactor, 1.0};
    plantools::app::UndoGroupGuard undo;
    CTarvexInsert insert;
    for (;;) {
        insert.setAcadInsertMode(true);
        const ObjectId placed =
            insert.insert(partBlockPath, true, CString(), nullptr, nullptr, scale);
        insert.setAcadInsertMode(false);
        if (placed.isNull())
            return;
        // Each copy is its own undo step.
        plantools::app::endUndoGroup();
        plantools::app::beginUndoGroup();
    }
}

} // namespace Kanal2d
