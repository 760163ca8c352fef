// CFittingsContext: work lists, clean-up and placement of bends and tees at meeting line ends.
#include "plantools/connect/fittings/CFittingsContext.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ReportMark.h"
#include "plantools/app/TextCase.h"
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"
#include "plantools/connect/fittings/FittingRules.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

using FittingCleanup::LineRecord;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::connect::PlanBox;
using plantools::connect::reachFor;

namespace {

// The per-object mark of a line drawn on purpose between two media.
constexpr const char* kMediaJoin = "MediaJoin";

// Ends are numbered 1 for the start and 2 for the end, the same numbers a leg carries. The
// searches below use 0 for no end found, and 0 would read here as the line's end, so it has to be
// ruled out before a call.
const Point3d& endPoint(const LineRecord& line, int end)
{
    return end == 1 ? line.start : line.end;
}

const Point3d& farPoint(const LineRecord& line, int end)
{
    return end == 1 ? line.end : line.start;
}

// Changes the record only. The line in the drawing follows with writeBack, and the grid follows
// with reindexLine or with the next indexLines.
void setEnd(LineRecord& line, int end, const Point3d& p)
{
    (end == 1 ? line.start : line.end) = p;
}

// Only the two end points go back to the drawing. A line that cannot be opened for writing is
// passed over silently, and its record keeps the new ends.
void writeBack(const LineRecord& line)
{
    host::db::ObjectPtr<host::db::Line> entity(line.id, host::db::OpenMode::ForWrite);
    if (!entity)
        return;
    entity->setStartPoint(line.start);
    entity->setEndPoint(line.end);
}

// A used end is reserved for one fitting. recordFitting and the searches at blocks and circles set
// the flag, endFree reads it, and nothing here takes it back, so an end has to be marked only once
// its fitting is accepted.
void markUsed(LineRecord& line, int end)
{
    (end == 1 ? line.startUsed : line.endUsed) = true;
}

// Whether a decision entry ("name;name;") lists the name.
bool listedIn(const std::map<std::string, std::string>& decisions, const std::string& key,
              const std::string& name)
{
    const auto found = decisions.find(key);
    if (found == decisions.end())
        return false;
    // Each name is closed by its own semicolon and compared as a whole. In "SWL;TWK;" the first
    // round compares "SWL" and the second starts behind the semicolon at "TWK", so a search for
    // "SW" finds nothing.
    std::size_t from = 0;
    for (std::size_t to; (to = found->second.find(';', from)) != std::string::npos; from = to + 1)
        if (found->second.compare(from, to - from, name) == 0)
            return true;
    return false;
}

// A decision holds for both orders of the pair.
void remember(std::map<std::string, std::string>& decisions, const std::string& a,
              const std::string& b)
{
    // Appends without looking for the name first. sameNetwork keeps the entries free of doubles,
    // because it comes here only after its look-ups for the pair have failed and after equal
    // layers have returned.
    decisions[a] += b + ";";
    decisions[b] += a + ";";
}

std::string layerNameOf(host::db::ObjectId layerId)
{
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(layerId);
    return layer ? layer->name() : std::string();
}

} // namespace

// Without a database the working database is taken together with the application's settings store.
// With a database the caller's settings count, and they may be null: then the members keep their
// initial values and the scale is 20 drawing units.
CFittingsContext::CFittingsContext(host::db::Database* database, TARVEXVARS* settings)
    : m_database(database ? database : host::db::workingDatabase()),
      m_settings(database ? settings : plantools::app::settingsStore())
{
    if (m_settings) {
        double scale = 20.0;
        m_settings->get("FITSCALE", scale, 2);
        m_settings->get("FITKREUZTSTUECKE", m_crossTees, 2);
        m_settings->get("FITBOEGEN", m_bends, 2);
        m_settings->get("FITSELECT", m_selectObjects, 2);
        m_settings->get("FITWARNING", m_recordWarnings, 2);
        m_settings->get("LAYERVERWALTUNG", m_layerManagement, 2);
        int drawingMode = -1;
        m_settings->get("GM_DRAWING_MODE", drawingMode, 2);
        // Storeys are kept apart only when the mode reads exactly 0. The -1 set beforehand differs
        // from that, so a missing value does not switch the separation on.
        m_storeysApart = drawingMode == 0 ? 1 : 0;
        m_settings->get("ZEICHNUNGSEINHEIT", m_drawingUnit, 2);
        // The drawing unit has to be read before this line, since the scale is stored in drawing
        // units. With a unit of 1 and a scale of 20 the result is 20.
        m_fittingScale = m_drawingUnit * scale;
    } else {
        m_fittingScale = m_drawingUnit * 20.0;
    }
    // The tolerance is ten drawing units but never more than the fitting scale. With a unit of 1,
    // a scale of 20 gives 10 and a scale of 5 gives 5.
    m_snapTolerance = std::min(m_fittingScale, 10.0 * m_drawingUnit);
    if (m_database)
        m_modelSpace = m_database->modelSpaceId();
    if (plantools::app::CApp* app = plantools::app::application()) {
        m_fittingsFolder = app->Get(9).GetString();
        if (!m_fittingsFolder.empty() && m_fittingsFolder.back() != '\\' &&
            m_fittingsFolder.back() != '/')
            m_fittingsFolder += '\\';
        m_fittingsFolder += "Fittings\\";
    }
}

// Null ids and ids already listed are dropped. That lets addLayerOfEntity pass every matching
// layer and afterwards the picked one again without doubling it.
void CFittingsContext::addLayer(host::db::ObjectId layerId)
{
    if (layerId.isNull() || std::find(m_layers.begin(), m_layers.end(), layerId) != m_layers.end())
        return;
    m_layers.push_back(layerId);
}

void CFittingsContext::addLayers(const std::vector<host::db::ObjectId>& layerIds)
{
    m_layers.insert(m_layers.end(), layerIds.begin(), layerIds.end());
}

void CFittingsContext::clearLayers()
{
    m_layers.clear();
}

void CFittingsContext::clearWorkLists()
{
    // The grid holds positions in m_lines, so it must not outlive the list. Dropping the flag
    // makes the next indexLines build it anew. The error and warning points are left alone here,
    // which lets reportText be asked after the lists are emptied.
    m_linesIndexed = false;
    m_lines.clear();
    m_circles.clear();
    m_points.clear();
}

// Appends to the work lists without clearing them, and returns only the number of block references
// taken. Lines and circles do not count, so removeFittings can read 0 as nothing to remove.
long CFittingsContext::sortEntities(const std::vector<host::db::ObjectId>& ids, bool removal)
{
    // The media tables have to stand before the first search, as sameNetwork and mixedMediaMayJoin
    // read them for every pair of layers.
    prepareMediumTables();
    long blocks = 0;
    for (host::db::ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue; // an entity that cannot be opened is skipped
        if (auto* line = dynamic_cast<host::db::Line*>(entity.get())) {
            LineRecord r;
            r.id = id;
            r.start = line->start();
            r.end = line->end();
            r.colorIndex = line->colorIndex();
            r.layer = line->layer();
            r.linetype = line->linetype();
            r.lineWeight = line->lineWeight();
            int join = 0;
            // The mark counts only when an entry exists and its value is not 0. markMediaJoin and
            // splitLine write 1.
            r.joinsMedia = m_settings && m_settings->get(kMediaJoin, join, line) != 0 && join != 0;
            m_lines.push_back(std::move(r));
        } else if (auto* circle = dynamic_cast<host::db::Circle*>(entity.get())) {
            int marker = 0;
            // Marker circles of fittings and white circles are no connection circles.
            if (circle->colorIndex() == 7 ||
                (m_settings && m_settings->get("Marker", marker, circle) != 0))
                continue;
            FittingCleanup::CircleRecord r;
            r.id = id;
            r.centre = circle->center();
            r.radius = circle->radius();
            r.colorIndex = circle->colorIndex();
            r.layer = circle->layer();
            r.linetype = circle->linetype();
            m_circles.push_back(std::move(r));
        } else if (auto* reference = dynamic_cast<host::db::BlockReference*>(entity.get())) {
            const std::string name = reference->blockName();
            // A block passed over here gets no point record. It therefore neither reserves line
            // ends in markEndsAtFittings nor is erased by removeFittings, which erases the blocks
            // of m_points only.
            if (equalNoCase(name, "FIT_R90K") || equalNoCase(name, "FIT_TF") ||
                equalNoCase(name, "FIT_TF_ISO45"))
                continue;
            if (removal && name.size() >= 6 && equalNoCase(name.substr(0, 6), "FIT_KT"))
                continue;
            FittingCleanup::PointRecord r;
            r.point = reference->position();
            // insertBlock scales a fitting evenly by its leg length, so the x scale is the
            // distance from the insertion point to the leg ends. A mirrored block has a negative
            // scale, hence the absolute value.
            r.radius = std::fabs(reference->scaleFactors().sx);
            r.block = id;
            m_points.push_back(r);
            ++blocks;
        }
    }
    return blocks;
}

// Empty when the layer name cannot be taken apart or carries no medium. When the medium manager
// gives no layer code for the part, the part itself serves as the code, so two layers can still be
// compared.
std::string CFittingsContext::mediumCodeOfLayer(const std::string& layer) const
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, m_database))
        return {};
    const CString key = frame3d::partOf(parts, frame3d::LayerPart::Medium);
    if (key.IsEmpty())
        return {};
    const CString code = tvxMedienManager::instance().layerKeyFromDictKey(key, m_database);
    return (code.IsEmpty() ? key : code).GetString();
}

std::string CFittingsContext::storeyOfLayer(const std::string& layer) const
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, m_database))
        return {};
    return frame3d::partOf(parts, frame3d::LayerPart::Geschoss).str();
}

bool CFittingsContext::onOtherStoreys(const std::string& layerA, const std::string& layerB) const
{
    if (!m_layerManagement || layerA == layerB)
        return false;
    const std::string a = storeyOfLayer(layerA);
    const std::string b = storeyOfLayer(layerB);
    // Both layers must name a storey for them to differ. A layer without a storey part is on no
    // other storey than any layer.
    return !a.empty() && !b.empty() && a != b;
}

FittingRules::LayerMedium CFittingsContext::layerMediumOf(const std::string& layer) const
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, m_database))
        return {};
    return {frame3d::partOf(parts, frame3d::LayerPart::Medium).str(),
            frame3d::partOf(parts, frame3d::LayerPart::Gewerk).str()};
}

void CFittingsContext::prepareMediumTables()
{
    // Cleared before the early returns, so that switched-off rules leave no codes of an earlier
    // run. With empty tables mixedMediaMayJoin skips the gas loop and passes empty water keys.
    m_gasCodes.clear();
    m_waterCodes.clear();
    // The tables serve only the media that framework layer names carry.
    if (!m_layerManagement || !m_database)
        return;
    m_mediumKeyInLayerMask = tvxFrameworkManager::instance().isKeyInLayerMask("M", m_database);
    if (!m_mediumRules)
        return;
    const auto addCode = [this](std::map<std::string, std::string>& table, const char* key) {
        // The table is keyed by the code found in layer names and gives back the dictionary key.
        // mixedMediaMayJoin needs that direction, since it starts from layer names. Media the
        // manager does not know are left out.
        if (const auto medium = tvxMedienManager::instance().getAtDictkuerzel(key, m_database))
            table[medium->layerKey.GetString()] = key;
    };
    addCode(m_gasCodes, "GAS");
    for (const char* key : {"TWK", "TWW", "TWZ", "SW"})
        addCode(m_waterCodes, key);
}

// Tests from the narrowest to the widest: equal layers, storeys, equal medium, and last different
// media where the caller allows them. Decisions on media are kept per pair of layer names, so a
// drawing with many lines on few layers has its names taken apart once per pair and not once per
// pair of lines.
bool CFittingsContext::sameNetwork(const std::string& layerA, const std::string& layerB,
                                   bool mixedAllowed)
{
    if (layerA == layerB)
        return true;
    // Stands before the remembered decisions, which know only about media. Two layers of the same
    // medium on different storeys would otherwise pass.
    if (m_storeysApart && onOtherStoreys(layerA, layerB))
        return false;
    if (m_mediumKeyInLayerMask && m_layerManagement) {
        if (listedIn(m_sameMedium, layerA, layerB))
            return true;
        if (!listedIn(m_differentMedium, layerA, layerB)) {
            const std::string codeA = mediumCodeOfLayer(layerA);
            // An empty code equals nothing. Two layers that both lack a medium are therefore not
            // the same medium and can join only through the mixed rules below.
            const bool same = !codeA.empty() && codeA == mediumCodeOfLayer(layerB);
            remember(same ? m_sameMedium : m_differentMedium, layerA, layerB);
            if (same)
                return true;
        }
    }
    // Bends, crossings and the merging of overlaps stop here, because they pass false. Tees and
    // junctions come through linesJoin, which passes true and goes on.
    if (!mixedAllowed)
        return false;
    // Without the framework's layer management layer names carry no media: any two may join.
    if (!m_layerManagement)
        return true;
    if (listedIn(m_mixedAllowed, layerA, layerB))
        return true;
    if (listedIn(m_mixedRefused, layerA, layerB))
        return false;
    // Both rule sets have to agree: the first goes by gas and water codes, the second by the
    // Medium and Gewerk parts of the names. The result is remembered for both, so a later change
    // to the media tables does not alter a pair already decided in this context.
    const bool join = mixedMediaMayJoin(layerA, layerB) &&
                      FittingRules::mediaMayMeet(layerMediumOf(layerA), layerMediumOf(layerB));
    remember(join ? m_mixedAllowed : m_mixedRefused, layerA, layerB);
    return join;
}

// A single refusal decides. The gas codes are tried one by one without water keys, then the water
// keys once without a gas code. If the gas table is empty, only the water test counts.
bool CFittingsContext::mixedMediaMayJoin(const std::string& layerA, const std::string& layerB) const
{
    const std::string codeA = mediumCodeOfLayer(layerA);
    const std::string codeB = mediumCodeOfLayer(layerB);
    const auto waterKey = [this](const std::string& code) {
        const auto found = m_waterCodes.find(code);
        return found == m_waterCodes.end() ? std::string() : found->second;
    };
    bool join = true;
    for (const auto& [gasCode, key] : m_gasCodes)
        join = join && FittingRules::mixedMediaJoin(codeA, codeB, gasCode, {}, {});
    return join && FittingRules::mixedMediaJoin(codeA, codeB, {}, waterKey(codeA), waterKey(codeB));
}

// With atEndOfFirst set, the first line is the one whose end touches, and only its mark counts:
// the second merely passes by, and a mark on it says nothing about this spot. Without it, a mark
// on either line is enough.
bool CFittingsContext::linesJoin(std::size_t first, std::size_t second, bool atEndOfFirst)
{
    const LineRecord& a = m_lines[first];
    const LineRecord& b = m_lines[second];
    if (sameNetwork(a.layer, b.layer, true))
        return true;
    // A line that only touches a pipe of another circuit stays apart from it; one a tool drew
    // from the one to the other joins both, where their media may mix at all.
    const bool onPurpose = a.joinsMedia || (!atEndOfFirst && b.joinsMedia);
    // sameNetwork may have refused for any of three reasons, and the mark lifts only one, the
    // refusal by mediaMayMeet. Storeys and the gas and water rules are tested again here, so they
    // hold for marked lines too.
    return onPurpose && m_layerManagement &&
           !(m_storeysApart && onOtherStoreys(a.layer, b.layer)) &&
           mixedMediaMayJoin(a.layer, b.layer);
}

bool CFittingsContext::crossMixedAllowed() const
{
    // One layer alone has no second medium to mix with, and without layer management the names
    // carry no media to look for.
    if (!m_layerManagement || m_layers.size() < 2)
        return false;
    const auto ventilation = tvxMedienManager::instance().getAtDictkuerzel("SWL", m_database);
    if (!ventilation)
        return false;
    for (host::db::ObjectId layer : m_layers)
        if (mediumCodeOfLayer(layerNameOf(layer)) == ventilation->layerKey.GetString())
            return true;
    return false;
}

void CFittingsContext::addLayerOfEntity(host::db::ObjectId layerId)
{
    if (m_layerManagement && m_database) {
        auto& framework = tvxFrameworkManager::instance();
        LayerNameParts parts;
        if (framework.deComposeLayername(CString(layerNameOf(layerId)), parts, m_database)) {
            using frame3d::LayerPart;
            const CString component = frame3d::partOf(parts, LayerPart::Komponente);
            // Picking something on a text layer adds nothing, not even the picked layer itself,
            // because this returns before the last line of the method.
            if (component.CompareNoCase("TEXTE") == 0)
                return;
            // Every layer of the same system, component and medium in any storey belongs to
            // the picked line system.
            LayerNameParts pattern;
            frame3d::partOf(pattern, LayerPart::Anlage) = frame3d::partOf(parts, LayerPart::Anlage);
            frame3d::partOf(pattern, LayerPart::Komponente) = component;
            frame3d::partOf(pattern, LayerPart::Medium) = frame3d::partOf(parts, LayerPart::Medium);
            for (const CString& name : framework.getAllMatchingLayers(pattern, m_database))
                addLayer(m_database->findLayer(name.GetString()));
        }
    }
    // Reached as well when layer management is off or the name cannot be taken apart. Then the
    // picked layer stands alone.
    addLayer(layerId);
}

// With a null model space placeFittings and drawFittingMarkers return before they change the
// drawing, while the line clean-up keeps working.
void CFittingsContext::closeSpace()
{
    m_modelSpace = {};
}

// A count of 0 prints nothing, which keeps the command line quiet when there was nothing to do.
// The format must hold exactly one %ld, in its translation too. With trim, "3 Bögen werden
// eingesetzt... " ends at "eingesetzt".
void CFittingsContext::print(const char* format, long count, bool trim) const
{
    if (!m_printMessages || count == 0)
        return;
    char text[512];
    std::snprintf(text, sizeof text, plantools::app::translate(format).GetString(), count);
    std::string out = text;
    // Count messages end without the dots and blanks their translations may carry.
    while (trim && !out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    host::editor::acutPrintf("%s", out.c_str());
}

// The clean-up first works on the records and notes positions in changes; only then is the drawing
// altered. The positions must still fit the lists in the loops below, so no record may be taken
// out in between. Erased lines stay in the list, and the searches pass over them by their deleted
// flag.
void CFittingsContext::tidyLines(bool report)
{
    const double d = FittingRules::closenessLimit(m_snapTolerance);
    host::editor::acedRedraw(nullptr, 1);
    FittingCleanup::Changes changes;
    const long overlaps = FittingCleanup::mergeOverlaps(
        m_lines, d,
        // Lines of two storeys lying over one another are each storey's own: neither goes.
        [this](const std::string& a, const std::string& b) {
            return sameNetwork(a, b, false) && !onOtherStoreys(a, b);
        },
        changes);
    const long zero = FittingCleanup::dropZeroLength(m_lines, m_drawingUnit * 1e-4, changes);
    FittingCleanup::dropDuplicates(m_circles, m_points, d, changes);
    for (std::size_t i : changes.erasedLines)
        ElementLoeschen(m_lines[i].id);
    for (std::size_t i : changes.rewrittenLines)
        writeBack(m_lines[i]);
    for (std::size_t i : changes.erasedCircles)
        ElementLoeschen(m_circles[i].id);
    // Points that recordFitting adds have no block, so there is nothing in the drawing to erase
    // for them.
    for (std::size_t i : changes.erasedPoints)
        if (!m_points[i].block.isNull())
            ElementLoeschen(m_points[i].block);
    if (report) {
        print("\n%ld Linien der Länge 0 wurden gelöscht.", zero);
        print("\n%ld sich überdeckende Linien wurden gelöscht.", overlaps);
    }
}

void CFittingsContext::insertFittingsForIds(const std::vector<host::db::ObjectId>& ids)
{
    if (ids.empty())
        return;
    clearWorkLists();
    std::vector<host::db::ObjectId> taking;
    for (host::db::ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        // An empty layer list lets every id through here, whereas selectOnLayers takes an empty
        // list as nothing to select.
        if (entity && (m_layers.empty() || std::find(m_layers.begin(), m_layers.end(),
                                                     entity->layerId()) != m_layers.end()))
            taking.push_back(id);
    }
    sortEntities(taking);
    placeFittings();
    clearWorkLists();
}

bool CFittingsContext::endFree(const LineRecord& line, int end) const
{
    return end == 1 ? !line.startUsed : !line.endUsed;
}

// Tells whether two given ends form a corner. It does not look at the used flags; callers combine
// it with endFree where that matters.
bool CFittingsContext::endsMeet(std::size_t a, int endA, std::size_t b, int endB) const
{
    const LineRecord& la = m_lines[a];
    const LineRecord& lb = m_lines[b];
    const Point3d& pa = endPoint(la, endA);
    const Point3d& pb = endPoint(lb, endB);
    // With a line shorter than the tolerance both of its ends could lie near the neighbour, so
    // nearness proves nothing. Such a line meets only where the points coincide.
    if (la.start.distanceTo(la.end) < m_snapTolerance ||
        lb.start.distanceTo(lb.end) < m_snapTolerance)
        return pa.isEqualTo(pb);
    // A line about as short as the tolerance has both ends within it of a neighbour's end; only
    // its nearer end meets there (a short riser's foot is no corner of the run it rises to).
    const double distance = pa.distanceTo(pb);
    // With a tolerance of 10, take a riser from height 0 to 10 and a neighbour's end at height 9.
    // The foot is 9 away and within tolerance, but the top is only 1 away, so the foot is refused
    // and the top meets.
    return distance <= m_snapTolerance && distance <= farPoint(la, endA).distanceTo(pb) &&
           distance <= farPoint(lb, endB).distanceTo(pa);
}

// Every search has to start with this. The insert methods move line ends without telling the grid,
// and a search on old boxes would look for lines where they no longer are.
void CFittingsContext::indexLines()
{
    // A list that lost lines (the caller set it anew) is indexed afresh.
    if (!m_linesIndexed || m_lineGrid.itemLimit() > m_lines.size()) {
        std::vector<double> lengths;
        lengths.reserve(m_lines.size());
        for (const LineRecord& line : m_lines)
            lengths.push_back(line.start.distanceTo(line.end));
        m_lineGrid = plantools::connect::SpatialGrid(
            plantools::connect::cellSizeFor(lengths, 4.0 * reachFor(m_snapTolerance)));
        m_linesIndexed = true;
    }
    // Lines whose ends moved since the last walk (fittings pulled them back) are entered anew;
    // the others stay where they are.
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (!m_lineGrid.holds(i, PlanBox::of(m_lines[i].start, m_lines[i].end)))
            reindexLine(i);
}

// Does nothing before the first indexLines, which enters all lines anyway. Afterwards an entry
// raises the grid's version, and forEachNear relies on that to notice lines that were split.
void CFittingsContext::reindexLine(std::size_t line)
{
    if (m_linesIndexed)
        m_lineGrid.insert(line, PlanBox::of(m_lines[line].start, m_lines[line].end));
}

std::vector<std::size_t> CFittingsContext::linesNear(const PlanBox& box) const
{
    return m_lineGrid.query(box);
}

// A line near both ends would be found twice, so the two results are sorted and made unique: 2, 5
// and 3, 5 become 2, 3, 5. The line itself is among them, which is why callers test for a == b.
std::vector<std::size_t> CFittingsContext::linesNearEnds(std::size_t line, double distance) const
{
    const double reach = reachFor(distance);
    std::vector<std::size_t> found = linesNear(PlanBox::around(m_lines[line].start, reach));
    const std::vector<std::size_t> atEnd = linesNear(PlanBox::around(m_lines[line].end, reach));
    found.insert(found.end(), atEnd.begin(), atEnd.end());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void CFittingsContext::forEachNear(const std::function<std::vector<std::size_t>()>& near,
                                   const std::function<void(std::size_t)>& visit)
{
    std::vector<std::size_t> lines = near();
    std::uint64_t version = m_lineGrid.version();
    std::size_t next = 0;
    while (next < lines.size()) {
        const std::size_t line = lines[next++];
        visit(line);
        if (m_lineGrid.version() != version) {
            version = m_lineGrid.version();
            lines = near();
            next = static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), line) -
                                            lines.begin());
        }
    }
}

// Decides whether a found fitting is kept. All refusals come before the ends are marked, so a
// refused fitting leaves its ends free for a later kind. The order of the legs is stored as given,
// and the insert methods depend on it.
bool CFittingsContext::recordFitting(std::vector<Fitting>& list, Fitting fitting, bool bend)
{
    const double degrees = fitting.angle * 180.0 / std::numbers::pi;
    // A tee or crossing whose branch runs along its run has no branch. Bends are tested further
    // down by their own rule.
    if (!bend && (degrees == 0.0 || degrees == 180.0))
        return false;
    double shortest = -1.0;
    // The shortest line at the fitting limits the leg length, since each line is cut back by one
    // leg. The lengths are those of the records now, already shortened by fittings of an earlier
    // kind.
    for (const Leg& leg : fitting.legs) {
        const double length = m_lines[leg.line].start.distanceTo(m_lines[leg.line].end);
        if (shortest < 0.0 || length < shortest)
            shortest = length;
    }
    const FittingRules::LegLength legs =
        FittingRules::legLength(shortest, m_fittingScale, m_drawingUnit);
    // The point is kept for the report and the error mark, and the ends stay free.
    if (legs.check == FittingRules::LegCheck::Error) {
        FittingRules::addProblemPoint(m_errorPoints, fitting.point);
        return false;
    }
    if (legs.check == FittingRules::LegCheck::Warning && m_recordWarnings)
        FittingRules::addProblemPoint(m_warningPoints, fitting.point);
    if (bend && FittingRules::isBendAngleDegenerate(fitting.angle))
        return false;
    fitting.legLength = legs.length;
    for (const Leg& leg : fitting.legs)
        markUsed(m_lines[leg.line], leg.end);
    FittingCleanup::PointRecord found;
    found.point = fitting.point;
    m_points.push_back(found);
    list.push_back(std::move(fitting));
    return true;
}

// Runs after the crossings and tees have reserved their ends, so what is still free here belongs
// to plain corners. Mixed media are not allowed at a bend, unlike at a tee.
void CFittingsContext::findBends()
{
    const host::geom::Tol tol(m_snapTolerance, host::geom::Tol::global().equalVector());
    indexLines();
    for (std::size_t a = 0; a < m_lines.size(); ++a) {
        // Only lines with an end at one of A's ends can meet it.
        for (const std::size_t b : linesNearEnds(a, m_snapTolerance)) {
            const LineRecord& la = m_lines[a];
            const LineRecord& lb = m_lines[b];
            if (a == b || la.deleted || lb.deleted || (la.startUsed && la.endUsed) ||
                (lb.startUsed && lb.endUsed) || !sameNetwork(la.layer, lb.layer, false) ||
                FittingRules::onOneStraightLine({la.start, la.end}, {lb.start, lb.end}))
                continue;
            // The first pair of free ends that meets settles the two lines, so one visit gives
            // them one bend at most. The same pair comes up again with the roles changed, but by
            // then its ends are used.
            static constexpr int kOrder[4][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
            for (const auto& [endA, endB] : kOrder) {
                if (!endFree(la, endA) || !endFree(lb, endB) || !endsMeet(a, endA, b, endB))
                    continue;
                const auto at = host::geom::LineSeg3d(la.start, la.end)
                                    .intersectWith(host::geom::LineSeg3d(lb.start, lb.end), tol);
                // The ends may be near each other without the lines touching within the tolerance.
                // Then the end of the first line stands in for the corner.
                const Point3d p = at ? *at : endPoint(la, endA);
                const Vector3d toA = farPoint(la, endA) - p;
                const Vector3d toB = farPoint(lb, endB) - p;
                // A line whose far end lies on the corner has no direction, and the angle between
                // the legs could not be measured.
                if (toA.length() < 1e-10 || toB.length() < 1e-10)
                    break;
                recordFitting(m_foundBends,
                              {p, la.layer, toA.angleTo(toB), 0.0, {{a, endA}, {b, endB}}}, true);
                break;
            }
        }
    }
}

// Takes two lines that meet at an angle and looks for a third free end at the same point that
// continues one of them straight on. The continued pair is the run, the remaining line the branch.
// Tees are only collected here; insertTee moves the ends later, so every tee is measured on lines
// not yet cut by another.
void CFittingsContext::findTees()
{
    const host::geom::Tol tol(m_snapTolerance, host::geom::Tol::global().equalVector());
    constexpr double kThrough = 3.1066860685499065; // 178 degrees
    constexpr double kSquareWithinRounding = 1e-9;
    indexLines();
    for (std::size_t a = 0; a < m_lines.size(); ++a) {
        for (const std::size_t b : linesNearEnds(a, m_snapTolerance)) {
            if (a == b || m_lines[a].deleted || m_lines[b].deleted ||
                (m_lines[a].startUsed && m_lines[a].endUsed) ||
                (m_lines[b].startUsed && m_lines[b].endUsed) || !linesJoin(a, b) ||
                FittingRules::onOneStraightLine({m_lines[a].start, m_lines[a].end},
                                                {m_lines[b].start, m_lines[b].end}))
                continue;
            for (int endA : {1, 2}) {
                if (!endFree(m_lines[a], endA))
                    continue;
                int endB = 0;
                for (int e : {1, 2})
                    if (!endB && endFree(m_lines[b], e) && endsMeet(a, endA, b, e))
                        endB = e;
                if (!endB)
                    continue;
                const LineRecord& la = m_lines[a];
                const LineRecord& lb = m_lines[b];
                const auto at = host::geom::LineSeg3d(la.start, la.end)
                                    .intersectWith(host::geom::LineSeg3d(lb.start, lb.end), tol);
                if (!at)
                    continue;
                const Point3d p = *at;
                bool found = false;
                for (const std::size_t c :
                     linesNear(PlanBox::around(p, reachFor(m_snapTolerance)))) {
                    if (found)
                        break;
                    const LineRecord& lc = m_lines[c];
                    // All three legs of one network: a leg of no medium between two media
                    // does not join them.
                    if (c == a || c == b || lc.deleted || (lc.startUsed && lc.endUsed) ||
                        !linesJoin(a, c) || !linesJoin(b, c))
                        continue;
                    int endC = 0;
                    for (int e : {1, 2})
                        if (!endC && endFree(lc, e) &&
                            endPoint(lc, e).distanceTo(p) <= m_snapTolerance)
                            endC = e;
                    if (!endC)
                        continue;
                    const Vector3d dA = farPoint(la, endA) - p;
                    const Vector3d dB = farPoint(lb, endB) - p;
                    const Vector3d dC = farPoint(lc, endC) - p;
                    Leg run;
                    Leg branch;
                    Vector3d dRun;
                    Vector3d dBranch;
                    // The run is tried as A with C or B with C, never as A with B. A tee whose run
                    // is the current A and B is found when the loops reach it with the branch in
                    // another role.
                    if (dA.angleTo(dC) > kThrough) {
                        run = {a, endA}, branch = {b, endB}, dRun = dA, dBranch = dB;
                    } else if (dB.angleTo(dC) > kThrough) {
                        run = {b, endB}, branch = {a, endA}, dRun = dB, dBranch = dA;
                    } else {
                        continue;
                    }
                    double angle = dRun.angleTo(dBranch);
                    Fitting tee{p, {}, angle, 0.0, {}};
                    const Leg legC{c, endC};
                    // A square branch is one within rounding, whichever way the drawing is
                    // turned: the tee then lies as it would along the world's axes.
                    if (angle <= std::numbers::pi / 2 + kSquareWithinRounding) {
                        // The first leg is the half of the run that forms the smaller angle with
                        // the branch, the second the opposite half, the third the branch.
                        // insertTee passes the directions on in this order.
                        tee.legs = {run, legC, branch};
                    } else {
                        // If the branch stands at 135 degrees to the run leg, it stands at 45
                        // degrees to C on the other side. C then becomes the first leg and the
                        // angle 180 - 135 = 45, so the stored angle stays at 90 degrees or below.
                        tee.legs = {legC, run, branch};
                        tee.angle = std::numbers::pi - angle;
                    }
                    // The layer at least two of the three share, else the first line's.
                    tee.layer = la.layer;
                    if (la.layer != lb.layer && la.layer != lc.layer && lb.layer == lc.layer)
                        tee.layer = lb.layer;
                    recordFitting(m_foundTees, std::move(tee), false);
                    // Set whether or not recordFitting accepted the tee. A refused spot is thus
                    // not tried again with a further line C for the same pair.
                    found = true;
                }
                if (found)
                    break;
            }
        }
    }
}

// A definition already in the drawing goes before the one in the fittings folder. The result is
// null when neither can be had, and callers must test for that before they cut lines.
host::db::ObjectId CFittingsContext::fittingDefinition(const std::string& name)
{
    host::db::ObjectId definition = getBlockDefId(CString(name), m_database);
    if (definition.isNull())
        definition = BlockDefLoad(m_database, CString(m_fittingsFolder + name), CString(name));
    return definition;
}

// Places the block in world axes first and turns it afterwards. A null id means that no block
// stands in the drawing, and bends and tees then leave their lines uncut. The scale is also what
// sortEntities later reads back as the radius.
host::db::ObjectId CFittingsContext::insertBlock(const std::string& name, const Fitting& fitting,
                                                 double scale, const Vector3d& x, const Vector3d& y,
                                                 const Vector3d& z)
{
    const host::db::ObjectId definition = fittingDefinition(name);
    if (definition.isNull())
        return {};
    const host::db::ObjectId id =
        TarvexInsert(definition, fitting.point, 0.0, host::geom::Scale3d{scale, scale, scale},
                     Vector3d::kZAxis, CString(fitting.layer));
    if (id.isNull())
        return {};
    host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
    if (!reference)
        return id; // keeps its default orientation
    const Vector3d toOrigin = Point3d::kOrigin - fitting.point;
    // The right-hand factor acts first: the fitting's point goes to the origin, and then the world
    // axes are turned to x, y and z while the origin goes back to the point. The block stays where
    // it was inserted and only its direction changes.
    reference->transformBy(host::geom::Matrix3d::alignCoordSys(fitting.point, x, y, z) *
                           host::geom::Matrix3d::translation(toOrigin));
    // Linetype and line weight come from the line of the first leg, while the layer was chosen
    // when the fitting was found.
    const LineRecord& first = m_lines[fitting.legs.front().line];
    if (!first.linetype.empty())
        reference->setLinetype(first.linetype);
    reference->setLineWeight(first.lineWeight);
    return id;
}

void CFittingsContext::insertBend(const Fitting& bend)
{
    LineRecord& l1 = m_lines[bend.legs[0].line];
    LineRecord& l2 = m_lines[bend.legs[1].line];
    const Vector3d d1 = (farPoint(l1, bend.legs[0].end) - endPoint(l1, bend.legs[0].end)).normal();
    const Vector3d d2 = (farPoint(l2, bend.legs[1].end) - endPoint(l2, bend.legs[1].end)).normal();
    const auto placed = FittingRules::placeBend(bend.point, d1, d2, bend.legLength,
                                                bend.angle * 180.0 / std::numbers::pi);
    // Without its block the lines stay whole: cut back, they would end short of each other.
    if (!placed || insertBlock(placed->blockName, bend, bend.legLength, placed->xAxis,
                               placed->yAxis, placed->zAxis)
                       .isNull())
        return;
    // Each joint belongs to the leg of the same position, in the order in which the directions
    // were handed to placeBend. The records have to change along with the drawing, since later
    // searches read only the records.
    setEnd(l1, bend.legs[0].end, placed->joints[0]);
    setEnd(l2, bend.legs[1].end, placed->joints[1]);
    writeBack(l1);
    writeBack(l2);
}

void CFittingsContext::insertTee(const Fitting& tee)
{
    Vector3d d[3];
    for (int i = 0; i < 3; ++i) {
        const LineRecord& line = m_lines[tee.legs[i].line];
        d[i] = (farPoint(line, tee.legs[i].end) - endPoint(line, tee.legs[i].end)).normal();
    }
    // The directions point from the joint along the lines, in the leg order set by findTees: the
    // two halves of the run, then the branch. Swapping them would turn the block and give the
    // lines the wrong joints.
    const auto placed = FittingRules::placeTee(tee.point, d[0], d[1], d[2], tee.legLength,
                                               tee.angle * 180.0 / std::numbers::pi);
    if (!placed || insertBlock(placed->blockName, tee, tee.legLength, placed->xAxis, placed->yAxis,
                               placed->zAxis)
                       .isNull())
        return;
    for (int i = 0; i < 3; ++i) {
        LineRecord& line = m_lines[tee.legs[i].line];
        setEnd(line, tee.legs[i].end, placed->joints[i]);
        writeBack(line);
    }
}

// Shortens the line to the part before p and appends the rest as a new line. With a tolerance of
// 10, a line from 0 to 100 split at 40 becomes 0 to 40 and 40 to 100, while a split at 95 is
// refused. On false the line is as before. The append can move all records, so callers must fetch
// references to m_lines again after a call.
bool CFittingsContext::splitLine(std::size_t index, const Point3d& p)
{
    {
        const LineRecord& line = m_lines[index];
        if (p.distanceTo(line.start) <= m_snapTolerance ||
            p.distanceTo(line.end) <= m_snapTolerance)
            return false;
    }
    host::db::ObjectId oldId = m_lines[index].id;
    // A filter that returns 0 keeps the line whole. It is asked before anything is created, so a
    // refusal leaves nothing to undo.
    if (m_splitFilter && m_splitFilter(&oldId) == 0)
        return false;
    // A copy, because the original's end is overwritten below and the append to m_lines can move
    // the records.
    const LineRecord old = m_lines[index];
    auto piece = std::make_unique<host::db::Line>(p, old.end);
    piece->setDatabaseDefaults(*m_database);
    const host::db::ObjectId layer = tvxLayerUtil::getLayerId(CString(old.layer), 7, m_database);
    if (!layer.isNull())
        piece->setLayer(layer);
    if (!old.linetype.empty()) {
        host::db::ObjectId linetype = tvxLineTypeUtil::getTypeId(CString(old.linetype), m_database);
        if (linetype.isNull())
            linetype =
                tvxLineTypeUtil::loadLinetype(CString(old.linetype), "acadiso.lin", m_database);
        if (!linetype.isNull())
            piece->setLinetype(linetype);
    }
    piece->setColorIndex(old.colorIndex);
    piece->setLineWeight(old.lineWeight);
    auto appended = m_database->appendToModelSpace(std::move(piece));
    // The old line has not been touched yet, so a failed append leaves the drawing without a gap.
    if (!appended.ok())
        return false;
    // Either piece may be the one that reaches the other medium.
    if (old.joinsMedia && m_settings)
        m_settings->make(kMediaJoin, 1, 4, *appended);
    // The new piece inherits the used flag of the old end, and the old line keeps that of its
    // start. The two ends at p begin free, which is what lets findTees and findCrossTees take
    // them.
    LineRecord added = old;
    added.id = *appended;
    added.start = p;
    added.startUsed = false;
    LineRecord& line = m_lines[index];
    line.end = p;
    line.endUsed = false;
    writeBack(line);
    m_lines.push_back(std::move(added));
    // Both pieces are entered at once, so a walk in progress meets the new line and sees the
    // shortened box of the old one.
    reindexLine(index);
    reindexLine(m_lines.size() - 1);
    if (m_splitNotification) {
        host::db::ObjectId newId = m_lines.back().id;
        m_splitNotification(&oldId, &newId);
    }
    return true;
}

// Splits a line where the end of another rests on its middle, so that three ends meet there and
// findTees can recognise the tee. Line A brings the end and line B is split.
void CFittingsContext::splitAtJunctions()
{
    host::geom::Tol tol = host::geom::Tol::global();
    tol.setEqualPoint(m_drawingUnit / 10.0);
    const host::geom::Tol snap(m_snapTolerance, tol.equalVector());
    indexLines();
    // Lines added by splits take part as well.
    for (std::size_t a = 0; a < m_lines.size(); ++a) {
        // Only a line passing near one of A's ends can be split there.
        forEachNear(
            [&] { return linesNearEnds(a, m_snapTolerance); },
            [&](std::size_t b) {
                if (a == b || m_lines[a].deleted || m_lines[b].deleted ||
                    (m_lines[a].startUsed && m_lines[a].endUsed) || !linesJoin(a, b, true))
                    return;
                const host::geom::LineSeg3d segA(m_lines[a].start, m_lines[a].end);
                const host::geom::LineSeg3d segB(m_lines[b].start, m_lines[b].end);
                if (segA.length() == 0.0 || segB.length() == 0.0 ||
                    segA.line().isParallelTo(segB.line(), tol))
                    return;
                // The endless lines are intersected, not the pieces drawn, so an end that stops
                // just short of B or runs slightly past it still gives a point on B.
                const auto p = segA.line().intersectWith(segB.line(), tol);
                if (!p)
                    return;
                for (int end : {1, 2}) {
                    const LineRecord& la = m_lines[a];
                    const LineRecord& lb = m_lines[b];
                    const Point3d& at = endPoint(la, end);
                    if (!endFree(la, end) || segB.distanceTo(at) > m_snapTolerance)
                        continue;
                    // An end at one of B's ends is a corner, not a junction.
                    const bool atEndOfB = at.distanceTo(lb.start) <= m_snapTolerance ||
                                          at.distanceTo(lb.end) <= m_snapTolerance;
                    // Lines on different layers need more than the snap tolerance: the end must
                    // lie within one drawing unit of B. With a unit of 1 and a tolerance of 10, an
                    // end 4 away can split B on its own layer but not on another one.
                    if (!atEndOfB && segA.intersectWith(segB, snap) &&
                        (la.layer == lb.layer || segB.line().distanceTo(at) <= m_drawingUnit))
                        splitLine(b, *p);
                    // One end at B settles the pair, split or not. The loop also has to end here
                    // because splitLine may have moved the records that la and lb refer to.
                    break;
                }
            });
    }
}

// Turns two lines that cross into four that end at the crossing, the form findCrossTees looks for.
// Two lines of 100 that cross in their middles become four of 50. Different media passing over one
// another are left whole.
void CFittingsContext::splitAtCrossings()
{
    indexLines();
    for (std::size_t a = 0; a < m_lines.size(); ++a) {
        // Only a line whose box meets A's can cross it.
        const auto near = [&] {
            // Worked out from the records at every call, since the walk asks again after a split
            // and A may have become shorter by then.
            return linesNear(PlanBox::of(m_lines[a].start, m_lines[a].end, reachFor(0.0)));
        };
        forEachNear(near, [&](std::size_t b) {
            if (a == b || m_lines[a].deleted || m_lines[b].deleted ||
                (m_lines[a].startUsed && m_lines[a].endUsed) ||
                !sameNetwork(m_lines[a].layer, m_lines[b].layer, false))
                return;
            const host::geom::LineSeg3d segA(m_lines[a].start, m_lines[a].end);
            const host::geom::LineSeg3d segB(m_lines[b].start, m_lines[b].end);
            if (segA.length() == 0.0 || segB.length() == 0.0 ||
                segA.line().isParallelTo(segB.line()))
                return;
            const auto p = segA.intersectWith(segB);
            if (!p)
                return;
            splitLine(a, *p); // each split leaves P at an end when it lies there already
            splitLine(b, *p);
        });
    }
}

// Needs four ends at one point, and line A must go straight on into the third or fourth line. The
// two straight legs are stored first and the other two behind them; insertCrossTee builds on that
// order.
void CFittingsContext::findCrossTees()
{
    // Crossings join different media only among the layers of a drainage system with its
    // ventilation.
    const bool mixed = crossMixedAllowed();
    // Gives 1 or 2 for the free end at p and 0 for none. If both ends lie there, the start wins.
    const auto freeEndAt = [this](std::size_t c, const Point3d& p) {
        for (int e : {1, 2})
            if (endFree(m_lines[c], e) && endPoint(m_lines[c], e).distanceTo(p) <= m_snapTolerance)
                return e;
        return 0;
    };
    const auto straight = [this](std::size_t x, std::size_t y) {
        return FittingRules::onOneStraightLine({m_lines[x].start, m_lines[x].end},
                                               {m_lines[y].start, m_lines[y].end});
    };
    indexLines();
    for (std::size_t a = 0; a < m_lines.size(); ++a) {
        for (const std::size_t b : linesNearEnds(a, m_snapTolerance)) {
            const LineRecord& la = m_lines[a];
            const LineRecord& lb = m_lines[b];
            // A line whose both ends are taken by fittings already takes part in no crossing:
            // its end would be pulled away from the fitting that holds it.
            if (a == b || la.deleted || lb.deleted || (la.startUsed && la.endUsed) ||
                (lb.startUsed && lb.endUsed) || !sameNetwork(la.layer, lb.layer, mixed) ||
                straight(a, b))
                continue;
            static constexpr int kOrder[4][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
            for (const auto& [endA, endB] : kOrder) {
                if (!endFree(la, endA) || !endsMeet(a, endA, b, endB))
                    continue;
                const Point3d p = endPoint(la, endA);
                std::size_t c = 0, d = 0;
                int endC = 0, endD = 0;
                const std::vector<std::size_t> atP =
                    linesNear(PlanBox::around(p, reachFor(m_snapTolerance)));
                for (std::size_t i = 0; i < atP.size() && !endC; ++i) {
                    const std::size_t k = atP[i];
                    if (k != a && k != b && !m_lines[k].deleted &&
                        sameNetwork(la.layer, m_lines[k].layer, mixed))
                        if ((endC = freeEndAt(k, p)))
                            c = k;
                }
                for (std::size_t i = 0; i < atP.size() && endC && !endD; ++i) {
                    const std::size_t k = atP[i];
                    if (k != a && k != b && k != c && !m_lines[k].deleted &&
                        sameNetwork(la.layer, m_lines[k].layer, mixed))
                        if ((endD = freeEndAt(k, p)))
                            d = k;
                }
                // Fewer than four lines meet here. Nothing is reserved, so findTees or findBends
                // can take the ends.
                if (!endC || !endD)
                    break;
                const Vector3d dA = farPoint(la, endA) - p;
                const Vector3d dB = farPoint(lb, endB) - p;
                const Vector3d dC = farPoint(m_lines[c], endC) - p;
                const Vector3d dD = farPoint(m_lines[d], endD) - p;
                Fitting cross{p, {}, 0.0, 0.0, {}};
                if (straight(a, c)) {
                    cross.angle = dA.angleTo(dB);
                    // Of the two angles between the run and the other legs the smaller is wanted.
                    // If A and B stand at 120 degrees, A and the fourth leg are taken instead,
                    // which gives 60 where B and that leg lie opposite each other.
                    if (cross.angle > std::numbers::pi / 2)
                        cross.angle = dA.angleTo(dD);
                    cross.layer = la.layer == m_lines[c].layer ? la.layer : lb.layer;
                    cross.legs = {{a, endA}, {c, endC}, {b, endB}, {d, endD}};
                } else if (straight(a, d)) {
                    cross.angle = dA.angleTo(dC);
                    if (cross.angle > std::numbers::pi / 2)
                        cross.angle = dA.angleTo(dB);
                    cross.layer = la.layer == m_lines[d].layer ? la.layer : lb.layer;
                    cross.legs = {{a, endA}, {d, endD}, {b, endB}, {c, endC}};
                } else {
                    break;
                }
                recordFitting(m_foundCrossTees, std::move(cross), false);
                break;
            }
        }
    }
}

// The kind of block follows from the angle. Either way the ends were already reserved by
// recordFitting, so a return without a block still keeps tees and bends away from this point.
void CFittingsContext::insertCrossTee(const Fitting& cross)
{
    const double degrees = cross.angle * 180.0 / std::numbers::pi;
    const FittingRules::CrossKind kind = FittingRules::crossKind(degrees);
    if (kind == FittingRules::CrossKind::None)
        return; // the ends stay used: no other fitting takes them
    Vector3d d[4];
    for (int i = 0; i < 4; ++i) {
        const LineRecord& line = m_lines[cross.legs[i].line];
        d[i] = (farPoint(line, cross.legs[i].end) - endPoint(line, cross.legs[i].end)).normal();
    }
    const double leg = cross.legLength;
    if (kind == FittingRules::CrossKind::CrossTee) {
        // Asked for before the lines are cut back, because here the cutting comes before the
        // insertion. A missing block would otherwise leave a gap at the crossing.
        if (fittingDefinition("FIT_KT").isNull())
            return;
        for (int i = 0; i < 4; ++i) {
            LineRecord& line = m_lines[cross.legs[i].line];
            setEnd(line, cross.legs[i].end, cross.point + d[i] * leg);
            writeBack(line);
        }
        const Vector3d x = d[0];
        // The second axis needs a leg that is not parallel to the first. Legs 0 and 1 form the
        // run, so as a rule this falls to leg 2, and to leg 3 if that one is parallel as well.
        const Vector3d y = !d[1].isParallelTo(d[0]) ? d[1] : d[2].isParallelTo(d[0]) ? d[3] : d[2];
        insertBlock("FIT_KT", cross, leg, x, y, x.crossProduct(y).normal());
        return;
    }
    // Double branch: the run straight through, both branches at the same 45 or 135 degrees.
    const double a3 = d[0].angleTo(d[2]);
    const double a4 = d[0].angleTo(d[3]);
    const double q = std::numbers::pi / 4;
    // Both branches must lean to the same side of the run. Where they lie opposite each other, one
    // stands at 45 and the other at 135 degrees; the two differ, and the crossing stays without a
    // block.
    if (!d[0].isParallelTo(d[1]) || std::fabs(a3 - a4) > 1e-10 ||
        (std::fabs(a3 - q) > 1e-10 && std::fabs(a3 - 3 * q) > 1e-10) ||
        fittingDefinition("FIT_DA45").isNull())
        return;
    for (int i = 0; i < 4; ++i) {
        LineRecord& line = m_lines[cross.legs[i].line];
        // Each line is shortened by one leg along its own direction, from whichever end belongs to
        // the crossing. The end is not placed by way of the crossing point, as it is for the cross
        // tee.
        const Vector3d along = (line.end - line.start).normal();
        if (cross.legs[i].end == 1)
            line.start = line.start + along * leg;
        else
            line.end = line.end - along * leg;
        writeBack(line);
    }
    // At 45 degrees the branches lean towards leg 0, so leg 1 points away from them; at 135
    // degrees leg 0 does. In both cases x is the half of the run that points away from the
    // branches.
    const Vector3d x = std::fabs(a3 - q) <= 1e-10 ? d[1] : d[0];
    const Vector3d y = x.rotatedBy(std::numbers::pi / 2, Vector3d::kZAxis);
    Fitting onBranchLayer = cross;
    // The block goes on the layer of the first branch, not of the run. A copy carries the change,
    // so the recorded crossing keeps its own layer.
    onBranchLayer.layer = m_lines[cross.legs[2].line].layer;
    insertBlock("FIT_DA45", onBranchLayer, leg, x, y, x.crossProduct(y));
}

// Reserves the line ends that already sit at fittings in the drawing, so that a second run does
// not place another fitting there. It has to run before any search for free ends.
void CFittingsContext::markEndsAtFittings()
{
    indexLines();
    for (const FittingCleanup::PointRecord& fitting : m_points) {
        const double r = fitting.radius;
        if (fitting.deleted || r <= 0.0)
            continue;
        for (const std::size_t l : linesNear(PlanBox::around(fitting.point, reachFor(1.1 * r)))) {
            LineRecord& line = m_lines[l];
            if (line.deleted)
                continue;
            // The start is tested first; the end only when the start is not at the leg's end.
            int end = 0;
            for (int e : {1, 2}) {
                const double distance = endPoint(line, e).distanceTo(fitting.point);
                // With a radius of 20 an end between 18 and 22 from the fitting's point counts as
                // lying at a leg's end.
                if (distance >= 0.9 * r && distance <= 1.1 * r) {
                    end = e;
                    break;
                }
            }
            if (!end || !endFree(line, end))
                continue;
            const Point3d& joint = endPoint(line, end);
            const Vector3d out = joint - farPoint(line, end);
            if (out.isZeroLength())
                continue;
            // Distance alone would also catch lines that only pass by. Going on from the end by
            // one radius must lead back to the fitting's point: with a radius of 20, a line aimed
            // at it arrives at 0, while one at right angles lands about 28 away, above the limit
            // of 6, and stays free.
            const Point3d reached = joint + out.normal() * r;
            if (reached.distanceTo(fitting.point) < 0.3 * r)
                markUsed(line, end);
        }
    }
}

// Looks for free line ends on the rim of a circle, within a tenth of its radius. The connected
// flag is tested only before the lines are walked, so several lines at one circle are all
// recorded.
void CFittingsContext::findCircleConnections()
{
    indexLines();
    for (std::size_t c = 0; c < m_circles.size(); ++c) {
        FittingCleanup::CircleRecord& circle = m_circles[c];
        if (circle.deleted || circle.connected)
            continue;
        for (const std::size_t l :
             linesNear(PlanBox::around(circle.centre, reachFor(1.1 * circle.radius)))) {
            LineRecord& line = m_lines[l];
            if (line.deleted)
                continue;
            const auto onRim = [&](const Point3d& p) {
                const double distance = p.distanceTo(circle.centre);
                return distance >= 0.9 * circle.radius && distance <= 1.1 * circle.radius;
            };
            int end = 0;
            if (onRim(line.start))
                end = line.startUsed ? 0 : 1;
            else if (onRim(line.end) && !line.endUsed)
                end = 2;
            if (!end)
                continue;
            Fitting connection{circle.centre, line.layer, 0.0, 0.0, {{l, end}}, c};
            markUsed(line, end);
            circle.connected = true;
            m_foundCircles.push_back(std::move(connection));
        }
    }
}

// Replaces the circle by a block and brings the line to it. The block's presence is tested first,
// since the line is moved and the circle erased before the insertion.
void CFittingsContext::insertCircleBend(const Fitting& connection)
{
    const FittingCleanup::CircleRecord& record = m_circles[connection.circle];
    if (fittingDefinition("FIT_R90K").isNull())
        return;
    Vector3d normal;
    double radius = 0.0;
    Point3d centre;
    {
        // Centre, radius and normal are read from the drawing inside this block, so the circle is
        // closed again before it is erased below.
        host::db::ObjectPtr<host::db::Circle> circle(record.id);
        if (!circle)
            return; // erased by an earlier connection
        normal = circle->normal();
        radius = circle->radius();
        centre = circle->center();
    }
    LineRecord& line = m_lines[connection.legs[0].line];
    const int end = connection.legs[0].end;
    Vector3d v = (farPoint(line, end) - endPoint(line, end)).normal();
    // A line in the circle's plane has its end set exactly on the rim. With the centre at 0, a
    // radius of 10 and a line running along x, an end at 9.5 moves to 10. Any other line keeps its
    // end, and the direction from the centre to that end turns the block.
    if (v.isPerpendicularTo(normal))
        setEnd(line, end, centre + v * radius);
    else
        v = (endPoint(line, end) - centre).normal();
    writeBack(line);
    ElementLoeschen(record.id);
    Fitting riser = connection;
    riser.point = centre;
    const Vector3d y = v.rotatedBy(std::numbers::pi / 2, normal);
    insertBlock("FIT_R90K", riser, radius, v, y, v.crossProduct(y).normal());
}

// Works on the lists that sortEntities has filled. Crossings come before tees and tees before
// bends, because each kind reserves its ends: four ends at one point also hold tees and bends and
// would be taken apart if those were sought first. The results are cleared ahead of the early
// return, so a report never shows an earlier run.
void CFittingsContext::placeFittings()
{
    m_errorPoints.clear();
    m_warningPoints.clear();
    m_foundBends.clear();
    m_foundTees.clear();
    m_foundCrossTees.clear();
    m_foundCircles.clear();
    if (!m_database || m_modelSpace.isNull())
        return;
    if (m_tidyLines)
        tidyLines(true);
    // Comes before the splits, which hand the used flags on to the pieces, so ends at existing
    // fittings stay reserved throughout.
    markEndsAtFittings();
    if (m_crossTees)
        splitAtCrossings();
    splitAtJunctions();
    FittingCleanup::Changes changes;
    // With m_tidyLines off this is the only place in the run where lines of zero length are
    // removed. They have no direction and could carry no fitting.
    FittingCleanup::dropZeroLength(m_lines, m_drawingUnit * 1e-4, changes);
    for (std::size_t i : changes.erasedLines)
        ElementLoeschen(m_lines[i].id);
    // With placing switched off the run ends with the lines tidied and split, and without any
    // block.
    if (!m_placeFittings)
        return;
    // With m_reserveCrossings alone the crossings are found but not inserted. Finding them marks
    // their ends as used, which keeps tees and bends from being placed there.
    if (m_crossTees || m_reserveCrossings) {
        findCrossTees();
        if (m_crossTees && !m_foundCrossTees.empty()) {
            print("\n%ld Kreuz-T-Stücke werden eingesetzt... ",
                  static_cast<long>(m_foundCrossTees.size()), true);
            for (const Fitting& cross : m_foundCrossTees)
                insertCrossTee(cross);
        }
    }
    findTees();
    if (!m_foundTees.empty()) {
        print("\n%ld T-Stücke werden eingesetzt... ", static_cast<long>(m_foundTees.size()), true);
        // Inserting starts only when the search is complete, because it moves the ends the search
        // measures. The next search brings the grid up to date again.
        for (const Fitting& tee : m_foundTees)
            insertTee(tee);
    }
    if (m_bends) {
        findBends();
        if (!m_foundBends.empty()) {
            print("\n%ld Bögen werden eingesetzt... ", static_cast<long>(m_foundBends.size()),
                  true);
            for (const Fitting& bend : m_foundBends)
                insertBend(bend);
        }
    }
    findCircleConnections();
    if (!m_foundCircles.empty()) {
        print("\n%ld Anschlusskreise werden eingesetzt... ",
              static_cast<long>(m_foundCircles.size()), true);
        for (const Fitting& connection : m_foundCircles)
            insertCircleBend(connection);
    }
    if (!m_errorPoints.empty() || !m_warningPoints.empty()) {
        // Show the whole drawing so every marker is in view.
        host::editor::acedCommandS(host::db::RTSTR, "_zoom", host::db::RTSTR, "_EX",
                                   host::db::RTNONE);
        const host::db::ObjectId space = m_database->modelSpaceId();
        for (const Point3d& p : m_warningPoints)
            insertReportMark(p, false, space);
        for (const Point3d& p : m_errorPoints)
            insertReportMark(p, true, space);
    }
}

void CFittingsContext::printText(const char* text) const
{
    if (m_printMessages)
        host::editor::acutPrintf("%s", plantools::app::translate(text).GetString());
}

// Joins the caller's filter and the layers: everything in the filter must hold, together with one
// of the layer names. For LINE on two layers the groups read AND, LINE, OR, first layer, second
// layer, end of OR, end of AND. With no layers nothing is selected.
std::vector<host::db::ObjectId>
CFittingsContext::selectOnLayers(const std::vector<std::pair<int, std::string>>& filter)
{
    std::vector<host::db::ObjectId> ids;
    if (m_layers.empty() || !m_database)
        return ids;
    using host::db::TypedValue;
    host::db::ResultBuffer groups{TypedValue(-4, "<AND")};
    for (const auto& [code, text] : filter)
        groups.emplace_back(code, text);
    groups.emplace_back(-4, "<OR");
    for (host::db::ObjectId layer : m_layers)
        groups.emplace_back(8, layerNameOf(layer));
    groups.emplace_back(-4, "OR>");
    groups.emplace_back(-4, "AND>");
    host::db::resbuf* chain = host::db::resultBufferToResbuf(groups);
    host::db::ads_name selection{};
    // Without a selection mode the user is asked to pick; "_X" searches the whole drawing without
    // asking. The filter holds in both cases.
    const int status = host::editor::acedSSGet(m_selectObjects ? nullptr : "_X", nullptr, nullptr,
                                               chain, selection);
    // Released before the status is tested, so the chain is freed on a failed or cancelled
    // selection too.
    host::db::acutRelRb(chain);
    if (status != host::db::RTNORM)
        return ids;
    int length = 0;
    host::editor::acedSSLength(selection, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name entity{};
        host::db::ObjectId id;
        if (host::editor::acedSSName(selection, i, entity) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, entity) == 0)
            ids.push_back(id);
    }
    // The host keeps only a limited number of selection sets open, so the set has to be given back
    // once its ids are copied.
    host::editor::acedSSFree(selection);
    return ids;
}

// Leaves the tidied lines in the work list, where showShortestLine reads them. The callers have to
// clear the lists afterwards.
void CFittingsContext::selectAndTidyLines()
{
    clearWorkLists();
    const auto ids = selectOnLayers({{0, "LINE"}});
    if (!ids.empty()) {
        sortEntities(ids);
        tidyLines(false);
    }
}

void CFittingsContext::analyseLines()
{
    selectAndTidyLines();
    clearWorkLists();
}

void CFittingsContext::insertFittingsForSelection()
{
    clearWorkLists();
    // Existing fittings are selected along with lines and circles, since markEndsAtFittings needs
    // their points to keep the occupied ends. The operator pairs must stay nested as they are: an
    // INSERT counts only with one of the two name patterns.
    const auto ids = selectOnLayers({{-4, "<OR"},
                                     {0, "LINE"},
                                     {0, "CIRCLE"},
                                     {-4, "<AND"},
                                     {0, "INSERT"},
                                     {-4, "<OR"},
                                     {2, "FIT_*"},
                                     {2, "DOSE"},
                                     {-4, "OR>"},
                                     {-4, "AND>"},
                                     {-4, "OR>"}});
    if (!ids.empty()) {
        sortEntities(ids);
        placeFittings();
    }
    clearWorkLists();
}

// Pulls the line ends back to the points of the fittings, erases the blocks and tidies the lines.
// The order matters: the points and radii come from the blocks, and the tidying needs lines that
// meet again.
void CFittingsContext::removeFittings()
{
    clearWorkLists();
    if (m_layers.empty())
        return;
    const auto ids = selectOnLayers({{-4, "<OR"},
                                     {0, "LINE"},
                                     {-4, "<AND"},
                                     {0, "INSERT"},
                                     {-4, "<OR"},
                                     {2, "FIT_*"},
                                     {-4, "OR>"},
                                     {-4, "AND>"},
                                     {-4, "OR>"}});
    // Cross tees stay where the user does not place them.
    const long taken = sortEntities(ids, !m_crossTees);
    if (taken == 0) {
        printText("\nKeine Fittings zum Entfernen gefunden.");
        clearWorkLists();
        return;
    }
    print("\n%ld Fittings werden entfernt, ", taken);
    // Each line end at a fitting's leg goes back to the fitting's point.
    indexLines();
    for (const FittingCleanup::PointRecord& fitting : m_points) {
        const double r = fitting.radius;
        // The same band as in markEndsAtFittings, but without the test of direction. With a radius
        // of 20 an end 20 away returns to the fitting's point, where the lines of a bend or tee
        // then meet again.
        const auto atLeg = [&](const Point3d& p) {
            const double distance = p.distanceTo(fitting.point);
            return distance >= 0.9 * r && distance <= 1.1 * r;
        };
        for (const std::size_t l : linesNear(PlanBox::around(fitting.point, reachFor(1.1 * r)))) {
            LineRecord& line = m_lines[l];
            if (atLeg(line.start))
                line.start = fitting.point;
            else if (atLeg(line.end))
                line.end = fitting.point;
            else
                continue;
            // The line's other end may belong to a fitting still to come, and that search needs
            // the box of the lengthened line.
            reindexLine(l);
        }
    }
    for (const FittingCleanup::PointRecord& fitting : m_points)
        ElementLoeschen(fitting.block);
    // Every line is written back, moved or not, and before tidyLines, which merges and erases on
    // the basis of the same records.
    for (const LineRecord& line : m_lines)
        writeBack(line);
    printText("Linien werden wieder verbunden... ");
    // The blocks are gone: no fitting point may take a joined line's end for a duplicate.
    m_points.clear();
    tidyLines(false);
    clearWorkLists();
}

// Takes all markers out of the model space and, with show set, draws them anew from the fittings
// present. Nothing is carried over from the old markers, so moved or erased fittings need no
// special care.
void CFittingsContext::refreshFittingMarkers(bool show, bool teesOnly)
{
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok() || !m_database)
        return;
    std::vector<host::db::ObjectId> circles =
        CollectObjectsOfClass("AcDbCircle", "*Model_Space", m_database);
    const bool fittingsLayer = !tvxLayerUtil::getLayerId("FITTINGS", 256, m_database).isNull();
    if (fittingsLayer) {
        // Circles on the old marker layer are markers of an earlier release.
        for (host::db::ObjectId id : circles) {
            host::db::ObjectPtr<host::db::Circle> circle(id);
            if (circle && equalNoCase(circle->layer(), "FITTINGS")) {
                // The circle has to be closed before it can be erased through its id.
                circle.close();
                ElementLoeschen(id);
            }
        }
        removeFittingsLayerReactor(m_database);
    }
    if (m_settings) {
        for (host::db::ObjectId id : circles) {
            int marker = 0;
            // Circles erased in the loop above are still in this list. They no longer open, and
            // the test passes over them.
            if (host::db::ObjectPtr<host::db::Circle>(id) &&
                m_settings->get("Marker", marker, 4, id) != 0)
                ElementLoeschen(id);
        }
    }
    if (!show)
        return;
    std::vector<host::db::ObjectId> fittings =
        CollectObjectsOfClass("AcDbBlockReference", "*Model_Space", m_database);
    FilterBlockRefsByName(fittings, "FIT_", 0);
    if (teesOnly)
        FilterBlockRefsByName(fittings, "FIT_T", 0);
    drawFittingMarkers(fittings);
    // The markers follow the layers of the fittings from now on, those that got their first
    // fitting since the drawing was opened included; without this the reactor, taken off
    // above, would keep the markers in step with one layer change only.
    if (fittingsLayer)
        installFittingsLayerReactor(m_database);
}

// Draws a circle as large as the leg length around each fitting, on the fitting's own layer.
// Colour 7 and the "Marker" entry make sortEntities pass over these circles, so they are not taken
// for connection circles.
void CFittingsContext::drawFittingMarkers(const std::vector<host::db::ObjectId>& ids)
{
    if (!m_database || m_modelSpace.isNull())
        return;
    host::db::ObjectId continuous = tvxLineTypeUtil::getTypeId("Continuous", m_database);
    if (continuous.isNull())
        continuous = tvxLineTypeUtil::loadLinetype("Continuous", "acadiso.lin", m_database);
    // Remembers per layer whether it is shown, so that each layer record is opened once and not
    // once per fitting. A layer that cannot be opened counts as hidden.
    std::map<host::db::ObjectId, bool> layerShown;
    for (std::size_t position = 0; position < ids.size(); ++position) {
        // Built inside the block below and appended after it, so the block reference is closed
        // before the model space is opened for the new circle.
        std::unique_ptr<host::db::Circle> marker;
        {
            host::db::ObjectPtr<host::db::BlockReference> reference(ids[position]);
            if (!reference)
                continue;
            const std::string name = reference->blockName();
            if (equalNoCase(name, "FIT_R90K") || equalNoCase(name, "DOSE"))
                continue;
            const host::db::ObjectId layer = reference->layerId();
            auto shown = layerShown.find(layer);
            if (shown == layerShown.end()) {
                host::db::ObjectPtr<host::db::LayerTableRecord> record(layer);
                shown = layerShown.emplace(layer, record && !record->isOff() && !record->isFrozen())
                            .first;
            }
            if (!shown->second)
                continue;
            marker = std::make_unique<host::db::Circle>(reference->position(), reference->normal(),
                                                        std::fabs(reference->scaleFactors().sx));
            marker->setDatabaseDefaults(*m_database);
            marker->setLayer(layer);
        }
        marker->setColorIndex(7);
        if (!continuous.isNull())
            marker->setLinetype(continuous);
        auto appended = m_database->appendToModelSpace(std::move(marker));
        // The value is the position in ids and may be 0. The readers in this code ask only whether
        // an entry exists, so the first marker counts like the others.
        if (appended.ok() && m_settings)
            m_settings->make("Marker", static_cast<int>(position), 4, *appended);
    }
}

// Points an arrow at the middle of the shortest line. The selection is tidied first, so calling
// this can erase and merge lines in the drawing.
void CFittingsContext::showShortestLine()
{
    selectAndTidyLines();
    const LineRecord* shortest = nullptr;
    double length = 1e9;
    for (const LineRecord& line : m_lines) {
        if (!line.deleted && line.start.distanceTo(line.end) < length) {
            length = line.start.distanceTo(line.end);
            shortest = &line;
        }
    }
    if (shortest) {
        const Point3d middle = shortest->start + (shortest->end - shortest->start) * 0.5;
        const host::db::ads_point at{middle.x, middle.y, middle.z};
        // Yellow when the line rises more than it runs.
        const bool rising = std::fabs(shortest->end.z - shortest->start.z) > length / 2.0;
        // Rising is measured against half the length. A line that runs 3 and rises 4 has a length
        // of 5, and 4 is above 2.5, so its arrow gets colour 2. The bound corresponds to a slope
        // of 30 degrees.
        plantools::app::drawTempArrow(at, 1, rising ? 2 : -1);
    }
    // Only now, since shortest points into m_lines and would be left hanging by an earlier clear.
    clearWorkLists();
}

// Counts the points left by the last placeFittings, so it has to be asked before the next one
// clears them.
std::string CFittingsContext::reportText() const
{
    return fittingsReportText(m_errorPoints.size(), m_warningPoints.size());
}

// Empty when there were neither errors nor warnings, so a caller can test the text itself. The
// translation with both counts has to keep the errors before the warnings, because the numbers are
// filled in by position.
std::string fittingsReportText(std::size_t errors, std::size_t warnings)
{
    char text[512];
    const int e = static_cast<int>(errors);
    const int w = static_cast<int>(warnings);
    if (e >= 1 && w >= 1)
        std::snprintf(text, sizeof text,
                      plantools::app::translate("Beim Einsetzen der Fittings sind %i Fehler und %i "
                                                "Warnungen an den markierten Stellen aufgetreten.")
                          .GetString(),
                      e, w);
    else if (e >= 1)
        std::snprintf(text, sizeof text,
                      plantools::app::translate("Beim Einsetzen der Fittings sind %i Fehler an den "
                                                "markierten Stellen aufgetreten.")
                          .GetString(),
                      e);
    else if (w >= 1)
        std::snprintf(text, sizeof text,
                      plantools::app::translate("Beim Einsetzen der Fittings sind %i Warnungen an "
                                                "den markierten Stellen aufgetreten.")
                          .GetString(),
                      w);
    else
        text[0] = '\0';
    return text;
}

// Writes the entry that sortEntities reads into joinsMedia. The value must not be 0, which would
// read as unmarked. Without a settings store, or for a null id, nothing happens.
void markMediaJoin(host::db::ObjectId line)
{
    if (TARVEXVARS* settings = plantools::app::settingsStore(); settings && !line.isNull())
        settings->make(kMediaJoin, 1, 4, line);
}

// Marks one newly placed fitting in the working database, unless FITSTATE is 0. The context needs
// no layers here, since drawFittingMarkers goes by the ids alone.
void drawMarkersForFitting(host::db::ObjectId id)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    if (!settings || settings->getInt("FITSTATE", 2, 1) == 0)
        return;
    CFittingsContext context;
    context.drawFittingMarkers({id});
}
