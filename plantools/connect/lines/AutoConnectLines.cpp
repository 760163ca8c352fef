// AutoConnectLines: picks, the keyword menu of constraint planes, the chooser jig and the
// clean-up of the joined lines.
#include "plantools/connect/lines/AutoConnectLines.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3dui/PunktVertikal.h"
#include "platform/frame3dui/WallPlane.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "shared/storeys/StoreyPick.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

using host::db::ObjectId;
using host::geom::Point3d;

namespace plantools::connect {
namespace {

using plantools::app::translate;

// Virtual key codes of the arrow keys, which fill the last two placeholders of kChooserPrompt and
// so tie the keys to PREV and NEXT.
constexpr int kLeftArrow = 37;
constexpr int kRightArrow = 39;

// The command compares the menu's answer with these keywords, so a keyword changed here must
// change there too. The whole string goes through translate.
constexpr const char* kMenu =
    "|CMD|<START|START|Starten...><SEPARATOR><BOW-BEFORE|BOW-BEFORE|- vor Wand entlang>"
    "<BOW-AFTER|BOW-AFTER|- hinter Wand entlang><BOW-ON|BOW-ON|- auf Wand entlang><SEPARATOR>"
    "<HEIGHT-CEIL|HEIGHT-CEIL|- unter Raumdecke><HEIGHT-WALK|HEIGHT-WALK|- über Durchgangshöhe>"
    "<HEIGHT-MANU|HEIGHT-MANU|- manuelle Höheneingabe><HEIGHT-SEL|HEIGHT-SEL|- aus "
    "Geschosstabelle>";

// The text serves as a snprintf format, so a translation must keep the four %i in this order:
// number shown, count, left key, right key.
constexpr const char* kChooserPrompt =
    "Verbindungs-Variante %i von %i (Umschalten mit Pfeiltasten L/R): |CMD|"
    "<PREV|PREV|Vorherige Variante (links)||%i><NEXT|NEXT|Nächste Variante (rechts)||%i>"
    "<ENDE|Ende>";

double stdDistCallback()
{
    // The dialog comes before the read so that a distance set in it can take effect. Without a
    // settings store the result is DBL_MAX.
    standardDistDialog();
    TARVEXVARS* settings = plantools::app::settingsStore();
    return settings ? settings->getDouble("STD_DIST", 3, DBL_MAX) : DBL_MAX;
}

// A picked line and the picked point (world coordinates, on the line); false when the pick is
// cancelled or fails. A pick of anything but a line asks again.
bool pickLine(const char* prompt, ObjectId& id, Point3d& picked)
{
    for (;;) {
        host::db::ads_name name{};
        host::db::ads_point at{};
        if (shared::storeys::entSel(translate(prompt).GetString(), name, at,
                                    [](const host::db::Entity& e) {
                                        return dynamic_cast<const host::db::Line*>(&e) != nullptr;
                                    }) != host::db::RTNORM)
            return false;
        if (host::db::acdbGetObjectId(id, name) != 0)
            return false;
        if (!host::db::ObjectPtr<host::db::Line>(id))
            continue;
        host::db::ads_point snapped{};
        // The nearest snap moves the pick onto the line; if it fails, the raw pick is used.
        if (host::editor::acedOsnap(at, "_NEA", snapped) == host::db::RTNORM)
            std::copy(snapped, snapped + 3, at);
        // makeConnectEnd measures the pick against the line's ends, so it has to be in world
        // coordinates as well.
        picked = host::editor::editor().ucsToWorld(Point3d(at[0], at[1], at[2]));
        return true;
    }
}

std::unique_ptr<tConnectEnd> endOf(ObjectId line, const Point3d& picked)
{
    tLineSeg segment;
    // Null comes back both for a line that cannot be read and for one without length; the command
    // stops on either.
    if (!segment.Read(line))
        return nullptr;
    return makeConnectEnd(segment.m_start, segment.m_end, picked);
}

// Adds the wall plane of the side unless there is none or the wall runs along the first line.
void addWallPlane(tAutoConnectData& data, int side)
{
    // The side follows the menu: 0 in front of the wall, 1 behind it, 2 on it.
    host::geom::Plane plane;
    Point3d unused;
    if (getPunktRichtungsaenderung(plane, unused, data.start, data.firstEnd->direction, side,
                                   nullptr, &stdDistCallback) &&
        !plane.normal().isPerpendicularTo(data.firstEnd->direction)) {
        data.constraintPlanes.push_back(plane);
        return;
    }
    AfxMessageBox(translate("Es konnte keine gültige Wand ermittelt werden.").GetString(), 48);
}

void addHeightPlane(tAutoConnectData& data, int mode)
{
    // The mode follows the menu: 0 manual height, 1 below the ceiling, 2 above the walking height,
    // 3 from the storey table. A failure adds no plane and shows no message here.
    host::geom::Plane plane;
    Point3d unused;
    if (getPunktVertikal(plane, unused, data.start, mode))
        data.constraintPlanes.push_back(plane);
}

// The picked lines and the lines added between them are tidied as one line system.
void tidyJoinedLines(const std::vector<ObjectId>& added, ObjectId first, ObjectId second)
{
    std::vector<ObjectId> ids = added;
    ids.push_back(first);
    ids.push_back(second);
    // The ids are given, so selection is off; tidying is on and placing fittings is off, which
    // leaves the clean-up of the lines as the task of the call.
    CFittingsContext context;
    context.m_selectObjects = 0;
    context.m_tidyLines = 1;
    context.m_printMessages = 0;
    context.m_placeFittings = 0;
    context.insertFittingsForIds(ids);
}

} // namespace

// The search data is held by reference, so it must outlive the jig; choose() also empties parts of
// it.
tvxLineAutoConnect::tvxLineAutoConnect(tAutoConnectData& data, ObjectId layerId)
    : m_data(data), m_layer(layerId)
{
}

tvxLineAutoConnect::~tvxLineAutoConnect() = default;

host::editor::Jig::DragStatus tvxLineAutoConnect::sampler()
{
    // The host's controls 130 (3D points, Enter accepted) restrict no answer the script gives.
    setUserInputControls(0);
    // The list comes from the same manager that chooseShown initialises before the drag, so a
    // keyword status can be turned back into its keyword there.
    setKeywordList(m_keyWords.getKeyWordList().str());
    Point3d point;
    const DragStatus status = acquirePoint(point);
    // A point changes nothing: the variant shown stays until a key switches it.
    return status == kNormal ? kNoChange : status;
}

void tvxLineAutoConnect::showCurrent()
{
    // Preview lines are built when a variant is first shown and kept under its index, so paging
    // back reuses them. n points give n - 1 lines.
    m_previews.resize(m_data.variants.size());
    auto& lines = m_previews[static_cast<std::size_t>(m_current)];
    if (lines.empty()) {
        const auto& points = m_data.variants[static_cast<std::size_t>(m_current)]->points;
        for (std::size_t i = 1; i < points.size(); ++i) {
            auto line = std::make_unique<host::db::Line>(points[i - 1], points[i]);
            if (host::db::Database* db = host::db::workingDatabase())
                line->setDatabaseDefaults(*db);
            // The layer is set after the database defaults, which would otherwise replace it with
            // the current layer.
            line->setLayer(m_layer);
            lines.push_back(std::move(line));
        }
    }
    // The jigger receives the address of the stored list, so the list must stay in place until
    // choose() detaches it.
    m_jigger->setEntities(&lines, 0);
}

tvxLineAutoConnect::Choice tvxLineAutoConnect::chooseShown()
{
    const int count = static_cast<int>(m_data.variants.size());
    // This also catches an empty variant list, before showCurrent indexes into it.
    if (m_current >= count)
        return Choice::Cancel;
    host::editor::acutPrintf("%s", m_keyWords.getContextMenuHint().GetString());
    char text[1024];
    std::snprintf(text, sizeof text, translate(kChooserPrompt).GetString(), m_current + 1, count,
                  kLeftArrow, kRightArrow);
    m_keyWords.init(text, true);
    showCurrent();
    // A single variant is taken without asking, but only after showCurrent has handed its lines to
    // the jigger for append.
    if (count == 1)
        return Choice::Take;
    setDispPrompt(std::string("\n") + m_keyWords.getPrompt().str());
    const DragStatus status = drag();
    if (status == kNormal || status == kNull)
        return Choice::Take;
    // Keyword statuses are consecutive, so the distance from kKW1 is the keyword's index: kKW1
    // itself gives 0.
    if (status >= kKW1 && status <= kKW9) {
        const CString keyWord = m_keyWords.getInternalKeyWordAt(status - kKW1);
        if (keyWord == "NEXT")
            return Choice::Next;
        if (keyWord == "PREV")
            return Choice::Previous;
        if (keyWord == "ENDE")
            return Choice::Take;
    }
    return Choice::Cancel;
}

bool tvxLineAutoConnect::choose()
{
    m_jigger = std::make_unique<tvxUtJiggerEnt>();
    m_addedIds.clear();
    Choice choice = Choice::Cancel;
    for (;;) {
        choice = chooseShown();
        const int count = static_cast<int>(m_data.variants.size());
        // Paging wraps at both ends: of three variants, Next goes from index 2 to 0 and Previous
        // from 0 to 2.
        if (choice == Choice::Next)
            m_current = m_current + 1 < count ? m_current + 1 : 0;
        else if (choice == Choice::Previous)
            m_current = m_current > 0 ? m_current - 1 : count - 1;
        else
            break;
    }
    const bool taken = choice == Choice::Take;
    // Appending must come before the lines are detached and the previews cleared. After a cancel
    // m_addedIds stays empty.
    if (taken)
        m_jigger->append(m_addedIds);
    m_jigger->setEntities(nullptr, 0);
    m_previews.clear();
    // Variants and planes are dropped after a cancel too, so computeVariants must run again before
    // another choice.
    m_data.variants.clear();
    m_data.constraintPlanes.clear();
    m_jigger.reset();
    m_keyWords.deActivateMe();
    return taken;
}

void autoConnectLinesCommand()
{
    GETSETVAR osmode("OSMODE", 5003);
    // Running object snaps are switched off for the picks; pickLine applies its own nearest snap.
    osmode.set(0);
    ObjectId firstLine, secondLine;
    Point3d firstPick, secondPick;
    if (!pickLine("\nErste Linie wählen: ", firstLine, firstPick) ||
        !pickLine("\nZweite Linie wählen: ", secondLine, secondPick) || firstLine == secondLine)
        return;
    tAutoConnectData data;
    data.setEnds(endOf(firstLine, firstPick), endOf(secondLine, secondPick));
    if (!data.firstEnd || !data.secondEnd)
        return;
    // New lines go on the first line's layer; if that line cannot be opened, the id stays null.
    ObjectId layerId;
    if (host::db::ObjectPtr<host::db::Line> line(firstLine); line)
        layerId = line->layerId();

    // Each plane choice returns to the menu, so planes collect in the order chosen, which is the
    // order the walks cross them. An empty answer ends the command without adding lines.
    for (;;) {
        TvxKeyWordManager menu(true);
        menu.init(translate(kMenu));
        const CString choice = menu.getCommandFromContextMenu(1);
        if (choice.IsEmpty())
            return;
        if (choice == "START") {
            if (!computeVariants(data))
                return;
            tvxLineAutoConnect jig(data, layerId);
            jig.choose();
            // This runs after a cancelled choice as well; then only the two picked lines are
            // tidied.
            tidyJoinedLines(jig.addedIds(), firstLine, secondLine);
            return;
        }
        if (choice == "BOW-BEFORE")
            addWallPlane(data, 0);
        else if (choice == "BOW-AFTER")
            addWallPlane(data, 1);
        else if (choice == "BOW-ON")
            addWallPlane(data, 2);
        else if (choice == "HEIGHT-CEIL")
            addHeightPlane(data, 1);
        else if (choice == "HEIGHT-WALK")
            addHeightPlane(data, 2);
        else if (choice == "HEIGHT-MANU")
            addHeightPlane(data, 0);
        else if (choice == "HEIGHT-SEL")
            addHeightPlane(data, 3);
    }
}

} // namespace plantools::connect
