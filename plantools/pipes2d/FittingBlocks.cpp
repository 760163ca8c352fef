// CPipeContext: the fitting block definitions, built in millimetres in the drawing, and their
// insertion as filled pipe pieces.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/FittingBlockGeometry.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Region.h"
#include "platform/host/editor/Editor.h"

#include <memory>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;
using namespace plantools::pipes2d;

// Makes fitting blocks from computed geometry and places them in the drawing. The define methods
// pass a BlockGeometry to defineBlock, which draws its entities loose, builds regions from them,
// gathers the entities into a named block and adds the regions to it. insertFittingBlock then
// expects that name to be defined, inserts it, fills it and groups insert and fill. The axis,
// hidden-line and hatch settings come from the context's members, so they must be set before these
// calls.
ObjectId CPipeContext::makeBlockPrimitive(const pp::BlockPrimitive& e)
{
    std::unique_ptr<ADS_BASECLASS> wrapper;
    if (e.kind == pp::BlockPrimitive::Kind::Line) {
        wrapper = std::make_unique<ADS_LINECLASS>(e.start, e.end);
    } else if (e.kind == pp::BlockPrimitive::Kind::Arc) {
        auto arc = std::make_unique<ADS_ARCCLASS>();
        arc->m_center = e.centre;
        arc->m_radius = e.radius;
        arc->m_startAngle = e.startAngle;
        arc->m_endAngle = e.endAngle;
        wrapper = std::move(arc);
    } else {
        auto circle = std::make_unique<ADS_CIRCLECLASS>();
        circle->m_center = e.centre;
        circle->m_radius = e.radius;
        wrapper = std::move(circle);
    }
    // Block entities on layer "0" take on the layer of their insert.
    wrapper->m_layer = "0";
    switch (e.style) {
    case pp::BlockStyle::Outline:
        // Colour 0 is by block: the entity shows the colour of the insert, which
        // insertFittingBlock can force through CECOLOR.
        pp::internal::style(*wrapper, "CONTINUOUS", 0, -1);
        break;
    case pp::BlockStyle::OutlineAxisWeight:
        pp::internal::style(*wrapper, "CONTINUOUS", 0, m_axisLineWeight);
        break;
    case pp::BlockStyle::Axis:
        pp::internal::style(*wrapper, m_axisLinetype, m_axisColor, m_axisLineWeight);
        break;
    case pp::BlockStyle::AxisByBlock:
        pp::internal::style(*wrapper, m_axisLinetype, 0, m_axisLineWeight);
        break;
    case pp::BlockStyle::Seam:
        pp::internal::style(*wrapper, "CONTINUOUS", m_axisColor, m_axisLineWeight);
        break;
    case pp::BlockStyle::Hidden:
        pp::internal::style(*wrapper, m_hiddenLinetype, m_hiddenColor, m_hiddenLineWeight);
        break;
    case pp::BlockStyle::SealingFace:
        pp::internal::style(*wrapper, "CONTINUOUS", m_axisColor, m_hiddenLineWeight);
        break;
    }
    return wrapper->Make();
}

int CPipeContext::defineBlock(const CString& name, const pp::BlockGeometry& geometry, bool osnapOff)
{
    // An existing definition counts as success and is left as it is, so changed records or a new
    // axis overshoot do not alter a block the drawing already has.
    if (!getBlockDefId(name).isNull())
        return 1;
    TvxUcs keeper;
    // The geometry and the typed base point 0,0,0 both have to be read in world coordinates, or
    // the block would be offset from its origin.
    SetWCS();
    std::optional<GETSETVAR> osmode;
    if (osnapOff) {
        // The optional leaves OSMODE alone unless asked; with 0, running object snaps cannot pull
        // the typed base point to nearby geometry.
        osmode.emplace("OSMODE", 5003);
        osmode->set(0);
    }
    CAdsCollect collect(1);
    for (const pp::BlockPrimitive& e : geometry.entities)
        makeBlockPrimitive(e);
    collect.Collect();
    const std::vector<ObjectId>& made = collect.GetIds();
    // The ids must match the geometry's entities one to one, since the region indices are used on
    // them directly. On a different count the loose entities are deleted and the block is given
    // up.
    if (made.size() != geometry.entities.size()) {
        ElementeLoeschen(made);
        return 0;
    }
    std::vector<std::unique_ptr<host::db::Region>> regions;
    for (const std::vector<int>& indices : geometry.regions) {
        std::vector<ObjectId> curves;
        for (int i : indices)
            curves.push_back(made[static_cast<std::size_t>(i)]);
        // Regions are built while the curves still stand loose in the drawing, because the BLOCK
        // command below takes them away into the definition.
        createRegionsFromCurves(curves, regions);
    }
    // The dot calls the built-in command even where it is redefined, and the underscore its
    // English name in any language version. The empty last token ends the object selection.
    std::vector<host::editor::CommandLine::Token> tokens{
        {"._BLOCK", {}}, {name.str(), {}}, {"0,0,0", {}}, {"", made}, {"", {}}};
    host::editor::editor().commandS(std::move(tokens));
    // Success is judged by whether the definition now exists; otherwise the loose entities would
    // stay behind in the drawing.
    if (getBlockDefId(name).isNull()) {
        ElementeLoeschen(made);
        return 0;
    }
    setBlockDefInsertUnits(name, 4);
    std::vector<std::unique_ptr<host::db::Entity>> invisible;
    host::db::Database* db = host::db::workingDatabase();
    for (auto& region : regions) {
        // Like every entity of the fitting blocks, the regions lie on layer "0".
        if (db)
            region->setLayer(db->layerZeroId());
        // The regions are not yet in the drawing and were not part of the command's selection, so
        // ownership moves to this list and they are appended to the finished definition.
        invisible.push_back(std::move(region));
    }
    appendEntitiesToBlockDef(name, invisible, false);
    return 1;
}

int CPipeContext::defineFlangeSideBlock(const CString& name, const tFlanschDaten& flange, int flat)
{
    return defineBlock(name, pp::flangeSideGeometry(flange, flat != 0), false);
}

int CPipeContext::defineFlangeBackBlock(const CString& name, const tFlanschDaten& flange)
{
    return defineBlock(name, pp::flangeBackGeometry(flange, m_axisOvershoot), true);
}

int CPipeContext::defineFlangeFrontBlock(const CString& name, const tFlanschDaten& flange)
{
    return defineBlock(name, pp::flangeFrontGeometry(flange, m_axisOvershoot), true);
}

int CPipeContext::defineCapBlock(const CString& name, const tKappenDaten& cap)
{
    return defineBlock(name, pp::capGeometry(cap, m_axisOvershoot), false);
}

int CPipeContext::defineReducerBlock(const CString& name, const tReduzierungDaten& reducer,
                                     int kind)
{
    // reducerGeometry would draw an unknown kind as concentric, so it is refused here before a
    // block of that shape is stored.
    if (kind != 12 && kind != 13)
        return 0;
    return defineBlock(name, pp::reducerGeometry(reducer, kind), false);
}

// Returns the insert's id, or a null id if the definition is missing or nothing was inserted.
// xScale acts on the block's x-axis alone, since y is fixed at 1; a value of -1 mirrors the
// fitting without resizing it.
ObjectId CPipeContext::insertFittingBlock(const CString& name, const Point3d& point, double xScale,
                                          double rotationDegrees)
{
    // A builder that failed leaves no definition: inserting the name would fail or place
    // whatever a block file of that name holds, so nothing is inserted and the user is told.
    if (getBlockDefId(name).isNull()) {
        std::string text = pp::pipeTranslate("Der Block '%s' konnte nicht erstellt werden.");
        // A translation may lack the placeholder; the message is then shown without the block's
        // name.
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, name.str());
        pp::pipeErrorBox(text);
        return {};
    }
    GETSETVAR cecolor("CECOLOR", 5005);
    if (m_colorSwitch != 0)
        cecolor.set("7");
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(0);
    CAdsCollect collect(1);
    // Two collectors overlap: this one is read straight after the insertion to find the insert,
    // while the outer one runs on until the fill is made. Reading the outer one earlier would
    // leave the hatches out of the group.
    CAdsCollect inserted(1);
    pp::internal::runHostCommand({"._INSERT", name.str(), host::editor::Editor::formatPoint(point),
                                  host::editor::Editor::formatReal(xScale), "1",
                                  host::editor::Editor::formatReal(rotationDegrees)});
    inserted.Collect();
    if (inserted.GetIds().empty())
        return {};
    const ObjectId insert = inserted.GetIds().front();
    std::vector<ObjectId> hatches;
    fillBlockRegions(insert, m_hatchLayer, m_hatchPattern, m_hatchScale, m_hatchAngle, hatches);
    collect.Collect();
    CreateGroup(collect.GetIds(), makePipeGroupName());
    return insert;
}
