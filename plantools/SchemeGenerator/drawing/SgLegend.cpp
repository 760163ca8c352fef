// The pipe legend of the sheet: per section (distribution lines, storey distribution lines) and
// medium lane a sample line of the medium's pipe layer, the medium's name and the materials of
// the drawn pipes, as an anonymous block whose base point is its lower left corner.
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The media of the legend's lanes.
constexpr std::array<int, 3> kLaneMedia = {8, 16, 32};
// Material kinds as getMaterialName takes them in its first argument. Both kinds share one index
// scheme in the calls below, so the kind passed decides which name an index yields.
constexpr int kRigid = 1;
constexpr int kFlexible = 0;

// Where each trade's calculation module publishes itself.
constexpr const char* kCalcModuleKeys[] = {"QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR", "QXRNGAS_PTR",
                                           "QXRNABWASSER_PTR"};

using tNameList = std::vector<CString>;
// [section][lane]
using tLegendLists = std::array<std::array<tNameList, 3>, 2>;

// Keeps the order in which names first arrive, which is also the order they are printed in. An
// empty name is dropped, so a list stays empty when the module knows no name, and an empty list
// later hides its lane.
void addName(tNameList& list, const CString& name)
{
    if (!name.IsEmpty() && std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

// Gives the position in kLaneMedia, so 16 yields 1, and -1 for a medium without a legend lane such
// as 128. Callers must test for -1 before using it as an index.
int laneOf(int medium)
{
    const auto it = std::find(kLaneMedia.begin(), kLaneMedia.end(), medium);
    return it == kLaneMedia.end() ? -1 : static_cast<int>(it - kLaneMedia.begin());
}

} // namespace

bool CSgDrawing::hasBasementManifolds() const
{
    return false;
}

// Collects all names first and draws afterwards, because the row positions depend on how many
// names each lane has. It reads drawnStrands and drawnSections, so the pipes must be drawn before
// it runs. The result is a null id only when the new block cannot be opened for writing.
ObjectId CSgDrawing::createLegendBlock()
{
    tLegendLists lists;

    const int trade = document->getTrade();
    // The trade doubles as index into the four keys, hence the range check. Without a published
    // module the lists stay empty and the legend consists of its two titles and the frame.
    auto* module = trade >= 0 && trade < 4
                       ? static_cast<CQxRnModuleExports*>(
                             NamedValueStore::instance().getPointer(kCalcModuleKeys[trade]))
                       : nullptr;
    if (module) {
        const SG::tSettings& settings = document->settings;
        auto name = [&](int kind, int index) { return module->getMaterialName(kind, index); };
        const CString rigid = name(kRigid, settings.MatIndStarr);
        const CString flexible = name(kFlexible, settings.MatIndFlex);
        auto sectionMaterial = [&](const SG::tSection& section) {
            // A section set to the default material ignores its own MatInd and takes the name of
            // the general rigid pipe.
            return section.UseDefaultMat ? rigid : name(kRigid, section.MatInd);
        };
        const CString strand = sectionMaterial(settings.StrangMaterial);
        const CString basement = sectionMaterial(settings.KellerMaterial);
        const bool basementRuns = hasBasementManifolds();
        SG::tSymbolPos found;
        const bool manifolds =
            document->findSymbolOfType(14, found) || document->findSymbolOfType(19, found);
        for (size_t lane = 0; lane < kLaneMedia.size(); ++lane) {
            const int medium = kLaneMedia[lane];
            // A lane appears only if at least one drawn strand really carries its medium. The
            // medium stored in the lane record is compared, since having a record alone does not
            // prove that.
            const bool carried = std::any_of(drawnStrands.begin(), drawnStrands.end(), [&](int s) {
                return document->getStrangData(s).getLane(medium).medium == medium;
            });
            if (!carried)
                continue;
            if (!basementRuns) {
                addName(lists[0][lane], rigid);
                addName(lists[0][lane], strand);
            }
            addName(lists[0][lane], basement);
            // Flexible pipe is listed for media 8 and 16 only, and only when the drawing has
            // something it could lead to.
            if (medium != 32 && (basementRuns || manifolds))
                addName(lists[1][lane], flexible);
        }
        // The general settings were dealt with above. The loop below adds only materials set on
        // individual pipes, so an index already found in the settings is passed over.
        const std::array<int, 4> known = {settings.MatIndStarr, settings.MatIndFlex,
                                          settings.StrangMaterial.MatInd,
                                          settings.KellerMaterial.MatInd};
        for (const tDrawnSection& drawn : drawnSections) {
            const int lane = laneOf(drawn.medium);
            const int index = drawn.section.MatInd;
            if (drawn.section.UseDefaultMat || lane < 0 ||
                std::find(known.begin(), known.end(), index) != known.end())
                continue;
            // The kind of entity tells the kind of pipe: a straight line counts as rigid and goes
            // to the first section, a polyline as flexible and goes to the second. A pipe that can
            // no longer be opened is left out.
            host::db::ObjectPtr<host::db::Entity> pipe(drawn.pipe);
            if (!pipe)
                continue;
            if (host::db::cast<host::db::Line>(pipe.get()))
                addName(lists[0][static_cast<size_t>(lane)], name(kRigid, index));
            else if (host::db::cast<host::db::LwPolyline>(pipe.get()) ||
                     host::db::cast<host::db::Polyline2d>(pipe.get()))
                addName(lists[1][static_cast<size_t>(lane)], name(kFlexible, index));
        }
    }

    const ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord("*U"));
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
    if (!record)
        return {};
    // Height of the lane texts in block units. With labelScale.sy 50 and symbolScale.sy 20 it is
    // 2.5, which a block inserted at scale 20 shows as 50 again.
    const double h = labelScale.sy / symbolScale.sy;
    auto text = [&](const CString& string, double x, double y, double height) {
        auto entity = std::make_unique<host::db::Text>(Point3d(x, y, 0), string.str(), height);
        entity->setWidthFactor(0.8);
        return record->appendEntity(std::move(entity));
    };
    std::vector<ObjectId> texts;
    // Remembers the texts so that the frame can be fitted round them at the end. A text that could
    // not be appended is simply not measured.
    auto keep = [&](tvx::Result<ObjectId> id) {
        if (id.ok())
            texts.push_back(*id);
    };
    keep(text(plantools::app::translate("Legende"), 3.5, -5.5, 3.5));
    keep(text(plantools::app::translate("Brendor-Systeme"), 78, -13, 3));
    double y = -13;
    static const char* const kHeadings[] = {"Verteilleitungen", "Stockwerkverteilleitungen"};
    for (size_t section = 0; section < 2; ++section) {
        // The list of medium 8 decides for the whole section, heading included.
        if (lists[section][0].empty())
            continue;
        keep(text(plantools::app::translate(kHeadings[section]), 3.5, y, 3));
        y -= 5;
        for (size_t lane = 0; lane < kLaneMedia.size(); ++lane) {
            const tNameList& names = lists[section][lane];
            if (names.empty())
                continue;
            // The sample runs at half the text height, so it points at the middle of the medium's
            // name that follows at x 52.
            auto sample = std::make_unique<host::db::Line>(Point3d(3.5, y + h / 2, 0),
                                                           Point3d(48.5, y + h / 2, 0));
            const ObjectId pipeLayer = getPipeLayer(kLaneMedia[lane], 0, false);
            if (!pipeLayer.isNull())
                sample->setLayer(pipeLayer);
            (void)record->appendEntity(std::move(sample));
            keep(text(
                plantools::app::translate(
                    pipeTypeToString(static_cast<ConnTypes::EPipeType>(kLaneMedia[lane])).c_str()),
                52, y, h));
            // The first material shares the row of the medium's name. Two names starting at -18
            // stand at -18 and -22, and the extra unit after the loop puts the next lane at -27.
            for (const CString& material : names) {
                keep(text(material, 78, y, h));
                y -= 4;
            }
            y -= 1;
        }
    }

    // Start values that no text can have, so the first box replaces both, and an untouched maxX
    // afterwards means that nothing was measured.
    double maxX = -DBL_MAX;
    double minY = DBL_MAX;
    for (const ObjectId& id : texts)
        if (auto* entity = host::db::cast<host::db::Entity>(id.object()))
            if (auto box = entity->getGeomExtents(); box.ok()) {
                maxX = std::max(maxX, box->maxPoint().x);
                minY = std::min(minY, box->minPoint().y);
            }
    // Texts always have extents; without them the legend has no frame and its base stays.
    if (maxX == -DBL_MAX)
        return block;
    (void)record->appendEntity(
        std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(maxX + 2, 0, 0)));
    (void)record->appendEntity(
        std::make_unique<host::db::Line>(Point3d(maxX + 2, 0, 0), Point3d(maxX + 2, minY - 2, 0)));
    // Moves the base point from the upper to the lower left corner. With the lowest text edge at
    // -30 it lies at (0, -32), and the legend grows upwards from its insertion point.
    record->setOrigin(Point3d(0, minY - 2, 0));
    return block;
}
