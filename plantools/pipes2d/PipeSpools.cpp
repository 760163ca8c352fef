// The one-shot tools of the pipe run: flanged and reducing spools, nozzles, the take-over of
// sizes from the drawing and DN labels.
#include "plantools/pipes2d/PipeSpools.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/EdgeSearch.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "plantools/pipes2d/internal/StepUndo.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <cctype>
#include <cstdlib>

using host::editor::PromptStatus;
using host::geom::Point3d;
using plantools::pipes2d::kPi;
using plantools::pipes2d::internal::showDataError;
using plantools::pipes2d::internal::showError;
using plantools::pipes2d::internal::StepUndo;
namespace pp = plantools::pipes2d;

namespace {

// A text that ends before the prefix does gives false, so short block names need no length check
// by the caller. The cast to unsigned char is needed because toupper is undefined for negative
// char values, such as umlauts.
bool startsWithNoCase(const std::string& text, std::size_t at, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || std::toupper(static_cast<unsigned char>(text[at + i])) !=
                                         std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The number in at most `width` characters from `at`, up to a '_'; -1 when there is none.
int numberAt(const std::string& text, std::size_t at, std::size_t width,
             std::size_t* next = nullptr)
{
    if (at >= text.size())
        return -1;
    // The window limits only the digits that are read; the bar for `next` is searched in the whole
    // text. With "S_FL100_16", at 4 and width 5, the part is "100_1", cut to "100", and next
    // becomes 8, where "16" begins.
    std::string part = text.substr(at, width);
    if (const std::size_t bar = part.find('_'); bar != std::string::npos)
        part.resize(bar);
    // next is set even when the part turns out to hold no number, but not when `at` lies behind
    // the text. Callers therefore start it at npos.
    if (next) {
        const std::size_t bar = text.find('_', at);
        *next = bar == std::string::npos ? std::string::npos : bar + 1;
    }
    if (part.empty() || !std::isdigit(static_cast<unsigned char>(part[0])))
        return -1;
    // The first character is known to be a digit here, so atoi reads up to the first non-digit and
    // cannot give a negative value that would look like the "none" answer.
    return std::atoi(part.c_str());
}

// A missing store and a key that cannot be read both end in the fallback. It is returned itself
// rather than `value`, so nothing a failed get might leave behind is passed on.
double textSetting(const char* key, double fallback)
{
    double value = fallback;
    if (TARVEXVARS* store = pp::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

// The whole-number twin of textSetting, with the same fallback rule; labelPipes reads the sizes
// through it.
int intSetting(const char* key, int fallback)
{
    int value = fallback;
    if (TARVEXVARS* store = pp::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

// An insulation end line across the pipe at a point.
void insulationAcross(CPipeContext& c, const Point3d& at, double direction, double outerDiameter)
{
    if (c.m_insulation <= 0)
        return;
    // The line is a copy of the context's insulation line with only its ends replaced, so
    // m_isoLine stays a template for the next one. Half the pipe plus the insulation is scaled by
    // the unit: an outer diameter of 114 and 30 of insulation give 87 to each side at unit 1.
    ADS_LINECLASS iso = c.m_isoLine;
    const ADS_LINECLASS across =
        pp::internal::lineAcross(at, direction, (outerDiameter / 2 + c.m_insulation) * c.m_unit);
    iso.m_start = across.m_start;
    iso.m_end = across.m_end;
    iso.Make();
}

// The flange and the pipe of the start size; the user is told which one is missing.
bool startRecords(CPipeContext& c, tFlanschDaten& flange, tRohrDaten& pipe)
{
    // The flange is looked up first, so when both records are missing only the flange message
    // appears. On false the caller must not use either record.
    if (!c.readFlangeData(c.m_dnIn, c.m_pnIn, flange)) {
        showDataError(kFlangeDataError);
        return false;
    }
    if (!c.readPipeData(c.m_dnIn, pipe)) {
        showDataError(kPipeDataError);
        return false;
    }
    return true;
}

// Two prompted points; false for any other answer.
bool twoPoints(Point3d& p, Point3d& q)
{
    auto& ed = host::editor::editor();
    const auto first = ed.getPoint(pp::pipeTranslate("\nvon Punkt: "));
    if (!first.ok())
        return false;
    const auto second = ed.getPoint(pp::pipeTranslate("\nnach Punkt: "), first.value);
    if (!second.ok())
        return false;
    // p and q are written only after both answers are in, so a cancelled second prompt leaves the
    // caller's points untouched.
    p = first.value;
    q = second.value;
    return true;
}

// The layer's trade and medium become the active ones.
void activateLayerParts(const CString& layer)
{
    // A layer name that is empty or cannot be split changes nothing. Trade and medium are then
    // taken separately: an empty one keeps the selection that is active, while the other is still
    // set.
    LayerNameParts parts;
    if (layer.IsEmpty() || !tvxFrameworkManager::instance().deComposeLayername(layer, parts))
        return;
    const CString& trade = frame3d::partOf(parts, frame3d::LayerPart::Gewerk);
    const CString& medium = frame3d::partOf(parts, frame3d::LayerPart::Medium);
    if (!trade.IsEmpty())
        (void)frame3d::tvxGewerkeManager::instance().setActSelection(trade);
    if (!medium.IsEmpty())
        (void)tvxMedienManager::instance().setActSelection(medium);
}

// The name stands in the block's table record, which has to be opened for it. If that fails the
// result is empty, and sizesFromBlockName then reports no sizes at all.
std::string blockNameOf(const host::db::BlockReference& reference)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> record(reference.blockTableRecord());
    return record ? record->name() : std::string();
}

} // namespace

namespace plantools::pipes2d {

// The kind is recognised from the third character on, and the kind fixes where the digits start. A
// number that cannot be read leaves -1 for a DN and 0 for the PN, which takeOverFromDrawing treats
// as "keep the present setting".
BlockSizes sizesFromBlockName(const std::string& name)
{
    BlockSizes sizes;
    if (startsWithNoCase(name, 2, "FL")) {
        // The variant with a T has its digits one place further on: "S_FL100_16" is read from 4,
        // "S_FLT100_16" from 5, and both give DN 100 and PN 16.
        const std::size_t at = startsWithNoCase(name, 4, "T") ? 5 : 4;
        std::size_t next = std::string::npos;
        sizes.dnIn = sizes.dnOut = numberAt(name, at, 5, &next);
        if (next != std::string::npos)
            sizes.pn = std::max(0, numberAt(name, next, 3));
    } else if (startsWithNoCase(name, 2, "KA")) {
        sizes.dnIn = sizes.dnOut = numberAt(name, 4, 5);
    } else if (startsWithNoCase(name, 2, "RED")) {
        std::size_t next = std::string::npos;
        // Position 6 skips the letter after "RED": "S_REDK100_80" gives 100 in and 80 out. Without
        // a '_' the outgoing DN stays at -1.
        sizes.dnIn = numberAt(name, 6, 5, &next);
        if (next != std::string::npos)
            sizes.dnOut = numberAt(name, next, 5);
    } else {
        // Every prefix in this list is three characters long, which is why the DN can be read at 5
        // for all of them; a longer or shorter one would need its own position. Only the DN is
        // taken, so "V_AV1100_16_250_VL" gives 100 with pn left at 0.
        for (const char* part : {"AV1", "AV4", "KL_", "RK_", "SF1", "P__", "DP_", "WMZ"})
            if (startsWithNoCase(name, 2, part)) {
                sizes.dnIn = sizes.dnOut = numberAt(name, 5, 5);
                break;
            }
    }
    return sizes;
}

CString dnLabelText(const CPipeContext& c, int dn, int pn)
{
    // Column 0 of each row holds the PN and the columns from 1 on its DNs; m_dnLabels uses the
    // same indices. Only the first row with the wanted PN is searched, and a DN missing there
    // gives an empty text.
    for (int row = 0; row < CPipeContext::kRows; ++row) {
        if (c.m_dnPn[row][0] != pn)
            continue;
        for (int entry = 1; entry < CPipeContext::kColumns; ++entry) {
            if (c.m_dnPn[row][entry] != dn)
                continue;
            // A size without a label of its own carries its DN as label.
            const CString& label = c.m_dnLabels[row][entry];
            // atoi takes the leading number of the label. A label "100" for DN 100 becomes
            // "DN100", while an inch label such as 1" for DN 25 reads as 1 and is returned
            // unchanged.
            if (std::atoi(label.str().c_str()) == dn)
                return CString("DN" + std::to_string(dn));
            return label;
        }
        break;
    }
    return CString();
}

} // namespace plantools::pipes2d

// Records, points and length are checked before anything is drawn, so a refusal returns 0 with the
// drawing unchanged. A drawn spool returns 1.
int CPipeContext::drawFlangedSpool()
{
    tFlanschDaten flange;
    tRohrDaten pipe;
    if (!startRecords(*this, flange, pipe))
        return 0;
    Point3d p, q;
    if (!twoPoints(p, q))
        return 0;
    const double lf = flange.length * m_unit;
    // The two flanges alone take up twice the flange length: at 50 each and unit 1 the points must
    // be at least 100 apart, or no room is left between them for the pipe.
    if (p.distanceTo(q) < 2 * lf) {
        showError(kSpoolTooShort);
        return 0;
    }
    // Created after the last refusal and alive until the return, so it spans all the drawing calls
    // of the spool and no cancelled prompt.
    StepUndo undo;
    const double along = pp::planeAngle(p, q);
    // drawFlangePair works on copies, so p and q stay the prompted points from which the pipe ends
    // are measured below.
    Point3d a = p, b = q;
    drawFlangePair(a, b, m_dnIn, m_pnIn, m_dnIn, m_pnIn, nullptr, 0, 0, 0);
    // The pipe runs between the inner ends of the flanges: s lies one flange length ahead of p,
    // and t one flange length back from q, the added pi reversing the direction.
    const Point3d s = pp::polarPoint(p, along, lf);
    const Point3d t = pp::polarPoint(q, along + kPi, lf);
    drawPipeBody(s, t, pipe, 0);
    insulationAcross(*this, s, along, pipe.outerDiameter);
    insulationAcross(*this, t, along, pipe.outerDiameter);
    return 1;
}

// Seen from the first point the spool is flange, pipe of the larger DN, reducer, flange; with
// equal DNs the reducer drops out. All records and the length are checked before the first piece
// is drawn.
int CPipeContext::drawReducingSpool()
{
    Point3d first, second;
    if (!twoPoints(first, second))
        return 0;
    int d = m_dnIn, e = m_dnOut, pnD = m_pnIn, pnE = m_pnOut;
    // The first point always carries the larger DN.
    if (e >= d) {
        // With DN 80 in and 100 out, d becomes 100 and e 80, and the second prompted point becomes
        // the start, so the rest of the method can rely on d not being below e.
        std::swap(first, second);
        std::swap(d, e);
    }
    tFlanschDaten flangeD, flangeE;
    if (!readFlangeData(d, pnD, flangeD) || !readFlangeData(e, pnE, flangeE)) {
        showDataError(kFlangeDataError);
        return 0;
    }
    tRohrDaten pipe;
    if (!readPipeData(d, pipe)) {
        showDataError(kPipeDataError);
        return 0;
    }
    tReduzierungDaten reducer;
    double needed = 2.0 * flangeD.length;
    // The reducer record is read only when the DNs differ. For equal DNs it stays at its defaults,
    // and the method returns before the reducer is drawn.
    if (e != d) {
        if (!readReducerData(d, e, reducer)) {
            showDataError(kReducerDataError);
            return 0;
        }
        // The minimum length with a reducer leaves out the pipe: flanges of 50 and 45 and a
        // reducer of 90 need 185.
        needed = reducer.lengthConcentric + flangeE.length + flangeD.length;
    }
    if (first.distanceTo(second) < needed * m_unit) {
        showError(kSpoolTooShort);
        return 0;
    }
    StepUndo undo;
    const double along = pp::planeAngle(first, second);
    Point3d a = first, b = second;
    drawFlangePair(a, b, d, pnD, e, pnE, nullptr, 0, 0, 0);
    const Point3d u = pp::polarPoint(first, along, flangeD.length * m_unit);
    // The pipe ends where the next piece begins. That is the second flange when the DNs are equal,
    // otherwise the large end of the reducer, so v is also the reducer's insertion point.
    const double back = e == d ? flangeE.length : flangeE.length + reducer.lengthConcentric;
    const Point3d v = pp::polarPoint(second, along + kPi, back * m_unit);
    drawPipeBody(u, v, pipe, 0);
    insulationAcross(*this, u, along, pipe.outerDiameter);
    if (m_dnIn == m_dnOut) {
        insulationAcross(*this, v, along, pipe.outerDiameter);
        return 1;
    }
    const CString name("S_REDK" + std::to_string(m_dnIn) + "_" + std::to_string(m_dnOut));
    defineReducerBlock(name, reducer, 12);
    // The block's own axis points up, at 90 degrees; taking 90 off the direction lays it along the
    // spool. A spool running at 0 degrees therefore inserts it at -90.
    insertFittingBlock(name, v, 1.0, pp::internal::degrees(along) - 90);
    if (m_insulation > 0) {
        tRohrDaten smaller;
        readPipeData(std::min(d, e), smaller);
        // w is the small end of the reducer, one reducer length beyond v, and there the insulation
        // meets the flange of the smaller DN.
        const Point3d w = pp::polarPoint(v, along, reducer.lengthConcentric * m_unit);
        // One sloping insulation line for each side of the reducer. With diameters 114 and 88 and
        // 30 of insulation it runs from 87 off the axis at v to 74 at w.
        for (double side : {kPi / 2, -kPi / 2}) {
            ADS_LINECLASS iso = m_isoLine;
            iso.m_start = pp::polarPoint(v, along + side,
                                         (reducer.diameterLarge / 2 + m_insulation) * m_unit);
            iso.m_end = pp::polarPoint(w, along + side,
                                       (reducer.diameterSmall / 2 + m_insulation) * m_unit);
            iso.Make();
        }
        insulationAcross(*this, w, along, smaller.outerDiameter);
    }
    return 1;
}

// The prompts may come in three orders, but each branch has to leave start, end and saddle filled,
// because the drawing part at the end is shared. Nothing is placed before the last answer.
int CPipeContext::drawNozzle()
{
    tFlanschDaten flange;
    tRohrDaten pipe;
    if (!startRecords(*this, flange, pipe))
        return 0;
    const CString name("S_FL" + std::to_string(m_dnIn) + "_" + std::to_string(m_pnIn));
    defineFlangeSideBlock(name, flange, 0);

    auto& ed = host::editor::editor();
    GETSETVAR osmode("OSMODE", 5003);
    const int userOsmode = osmode.getInt();
    // The saddle diameter is measured with the perpendicular snap; the points that are drawn
    // afterwards must not snap, so the user's modes come back before anything is placed.
    auto saddlePrompt = [&](const Point3d& from, double& saddle) {
        // The user's modes are set back before the answer is tested, so a cancelled prompt
        // restores them too. `saddle` is written only for a valid answer.
        osmode.set(host::editor::kOsnapPer);
        const auto answer = ed.getDist(pp::pipeTranslate("\nauf Durchmesser: "), from);
        osmode.set(userOsmode);
        if (!answer.ok())
            return false;
        saddle = answer.value;
        return true;
    };

    TvxKeyWordManager keywords(true);
    keywords.init(
        CString(pp::pipeTranslate("\nVertauschen/<Startpunkt>: "
                                  "|CMD|<Vertauschen|Vertauschen><Bezugspunkt|Bezugspunkt>")),
        false, nullptr);
    // initGet applies to the next input call only, so it stands directly before getPoint; any
    // prompt in between would use up the keywords.
    ed.initGet(0, keywords.getKeyWordList().str());
    const auto first = ed.getPoint(keywords.getPrompt().str());
    Point3d start, end;
    double saddle = 0.0;
    if (first.ok()) {
        start = first.value;
        // A start picked on a line can be measured from that line's end. If no line lies there,
        // the picked point itself is the start.
        host::db::ObjectId lineId = FindSingleObjectAtPoint(first.value, 1, "AcDbLine", 0.0);
        tLineSeg line;
        if (!lineId.isNull() && line.Read(lineId)) {
            // GetNearestEdge gives the index of the nearer end, 0 or 1, so 1 - edge is the far
            // one. Both are turned into user coordinates, because the prompted points are in them.
            const int edge = line.GetNearestEdge(first.value);
            const Point3d reference = KoordtransWCS_UCS(line.GetEdgePoint(edge));
            const Point3d other = KoordtransWCS_UCS(line.GetEdgePoint(1 - edge));
            const auto distance = ed.getDist(pp::pipeTranslate("\nAbstand: "), reference);
            // For a line from (0,0) to (1000,0) picked near its left end, a distance of 300 puts
            // the start at (300,0). Without a distance the picked point stays and the command goes
            // on.
            if (distance.ok())
                start = pp::polarPoint(reference, pp::planeAngle(reference, other), distance.value);
        }
        if (!saddlePrompt(start, saddle))
            return 0;
        const auto last = ed.getPoint(pp::pipeTranslate("\nEndpunkt: "), start);
        if (!last.ok())
            return 0;
        end = last.value;
    } else if (first.status == PromptStatus::Keyword && first.keyword == "Bezugspunkt") {
        // The reference point serves only as the base of the next prompt, so the start can be
        // given relative to it; it does not enter the drawing.
        const auto reference = ed.getPoint(pp::pipeTranslate("\nBezugspunkt: "));
        if (!reference.ok())
            return 0;
        const auto from = ed.getPoint(pp::pipeTranslate("\nStartpunkt: "), reference.value);
        if (!from.ok())
            return 0;
        start = from.value;
        if (!saddlePrompt(start, saddle))
            return 0;
        const auto last = ed.getPoint(pp::pipeTranslate("\nEndpunkt: "), start);
        if (!last.ok())
            return 0;
        end = last.value;
    } else if (first.status == PromptStatus::Keyword) {
        // The remaining keyword swaps the order: the end is asked first and the start is drawn out
        // from it. The saddle still comes last, since it is measured from the start.
        const auto last = ed.getPoint(pp::pipeTranslate("\nEndpunkt: "));
        if (!last.ok())
            return 0;
        end = last.value;
        const auto from = ed.getPoint(pp::pipeTranslate("\nStartpunkt: "), end);
        if (!from.ok())
            return 0;
        start = from.value;
        if (!saddlePrompt(start, saddle))
            return 0;
    } else {
        // An answer that is neither a point nor a keyword is reported as RTERROR, while a cancel
        // at a later prompt returns 0.
        return host::editor::RTERROR;
    }

    StepUndo undo;
    const double along = pp::planeAngle(start, end);
    insertFittingBlock(name, end, 1.0, pp::internal::degrees(along) - 90);
    // The flange sits at the end point and the pipe stops one flange length before it. Only this
    // end gets an insulation line; the start is shaped by the saddle diameter handed to
    // drawPipeBody.
    const Point3d r = pp::polarPoint(end, along + kPi, flange.length * m_unit);
    drawPipeBody(start, r, pipe, saddle);
    insulationAcross(*this, r, along, pipe.outerDiameter);
    return 1;
}

// The result does not go back to the caller directly: sizes are written to the settings, and trade
// and medium are made active. Blocks tell their sizes by name; a plain line is measured from the
// axis to the pipe's edge.
int CPipeContext::takeOverFromDrawing()
{
    auto& ed = host::editor::editor();
    host::db::ads_name picked = {0, 0};
    host::db::ads_point at = {0.0, 0.0, 0.0};
    if (host::editor::acedEntSel(
            pp::pipeTranslate("\nBauteil oder gerade Rohrachse wählen: ").c_str(), picked, at) !=
        host::db::RTNORM)
        return 0;
    host::db::ObjectId id;
    if (host::db::acdbGetObjectId(id, picked) != 0)
        return 0;
    CString layer;
    pp::BlockSizes sizes;
    {
        // The inner scope closes the object before the same id is opened again as a block
        // reference.
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            return 0;
        layer = CString(entity->layer());
    }
    host::db::ObjectPtr<host::db::BlockReference> reference(id);
    if (reference) {
        sizes = pp::sizesFromBlockName(blockNameOf(*reference));
    } else {
        // PICKSTYLE 0 switches off the selection of whole groups and associative hatches while
        // single elements are looked up at the point.
        GETSETVAR pickstyle("PICKSTYLE", 5004);
        pickstyle.set(0);
        Point3d point(at[0], at[1], at[2]);
        // The pick may lie beside the axis by the size of the pick box. Snapping it to the nearest
        // point on the element matters because the radius is measured from here.
        if (auto snapped = ed.osnap(point, host::editor::kOsnapNea))
            point = *snapped;
        const host::db::ObjectId axisId = FindSingleObjectAtPoint(point, 1, "", 0.0);
        // The same element is opened twice: as a line, which gives null for any other type, and as
        // a plain entity for its linetype.
        host::db::ObjectPtr<host::db::Line> axis(axisId.isNull() ? id : axisId);
        host::db::ObjectPtr<host::db::Entity> entity(axisId.isNull() ? id : axisId);
        double diameter = 0.0;
        if (entity) {
            const std::string linetype = entity->linetype();
            // The axis is recognised by a linetype set on the element itself. One that is
            // inherited from the layer or block is refused with a message, even if it would look
            // the same.
            const bool explicitLinetype = !linetype.empty() &&
                                          CString(linetype).CompareNoCase("BYLAYER") != 0 &&
                                          CString(linetype).CompareNoCase("BYBLOCK") != 0;
            if (!explicitLinetype) {
                host::editor::acutPrintf(
                    "%s",
                    pp::pipeTranslate("\nGewähltes Element ist keine gerade Rohrachse.").c_str());
            } else if (axis && CString(linetype).CompareNoCase(m_axisLinetype.GetString()) == 0) {
                const double direction = pp::planeAngle(KoordtransWCS_UCS(axis->start()),
                                                        KoordtransWCS_UCS(axis->end()));
                host::editor::acutPrintf("%s",
                                         pp::pipeTranslate("\nDimension wird gesucht...").c_str());
                host::db::ObjectId edge;
                Point3d hit;
                // The ray leaves the axis at a right angle and reaches 2000 units of m_unit. The
                // distance to the first edge is the radius, so a hit at 57 gives a diameter of
                // 114.
                if (pp::findEdgeAlongRay(point, direction + kPi / 2, 2000 * m_unit, edge, hit) ==
                    host::editor::RTNORM) {
                    // The edge's layer replaces that of the axis, so trade and medium are taken
                    // from the pipe's outline.
                    if (host::db::ObjectPtr<host::db::Entity> edgeEntity(edge); edgeEntity)
                        layer = CString(edgeEntity->layer());
                    diameter = 2 * point.distanceTo(hit);
                }
            }
        }
        if (diameter <= 0)
            return 0;
        int dn = 0;
        if (findDnForDiameter(diameter, dn))
            sizes.dnIn = sizes.dnOut = dn;
    }
    // Unknown sizes leave their settings alone. "S_REDK100_80" stores DN 100 in and 80 out and
    // keeps both PNs; a part with one DN stores it for both sides.
    if (TARVEXVARS* store = pp::pipeSettings()) {
        if (sizes.dnIn >= 0) {
            store->set("ROHR_DNIN", sizes.dnIn, 2);
            store->set("ROHR_DNOUT", sizes.dnOut >= 0 ? sizes.dnOut : sizes.dnIn, 2);
        }
        if (sizes.pn > 0) {
            store->set("ROHR_PNIN", sizes.pn, 2);
            store->set("ROHR_PNOUT", sizes.pn, 2);
        }
    }
    activateLayerParts(layer);
    for (const char* page : {"SelectMedien", "DlgRohrleitung", "DlgEinbauteile"})
        DesktopUtils::UpdateData(page, 0);
    DesktopUtils::PostMessageW("DlgRohrleitung", 1135, 0, 0);
    return 1;
}

// Runs until a pick or prompt is cancelled and so returns 0 in every case. Each pass also changes
// the active sizes, trade and medium, because it picks through takeOverFromDrawing.
int CPipeContext::labelPipes()
{
    auto& ed = host::editor::editor();
    for (;;) {
        if (!takeOverFromDrawing())
            return 0;
        // The sizes come back through the settings that takeOverFromDrawing has just written, so
        // this must follow it.
        const int dn = intSetting("ROHR_DNIN", 0);
        const int pn = intSetting("ROHR_PNIN", 0);
        const CString text = pp::dnLabelText(*this, dn, pn);
        const auto position = ed.getPoint(pp::pipeTranslate("\nStartpunkt: "));
        if (!position.ok())
            return 0;
        const auto angle = ed.getAngle(pp::pipeTranslate("\nDrehwinkel <0>: "), position.value);
        double rotation = 0.0;
        // Enter alone arrives as None and accepts the offered 0; any other status ends the command
        // before a label is made.
        if (angle.ok())
            rotation = angle.value;
        else if (angle.status != PromptStatus::None)
            return 0;
        const double height = textSetting("TEXTHOEHE", 0.0);
        ADS_TEXTCLASS label;
        label.m_text = text;
        label.m_position = position.value;
        label.m_rotation = rotation;
        label.m_color = intSetting("TEXTFARBE", 7);
        // The text height is scaled with the drawing, the line weight is not: a height of 2.5 at
        // unit 1 and scale 50 gives text of 125, with a line weight of 25.
        label.m_height = height * m_unit * textSetting("MASSSTAB", 1.0);
        label.m_lineWeight = plantools::app::truncatedInt(height * 10);
        label.Make();
    }
}
