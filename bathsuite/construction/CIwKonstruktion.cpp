// The construction framework: the factory, the base initialisation with the erasing of the old
// frame, element insertion, profile bookkeeping and the command BP_Construct.
#include "bathsuite/construction/CIwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/construction/internal/LinkedEntities.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bathsuite::construction {
namespace {

using host::db::ObjectId;

// The finished floor's height over the raw floor: of the wall's storey when it names one, else
// of the current storey.
double floorBuildUpOf(const walls::CInstwand& wall)
{
    auto& storeys = tvxGeschossManager::instance();
    if (!wall.storeyId.IsEmpty()) {
        // A storey id that is not found ends at the 0 below and does not fall back to the current
        // storey: the else branch serves only walls without a storey id.
        if (const auto points = storeys.getGeschossPunkte(wall.storeyId))
            return (*points)[1].z - (*points)[0].z;
    } else if (const auto levels = storeys.getCurGeschossHoehenMM()) {
        return (*levels)[1] - (*levels)[0];
    }
    return 0.0;
}

// The name is the German source text and is translated only when a refusal is worded; the struct
// holds a bare pointer, so names must be string literals or outlive the list.
struct Measure {
    const char* name;
    double value;
};

// The measures the frame is counted from, by the wall's kind.
std::vector<Measure> frameMeasures(walls::CInstwand& wall, double floorBuildUp)
{
    // The order counts: frameSizeRefusal names the first entry out of range, so the floor build-up
    // and cladding are reported ahead of the wall's own measures.
    std::vector<Measure> measures{{"Fußbodenaufbau", floorBuildUp},
                                  {"Beplankung", wall.claddingThickness}};
    if (const walls::CVorwand* w = wall.asVorwand()) {
        measures.insert(measures.end(), {{"Länge", w->length},
                                         {"Gesamtlänge", w->fullLength},
                                         {"Tiefe", w->depth},
                                         {"Höhe 1", w->height1},
                                         {"Höhe 2", w->height2},
                                         {"Höhe 3", w->height3},
                                         {"Höhe 4", w->height4},
                                         {"Firstpunkt 1", w->kink1Position},
                                         {"Firstpunkt 2", w->kink2Position},
                                         {"Aufkantung", w->topRise},
                                         {"Anfangsverlängerung", w->startExtension},
                                         {"Endverlängerung", w->endExtension}});
        // Each opening adds four entries under the same four names, so two openings make eight
        // entries.
        for (const walls::CVorwand::tOpening& o : w->openings)
            measures.insert(measures.end(), {{"Öffnung X", o.x},
                                             {"Öffnung Z", o.z},
                                             {"Öffnungsbreite", o.width},
                                             {"Öffnungshöhe", o.height}});
    } else if (const walls::CEcke* e = wall.asEcke()) {
        measures.insert(
            measures.end(),
            {{"Höhe", e->height}, {"Seite a", e->a}, {"Seite b", e->b}, {"Seite c", e->c}});
        // A corner's frame stands on its body's corners as drawn, its stiffening counted up
        // from the elevation of the storey its foot lies in.
        if (e->net.vertexCount() >= 6) {
            // Stays 0 when no storey is found for the foot, and the vertices are then checked by
            // their absolute heights. With a storey at 2800, a vertex at 5400 counts as 2600.
            double elevation = 0.0;
            if (const auto storey =
                    tvxGeschossManager::instance().getGeschossDatenFromAbsolut(e->net.vertex(1).z))
                elevation = storey->elevation;
            for (int n = 1; n <= 6; ++n)
                measures.push_back({"Eckpunkt über dem Geschoss", e->net.vertex(n).z - elevation});
        }
    }
    return measures;
}

} // namespace

// Only reads the wall. The build-up is a parameter because create asks before init has filled
// m_floorBuildUp.
CString frameSizeRefusal(walls::CInstwand& wall, double floorBuildUp)
{
    for (const Measure& m : frameMeasures(wall, floorBuildUp)) {
        // The limit itself passes: 100000 and -100000 are accepted, 100000.5 is not. NaN and
        // infinities are refused too, since no row count could be derived from them.
        if (std::isfinite(m.value) && std::fabs(m.value) <= kMaxFrameMeasure)
            continue;
        CString text;
        text.Format(app::translate("Die Installationswand ist zu groß für eine Konstruktion: "
                                   "%s %g mm liegt nicht zwischen -%.0f und %.0f mm.")
                        .GetString(),
                    app::translate(m.name).GetString(), m.value, kMaxFrameMeasure,
                    kMaxFrameMeasure);
        return text;
    }
    return {};
}

// Defined here, where CInstwand is a complete type: the header only declares it forward, and the
// owning pointer needs the full type to delete the wall.
CIwKonstruktion::~CIwKonstruktion() = default;

// Only takes over the lifetime. A derived construction keeps its own plain pointer from its
// constructor, so the wall passed here must be the one it was created with; a wall adopted earlier
// is destroyed.
void CIwKonstruktion::adoptWall(std::unique_ptr<walls::CInstwand> wall)
{
    m_ownedWall = std::move(wall);
}

// Null when there is no wall, when the wall is not a pre-wall, or when this object is of another
// construction class.
CVwKonstruktion* CIwKonstruktion::asVwKonstruktion()
{
    walls::CInstwand* wall = getInstwand();
    return wall && wall->asVorwand() ? dynamic_cast<CVwKonstruktion*>(this) : nullptr;
}

void CIwKonstruktion::init(bool interactive)
{
    // Done even without a wall, so the block file names follow the current drawing setting before
    // any element is inserted.
    updateElementBlockFiles();
    walls::CInstwand* wall = getInstwand();
    if (!wall)
        return;
    CString layer;
    wall->getLayerName(layer, "S", "BEFEST", true);
    // The layers belong to the process and not to this object, so each init sets them again ahead
    // of this wall's insertions.
    setElementLayers(layer);

    m_floorBuildUp = floorBuildUpOf(*wall);
    m_prefabricated = wall->prefabricated != 0;
    // Without interaction run inserts nothing, so the frame already drawn has to stay.
    if (interactive)
        eraseOldFrame();
}

// Works in two stages: the name filter narrows the entities linked to the wall down to frame
// blocks, then each reference's own link handle decides. A wall without a handle has no frame that
// could be found.
void CIwKonstruktion::eraseOldFrame()
{
    walls::CInstwand* wall = getInstwand();
    const CString own = wall ? frame::linkHandle(wall->partsXData) : CString();
    if (own.IsEmpty())
        return;
    // Only what is linked to the wall is looked at: a row of walls costs each wall its own frame.
    using host::db::TypedValue;
    // The entity type stands outside the OR group, so a hit must be a block reference and bear one
    // of the names. The wildcards catch generated names such as
    // "Parallelverbinder_<distance>_<clamp offset>". An element drawn with a new block needs its
    // name here, or its references outlive the next rebuild.
    const host::db::ResultBuffer filter{TypedValue(0, "INSERT"),
                                        TypedValue(-4, "<OR"),
                                        TypedValue(2, "_Verbinder*"),
                                        TypedValue(2, "_Stavverbinder_*"),
                                        TypedValue(2, "_Profil"),
                                        TypedValue(2, "_Winkel"),
                                        TypedValue(2, "Verbinder*"),
                                        TypedValue(2, "Doppelverbinder"),
                                        TypedValue(2, "Parallelverbinder*"),
                                        TypedValue(2, "Klammer"),
                                        TypedValue(2, "Stavverbinder_*"),
                                        TypedValue(2, "Profil"),
                                        TypedValue(2, "Winkel"),
                                        TypedValue(2, "Winkel2"),
                                        TypedValue(-4, "OR>")};
    const std::vector<ObjectId> references = frame::linkedEntities(own, filter);
    for (ObjectId id : references) {
        // A reference that cannot be opened for writing is passed over, and the rest are still
        // erased.
        host::db::ObjectPtr<host::db::Entity> reference(id, host::db::OpenMode::ForWrite);
        if (!reference)
            continue;
        RESBUFCLASS data;
        data.FromResultBuffer(reference->xData(app::kAppIwEinricht));
        // The handle is compared with the one in the reference's own extended data; a reference
        // that passed the filter but carries another handle stays.
        if (frame::linkHandle(data) == own)
            (void)reference->erase();
    }
}

void CIwKonstruktion::insertElement(ObjectId& id, CIwKonsGeo* element)
{
    // Cleared first, so the caller never keeps a stale id when nothing gets inserted.
    id = ObjectId();
    if (!element)
        return;
    walls::CInstwand* wall = getInstwand();
    // The element is drawn from its own coordinates, so it is moved itself and moved back
    // afterwards. This relies on m_toWall being the inverse of m_toWorld; otherwise the element
    // would no longer fit the other elements of the frame.
    element->transformBy(m_toWorld);
    element->insert(id, wall ? &wall->partsXData : nullptr);
    element->transformBy(m_toWall);
}

std::unique_ptr<CIwKonstruktion> CIwKonstruktion::create(walls::CInstwand* wall, bool interactive)
{
    if (!wall || (!wall->asVorwand() && !wall->asEcke()))
        return nullptr;
    // Refused before the couplings are updated or the old frame erased: the drawing stays as
    // it was.
    if (const CString refusal = frameSizeRefusal(*wall, floorBuildUpOf(*wall));
        !refusal.IsEmpty()) {
        // The text goes through "%s", so a percent sign in it is not taken for a format code.
        host::editor::acutPrintf("\n%s\n", refusal.GetString());
        return nullptr;
    }
    std::unique_ptr<CIwKonstruktion> construction;
    if (walls::CVorwand* preWall = wall->asVorwand()) {
        // The constructor only stores the wall; its measures are read by init inside run, hence
        // after the couplings have been updated.
        construction = std::make_unique<CVwKonstruktion>(wall);
        // The frame's rails follow the walls it is coupled with; a wall drawn by profiles keeps
        // the couplings it was given.
        if (preWall->noCouplingUpdate == 0)
            (void)preWall->updateCouplings(nullptr, 3);
    } else if (wall->asEcke()) {
        construction = std::make_unique<CEwKonstruktion>(wall);
    } else {
        return nullptr;
    }
    // When run gives up it has already moved the modules back and printed its message, so the
    // construction can simply be dropped.
    if (!run(*construction, interactive))
        return nullptr;
    // The result points to the wall without owning it: the caller keeps the wall alive or hands it
    // over with adoptWall.
    return construction;
}

bool CIwKonstruktion::run(CIwKonstruktion& construction, bool interactive)
{
    // Moves noted by an earlier run must not count in the comparison below, nor be taken back with
    // this run's moves.
    construction.m_moduleMoves.clear();
    construction.init(interactive);
    if (interactive) {
        // Corrections can undo each other (one pushes a module past the wall's end, the next
        // pushes it back into its neighbour): an arrangement seen before ends the checks.
        std::vector<decltype(construction.moduleArrangement())> seen{
            construction.moduleArrangement()};
        int rounds = 0;
        while (!construction.checkModules()) {
            // Twenty failed checks are each followed by a new init; the twenty-first ends the
            // loop.
            const bool tooMany = ++rounds > kMaxModuleCheckRounds;
            // The module records still hold the places from before the correction, so the wall is
            // read again before the next check.
            if (!tooMany)
                construction.init(interactive);
            auto arrangement = construction.moduleArrangement();
            // The list starts with the empty arrangement. A module pushed by 30 and then by -30
            // sums to nothing, matches that first entry and ends the loop. A check that reports a
            // change without moving a module ends it as well, as its arrangement equals the
            // previous one.
            if (tooMany || std::find(seen.begin(), seen.end(), arrangement) != seen.end()) {
                construction.undoModuleMoves();
                walls::noteFrameModulesUnsettled();
                host::editor::acutPrintf(
                    "\n%s\n",
                    app::translate("Die Module der Installationswand lassen sich nicht "
                                   "festlegen; die Wand kann nicht konstruiert werden. Die "
                                   "Module bleiben, wo sie waren.")
                        .GetString());
                return false;
            }
            seen.push_back(std::move(arrangement));
        }
    }
    // Reached only with settled modules, or without interaction, where the frame is calculated but
    // not drawn.
    construction.calculate();
    if (interactive)
        construction.insert();
    return true;
}

// Corrections must go through here: a module moved by other means would be missing both from the
// arrangement comparison and from the undo. The list is mutable, so const steps can note their
// moves.
void CIwKonstruktion::moveModule(ObjectId module, const host::geom::Vector3d& offset,
                                 bool withGroup) const
{
    walls::transformComponentGroup(module, offset, withGroup);
    m_moduleMoves.push_back({module, offset, withGroup});
}

std::vector<std::pair<ObjectId, std::array<long long, 3>>>
CIwKonstruktion::moduleArrangement() const
{
    // One entry for each module named in a move; group members carried along are not listed.
    std::vector<std::pair<ObjectId, host::geom::Vector3d>> sums;
    for (const ModuleMove& move : m_moduleMoves) {
        auto it = std::find_if(sums.begin(), sums.end(),
                               [&](const auto& sum) { return sum.first == move.module; });
        if (it == sums.end())
            sums.emplace_back(move.module, move.offset);
        else
            it->second = it->second + move.offset;
    }
    std::vector<std::pair<ObjectId, std::array<long long, 3>>> out;
    // The moves come from the drawing's walls and may sum to anything: a sum that is no number
    // counts as no move, one beyond the integers' range as the farthest.
    const auto centimetres = [](double v) {
        // Just below the largest long long (about 9.22e18), so the rounding below cannot overflow;
        // infinities are clamped to it as well.
        constexpr double kFarthest = 9e18;
        // NaN is tested first because clamping would let it through. 12.34 mm becomes 1234, and
        // 0.004 mm becomes 0.
        return std::isnan(v) ? 0LL : std::llround(std::clamp(v * 100.0, -kFarthest, kFarthest));
    };
    for (const auto& [module, sum] : sums) {
        const std::array<long long, 3> at{centimetres(sum.x), centimetres(sum.y),
                                          centimetres(sum.z)};
        // A module back at its starting place is left out, so the result equals one in which it
        // never moved.
        if (at != std::array<long long, 3>{0, 0, 0})
            out.emplace_back(module, at);
    }
    // Sorted so that two arrangements compare equal whatever the order in which the modules were
    // moved.
    std::sort(out.begin(), out.end());
    return out;
}

void CIwKonstruktion::undoModuleMoves()
{
    // Newest move first, each with the group flag it was made with, so group members that were
    // carried along come back too.
    for (auto it = m_moduleMoves.rbegin(); it != m_moduleMoves.rend(); ++it)
        walls::transformComponentGroup(it->module, it->offset * -1.0, it->withGroup);
    m_moduleMoves.clear();
}

void addProfile(std::unique_ptr<CIwKonsProfil> profile, ProfileList& list, const char* routine,
                int line)
{
    if (!profile)
        return;
    const bool hasRoutine = routine != nullptr && *routine != '\0';
    if (hasRoutine || line >= 1)
        profile->appendOrigin("AddProfile", routine, line);
    // The list owns the profile from here on. It stores pointers, so plain pointers to a profile
    // stay valid when the list grows.
    list.push_back(std::move(profile));
}

std::unique_ptr<CIwKonstruktion> getKonstruktionOfEntity(ObjectId entity, bool interactive)
{
    std::unique_ptr<walls::CInstwand> wall = walls::getInstwandFromEntity(entity, true, 1);
    if (!wall)
        return nullptr;
    // The wall stays owned here while the construction runs, so it is destroyed on return if none
    // results.
    std::unique_ptr<CIwKonstruktion> construction =
        CIwKonstruktion::create(wall.get(), interactive);
    // Moving the owning pointer leaves the wall at its address, so the construction's plain
    // pointer to it stays valid.
    if (construction)
        construction->adoptWall(std::move(wall));
    return construction;
}

void constructWallOfEntity(ObjectId entity, bool interactive)
{
    (void)getKonstruktionOfEntity(entity, interactive);
}

void constructCommand()
{
    // Declared ahead of the construction and thus destroyed after it: the construction refers to
    // this wall without owning it.
    std::unique_ptr<walls::CInstwand> wall = walls::selectInstwand(1);
    if (!wall)
        return;
    std::unique_ptr<CIwKonstruktion> construction = CIwKonstruktion::create(wall.get(), true);
    // A refused size or unsettled modules have already been reported on the command line by create
    // or run.
    if (!construction)
        return;
    CString text;
    text.Format(app::translate("\nGewicht der Installationswand: %.1f kg\n").GetString(),
                construction->getWeight());
    host::editor::acutPrintf("%s", text.GetString());
}

} // namespace bathsuite::construction
