// One drawing step of a pipe piece, following the rules every 2D pipe tool shares.
#include "plantools/pipes2d/internal/PieceDrawing.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"

namespace plantools::pipes2d::internal {

using host::db::ObjectId;

// Returns an empty name for a linetype the drawing does not have, so that style and outline never
// pass on one that cannot be resolved.
CString usableLinetype(const CString& name)
{
    if (name.IsEmpty() || tvxLineTypeUtil::getTypeId(name).isNull())
        return CString();
    return name;
}

void style(ADS_BASECLASS& wrapper, const CString& linetype, int color, int lineWeight)
{
    wrapper.m_linetype = usableLinetype(linetype);
    wrapper.m_color = color;
    wrapper.m_lineWeight = lineWeight;
}

bool runHostCommand(const std::vector<std::string>& texts)
{
    std::vector<host::editor::CommandLine::Token> tokens;
    for (const std::string& t : texts)
        tokens.push_back({t, {}});
    // Any other result, such as a cancelled command, counts as failure.
    return host::editor::editor().commandS(std::move(tokens)) == host::editor::PromptStatus::Normal;
}

ObjectId hostArc(const host::geom::Point3d& a, const host::geom::Point3d& b,
                 const host::geom::Point3d& c)
{
    // Set up before the command runs, so that the arc it creates can be collected afterwards.
    CAdsCollect made(1);
    // The dot calls the built-in command even if it has been redefined, the underscore its English
    // name in every language version.
    if (!runHostCommand({"._ARC", host::editor::Editor::formatPoint(a),
                         host::editor::Editor::formatPoint(b),
                         host::editor::Editor::formatPoint(c)}))
        return {};
    made.Collect();
    // The command returns no id, so the last collected entity is taken; a null id means that no
    // arc was made.
    return made.GetIds().empty() ? ObjectId() : made.GetIds().back();
}

void showError(const char* text)
{
    pipeErrorBox(pipeTranslate(text));
}

void showDataError(const char* text)
{
    pipeErrorBox(pipeTranslate(text));
    // Unlike showError, this also makes a running command fail, so that its caller learns of the
    // bad data.
    if (auto& ed = host::editor::editor(); ed.commandActive())
        ed.failCommand(pipeTranslate(text));
}

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

ADS_LINECLASS lineAcross(const host::geom::Point3d& at, double direction, double halfLength)
{
    // Each end lies halfLength from the point: direction 0 and halfLength 5 give a vertical line
    // of length 10.
    return ADS_LINECLASS(polarPoint(at, direction + kPi / 2, halfLength),
                         polarPoint(at, direction - kPi / 2, halfLength));
}

PieceDrawing::PieceDrawing(CPipeContext& context) : m_context(context), m_osmode("OSMODE", 5003)
{
    // Object snap is switched off because it could pull the points given to host commands onto
    // nearby geometry.
    m_osmode.set(0);
    // Collecting starts before the first entity is drawn; group() later takes in what was added
    // since.
    m_collect.Start();
    m_fill.SetLayer(context.m_hatchLayer);
    m_fill.SelectFillColor(context.m_fillColor);
    m_fill.SetFillPattern(context.m_hatchPattern, context.m_hatchScale, context.m_hatchAngle);
}

ObjectId PieceDrawing::outline(ADS_BASECLASS& wrapper)
{
    wrapper.m_linetype = usableLinetype("CONTINUOUS");
    // With the switch off the wrapper keeps the colour its caller gave it.
    if (m_context.m_colorSwitch != 0)
        wrapper.m_color = 7;
    const ObjectId id = wrapper.Make(pipeEntityXdata());
    boundary(id);
    return id;
}

ObjectId PieceDrawing::axis(ADS_BASECLASS& wrapper)
{
    style(wrapper, m_context.m_axisLinetype, m_context.m_axisColor, m_context.m_axisLineWeight);
    return wrapper.Make();
}

ObjectId PieceDrawing::hidden(ADS_BASECLASS& wrapper)
{
    style(wrapper, m_context.m_hiddenLinetype, m_context.m_hiddenColor,
          m_context.m_hiddenLineWeight);
    return wrapper.Make();
}

ObjectId PieceDrawing::seam(ADS_BASECLASS& wrapper, int lineWeight, bool isBoundary)
{
    style(wrapper, "CONTINUOUS", m_context.m_axisColor, lineWeight);
    const ObjectId id = wrapper.Make();
    // Seams count as an edge of the fill only on request, while outlines always do.
    if (isBoundary)
        boundary(id);
    return id;
}

void PieceDrawing::fill()
{
    // Call it once the outline and boundary seams exist, and before group() if the hatch is to
    // belong to the group.
    if (m_context.m_fillSwitch == 0)
        return;
    ObjectId hatch;
    m_fill.FillRegion(hatch, 1, 1, 0);
}

ObjectId PieceDrawing::group()
{
    // The last step of a piece: what is drawn later is not in the group. If nothing was drawn, no
    // group is made and the id is null.
    m_collect.Collect();
    if (m_collect.GetIds().empty())
        return {};
    return CreateGroup(m_collect.GetIds(), makePipeGroupName());
}

} // namespace plantools::pipes2d::internal
