// CPipeContext: the treatments at a run's start and end, caps, reducers and the header pipe.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/FittingBlockGeometry.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "plantools/pipes2d/internal/StepUndo.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <cmath>
#include <cstdio>
#include <string>

using host::geom::Point3d;
using plantools::pipes2d::kPi;
using plantools::pipes2d::internal::PieceDrawing;
using plantools::pipes2d::internal::showDataError;
using plantools::pipes2d::internal::showError;
using plantools::pipes2d::internal::StepUndo;
namespace pp = plantools::pipes2d;

namespace {

// The side of the last eccentric reducer, offered as the next one's default.
CString& eccentricSide()
{
    // Lives as long as the process, so a side chosen in one command is the default in the next. It
    // holds the untranslated keyword, which drawReducer compares with "Rechts".
    static CString side("Links");
    return side;
}

// The user's language's text with its one "%d" or "%s" filled in.
std::string withNumber(const char* text, int number)
{
    // Only the first "%d" is replaced, and a translation without one comes back unchanged instead
    // of failing.
    const std::string translated = pp::pipeTranslate(text);
    std::string out = translated;
    if (const std::size_t at = out.find("%d"); at != std::string::npos)
        out.replace(at, 2, std::to_string(number));
    return out;
}

} // namespace

// a is the end to be treated and b the far end of the same straight. Both are passed on by
// reference because an eccentric reducer moves them sideways for the caller.
int CPipeContext::drawRunStart(int kind, Point3d& a, Point3d& b, const tRohrDaten& pipe,
                               Point3d& out)
{
    return drawRunTreatment(kind, a, b, pipe, out, false);
}

int CPipeContext::drawRunEnd(int kind, Point3d& a, Point3d& b, const tRohrDaten& pipe, Point3d& out)
{
    return drawRunTreatment(kind, a, b, pipe, out, true);
}

// Shared by both ends of a run. On 1, out is the point where the plain straight begins or stops;
// on 0 the caller must not use out, since some branches set it before the block insertion fails.
// Apart from an eccentric reducer, the treatments drawn here leave a and b where they are.
int CPipeContext::drawRunTreatment(int kind, Point3d& a, Point3d& b, const tRohrDaten& pipe,
                                   Point3d& out, bool atEnd)
{
    const double u = m_unit, s = m_insulation;
    // Both angles are in radians and half a turn apart: for a at (0,0) and b at (1000,0), outwards
    // is 180 degrees and inwards is 0.
    const double outwards = pp::planeAngle(b, a);
    const double inwards = pp::planeAngle(a, b);
    // Closes the insulation with a line across the pipe and does nothing for an uninsulated one.
    // Working on a copy of m_isoLine keeps the template's other properties and leaves the member
    // unchanged. With an outer diameter of 100 and insulation of 20, the half width is 70 times
    // the unit.
    auto insulationAcross = [&](const Point3d& at) {
        if (s <= 0)
            return;
        ADS_LINECLASS iso = m_isoLine;
        const ADS_LINECLASS across =
            pp::internal::lineAcross(at, inwards, (pipe.outerDiameter / 2 + s) * u);
        iso.m_start = across.m_start;
        iso.m_end = across.m_end;
        iso.Make();
    };
    // The two insulation lines beside a bend leaving the plan at a, back towards b over Rb.
    auto insulationBeside = [&](double db, double rb) {
        // Half the bend's diameter plus the insulation: 114 and 30 give 87 times the unit to
        // either side of the axis.
        const double r = (db / 2 + s) * u;
        for (double side : {kPi / 2, -kPi / 2}) {
            ADS_LINECLASS iso = m_isoLine;
            iso.m_start = pp::polarPoint(a, outwards + side, r);
            iso.m_end = pp::polarPoint(iso.m_start, inwards, rb * u);
            iso.Make();
        }
    };
    // The bend record of the DN, when the bend fits between a and b (else the user is told).
    auto bendFits = [&](int dn, bool reportMissing, tBogenDaten& bend) {
        // The kinds 1 and 2 pass false for reportMissing, so a DN without a bend record ends their
        // treatment without a message from here.
        if (!readBendData(dn, m_bendType, bend)) {
            if (reportMissing)
                showDataError(kBendDataError);
            return false;
        }
        // The bend radius is in catalogue size and the distance in drawing size, hence the unit.
        // With a radius of 152 at unit 1, a distance of 150 is refused and one of exactly 152
        // passes.
        if (a.distanceTo(b) < bend.bendRadius * u) {
            showError(kBendDoesNotFit);
            return false;
        }
        return true;
    };
    // A flange block at a, turned to the run; 0 when the host did not insert it.
    auto insertAtA = [&](const std::string& name) {
        // Running object snaps are switched off first, as they could pull the insertion point away
        // from a to nearby geometry.
        GETSETVAR osmode("OSMODE", 5003);
        osmode.set(0);
        return insertFittingBlock(CString(name), a, 1.0, pp::internal::degrees(inwards) + 90)
                       .isNull()
                   ? 0
                   : 1;
    };

    switch (kind) {
    case 1:
    case 2: {
        tBogenDaten bend;
        if (!bendFits(m_dnIn, false, bend))
            return 0;
        Point3d exit;
        // The exit point is not needed here because the bend leaves the plan at a, so the straight
        // ends at a itself.
        drawBend(a, b, b, bend, kind == 1 ? 3 : 5, exit);
        out = a;
        return 1;
    }
    case 3: {
        tFlanschDaten flange;
        if (!readFlangeData(m_dnIn, m_pnIn, flange)) {
            showDataError(kFlangeDataError);
            return 0;
        }
        if (atEnd && a.distanceTo(b) < flange.length * u) {
            showError(kFlangeDoesNotFit);
            return 0;
        }
        const std::string name = pp::flangeSideBlockName(m_dnIn, m_pnIn, false);
        defineFlangeSideBlock(CString(name), flange, 0);
        // The straight starts behind the flange: a flange length of 50 at unit 1 moves out from
        // (0,0) to (50,0) when b lies on the positive x axis. The insulation stops at the same
        // point and leaves the flange bare.
        out = pp::movedTowards(a, b, flange.length * u);
        insulationAcross(out);
        return insertAtA(name);
    }
    case 4:
    case 5: {
        tBogenDaten bend;
        if (!bendFits(m_dnIn, true, bend))
            return 0;
        // Bend and flange data are both read before anything is defined or drawn, so a missing
        // record leaves the drawing as it was.
        tFlanschDaten flange;
        if (!readFlangeData(m_dnIn, m_pnIn, flange)) {
            showDataError(kFlangeDataError);
            return 0;
        }
        std::string name;
        if (kind == 4) {
            name = pp::flangeBackBlockName(m_dnIn, m_pnIn);
            defineFlangeBackBlock(CString(name), flange);
            out = a;
            PieceDrawing piece(*this);
            // The seam where the hidden bend behind the flange begins.
            ADS_LINECLASS seam =
                pp::internal::lineAcross(pp::polarPoint(a, inwards, bend.bendRadius * u), inwards,
                                         bend.outerDiameter / 2 * u);
            piece.seam(seam, m_axisLineWeight, false);
            if (s > 0) {
                ADS_ARCCLASS iso = m_isoArc;
                iso.m_center = a;
                iso.m_radius = (bend.outerDiameter / 2 + s) * u;
                // A half circle on the side of a that faces away from the run. With outwards at
                // 180 degrees it goes from 90 to 270, and its ends meet the starts of the two
                // lines from insulationBeside, which use the same radius.
                iso.m_startAngle = outwards - kPi / 2;
                iso.m_endAngle = outwards + kPi / 2;
                iso.Make();
                insulationBeside(bend.outerDiameter, bend.bendRadius);
            }
            piece.group();
        } else {
            name = pp::flangeFrontBlockName(m_dnIn, m_pnIn);
            defineFlangeFrontBlock(CString(name), flange);
            // Where the pipe's edges meet the flange's outer circle.
            const double rf = flange.outerDiameter / 2;
            const double rp = pipe.outerDiameter / 2;
            // Half the chord's distance by Pythagoras: a flange radius of 100 and a pipe radius of
            // 60 give 80. A pipe at least as wide as the flange gives 0, which keeps the root's
            // argument from going negative and lets the straight reach a.
            const double reach = rf > rp ? std::sqrt(rf * rf - rp * rp) : 0.0;
            out = pp::movedTowards(a, b, reach * u);
            if (s > 0) {
                PieceDrawing piece(*this);
                ADS_CIRCLECLASS iso = m_isoCircle;
                iso.m_center = a;
                iso.m_radius = (bend.outerDiameter / 2 + s) * u;
                iso.Make();
                insulationBeside(bend.outerDiameter, bend.bendRadius);
                piece.group();
            }
        }
        return insertAtA(name);
    }
    case 7:
        // A cap that could not be drawn leaves no point for the straight to end at.
        return drawCap(a, b, out);
    case 9:
    case 10:
    case 11: {
        // Both corners of the crossing window are the same point, so the selection asks what
        // passes through a. Only the number of hits is used, which is why the set is freed before
        // any of the later returns.
        host::db::ads_name ss{0, 0};
        host::db::ads_point corner = {a.x, a.y, a.z};
        int length = 0;
        const bool found =
            host::editor::acedSSGet("_C", corner, corner, nullptr, ss) == host::editor::RTNORM &&
            host::editor::acedSSLength(ss, &length) == host::editor::RTNORM;
        if (found)
            host::editor::acedSSFree(ss);
        if (!found) {
            showError(kNoAxisForBranch);
            return 0;
        }
        tBogenDaten bend;
        // Kind 10 needs no bend and skips the check. The others test the bend of the outgoing DN,
        // not of the run's own, because the branch has that size.
        if (kind != 10 && !bendFits(m_dnOut, true, bend))
            return 0;
        // Without a T-piece there is no point where the run's straight meets it.
        if (length <= 0)
            return 0;
        return drawBranchTee(a, b, kind == 9 ? 5 : (kind == 10 ? 4 : 3), out);
    }
    case 12:
    case 13:
        return drawReducer(kind, a, b, out, atEnd ? 2 : 1);
    default: {
        // A kind without a case of its own is an open end: at most the insulation is closed, and
        // the straight runs right up to a.
        PieceDrawing piece(*this);
        insulationAcross(a);
        piece.group();
        out = a;
        return 1;
    }
    }
}

// Works in two ways. With m_runFlag at 1 the cap's place and direction come from a and b;
// otherwise both are ignored and the user is asked. base is written only on success and is the
// point where the pipe body has to meet the cap.
int CPipeContext::drawCap(const Point3d& a, const Point3d& b, Point3d& base)
{
    tKappenDaten cap;
    if (!readCapData(m_dnIn, cap)) {
        showDataError(kCapDataError);
        return 0;
    }
    const double u = m_unit, s = m_insulation;
    double t = 0.0;
    Point3d at;
    if (m_runFlag == 1) {
        // The cap points away from the run and is inserted its own height inside a, so that its
        // crown ends at a. With height 40, a at (0,0) and b at (500,0), it sits at (40,0) and is
        // turned by 180 degrees.
        t = pp::planeAngle(b, a);
        at = pp::movedTowards(a, b, cap.height * u);
    } else {
        auto& ed = host::editor::editor();
        auto point = ed.getPoint(pp::pipeTranslate("\nEinfügepunkt: "));
        if (!point.ok())
            return 0;
        at = point.value;
        auto angle = ed.getAngle(pp::pipeTranslate("\nWinkel: "), at);
        if (!angle.ok())
            return 0;
        t = angle.value;
    }
    StepUndo undo;
    const CString name(pp::capBlockName(m_dnIn));
    defineCapBlock(name, cap);
    if (insertFittingBlock(name, at, 1.0, pp::internal::degrees(t)).isNull())
        return 0;
    if (s > 0) {
        // The insulation follows the crown: two lines beside the cap and an arc round it.
        const Point3d centre = pp::polarPoint(at, t, (cap.height - cap.radius) * u);
        // f is how far beyond the crown's centre a side line at distance c meets the insulation
        // arc of radius ri. A crown radius of 100 with insulation of 20 at unit 1 gives ri 120, c
        // 70 and f about 97.5, so lines and arc join without a gap.
        const double ri = (cap.radius + s) * u;
        const double c = (cap.radius / 2 + s) * u;
        const double f = ri > c ? std::sqrt(ri * ri - c * c) : 0.0;
        Point3d ends[2];
        int i = 0;
        // The order of the sides matters: ends[0] lies clockwise of t and ends[1]
        // counter-clockwise, so the counter-clockwise arc between them passes over the crown.
        // Swapped, it would take the long way round through the pipe.
        for (double side : {-kPi / 2, kPi / 2}) {
            ADS_LINECLASS iso = m_isoLine;
            iso.m_start = pp::polarPoint(at, t + side, c);
            iso.m_end = pp::polarPoint(pp::polarPoint(centre, t + side, c), t, f);
            iso.Make();
            ends[i++] = iso.m_end;
        }
        ADS_ARCCLASS arc = m_isoArc;
        arc.m_center = centre;
        arc.m_radius = ri;
        arc.m_startAngle = pp::planeAngle(centre, ends[0]);
        arc.m_endAngle = pp::planeAngle(centre, ends[1]);
        arc.Make();
    }
    base = at;
    return 1;
}

// a is the treated end, and place is 1 at a run's start and 2 at its end. Whether the run narrows
// or widens follows from m_dnIn and m_dnOut; equal values take the widening branches. For kind 13
// the caller must go on with the changed a and b.
int CPipeContext::drawReducer(int kind, Point3d& a, Point3d& b, Point3d& out, int place)
{
    if (kind != 12 && kind != 13)
        return 0;
    tReduzierungDaten reducer;
    if (!readReducerData(m_dnIn, m_dnOut, reducer)) {
        showDataError(kReducerDataError);
        return 0;
    }
    const double u = m_unit;
    const int length = kind == 12 ? reducer.lengthConcentric : reducer.lengthEccentric;
    if (a.distanceTo(b) < length * u) {
        pp::pipeErrorBox(withNumber(kReducerTooLong, length));
        return 0;
    }
    const bool atStart = place == 1;
    const double dir = pp::planeAngle(a, b);
    const double back = pp::planeAngle(b, a);
    const int f = m_dnIn, g = m_dnOut;
    out = pp::polarPoint(a, dir, length * u);
    // The block is inserted at the reducer's larger end; the centre of its smaller end is taken
    // where the block puts it, before the run's points move sideways.
    Point3d at, smallEnd;
    double rotation = 0.0;
    double xScale = 1.0;
    std::string name;
    if (kind == 12) {
        // The larger DN is put first whichever way the run goes, so 100 to 80 and 80 to 100 ask
        // for the same block name.
        name = pp::reducerBlockName(std::max(f, g), std::min(f, g), kind);
        // In all four cases the rotation is the direction from the larger end to the smaller one,
        // less 90 degrees. For a narrowing start that is dir - 90; for a narrowing end the
        // direction is dir + 180, which leaves dir + 90.
        if (g < f) {
            at = atStart ? a : out;
            smallEnd = atStart ? out : a;
            rotation = pp::internal::degrees(dir) + (atStart ? -90 : 90);
        } else {
            at = atStart ? out : a;
            smallEnd = atStart ? a : out;
            rotation = pp::internal::degrees(back) + (atStart ? -90 : 90);
        }
    } else {
        auto& ed = host::editor::editor();
        TvxKeyWordManager keywords(true);
        std::string prompt = pp::pipeTranslate(
            "Reduzierung nach Links/Rechts/<%s>: |CMD|<Links|Links><Rechts|Rechts>");
        if (const std::size_t pos = prompt.find("%s"); pos != std::string::npos)
            prompt.replace(pos, 2, eccentricSide().str());
        keywords.init(CString(prompt), false, nullptr);
        ed.initGet(0, keywords.getKeyWordList().str());
        auto answer = ed.getKword(keywords.getPrompt().str());
        // An empty answer keeps the remembered side. Any status other than these two cancels, at a
        // point where nothing has been defined or drawn yet.
        if (answer.status == host::editor::PromptStatus::Normal)
            eccentricSide() = CString(answer.value);
        else if (answer.status != host::editor::PromptStatus::None)
            return 0;
        const bool right = eccentricSide() == "Rechts";
        // One block definition serves both sides: the right-hand form is the left-hand one
        // mirrored by a negative x scale.
        xScale = right ? -1.0 : 1.0;
        // The shift between the two axes that keeps one edge of the pipe straight: diameters of
        // 110 and 90 give 10 times the unit.
        const double offset = (reducer.diameterLarge - reducer.diameterSmall) / 2 * u;
        const double side = right ? dir - kPi / 2 : dir + kPi / 2;
        const double other = right ? dir + kPi / 2 : dir - kPi / 2;
        // The smaller DN comes first in the name when the run grows.
        name = "S_REDE" + std::to_string(f) + "_" + std::to_string(g);
        if (g < f) {
            // The insertion point is copied before a moves, because the larger end stays on the
            // old axis. The smaller end and both points of the run then shift together, so the
            // straight keeps its direction.
            if (atStart) {
                at = a;
                rotation = pp::internal::degrees(dir) - 90;
                out = pp::polarPoint(out, side, offset);
                a = pp::polarPoint(a, side, offset);
                b = pp::polarPoint(b, side, offset);
                smallEnd = out;
            } else {
                // At a run's end dir points back into the run, so left and right change places and
                // the shift uses other. Only a moves; b stays because the straight before the
                // reducer keeps its axis.
                at = out;
                rotation = pp::internal::degrees(back) - 90;
                a = pp::polarPoint(a, other, offset);
                smallEnd = a;
            }
        } else {
            if (atStart) {
                // The smaller end stays at the clicked start point.
                smallEnd = a;
                at = pp::polarPoint(out, side, offset);
                rotation = pp::internal::degrees(back) - 90;
                out = at;
                a = pp::polarPoint(a, side, offset);
                b = pp::polarPoint(b, side, offset);
            } else {
                // The smaller end joins the straight at out and keeps its axis, so only the larger
                // end at a is shifted.
                smallEnd = out;
                at = pp::polarPoint(a, other, offset);
                a = at;
                rotation = pp::internal::degrees(dir) - 90;
            }
        }
    }
    // Comes after the last refusal and the last prompt, so a cancelled reducer never reaches the
    // definition or the insertion.
    StepUndo undo;
    defineReducerBlock(CString(name), reducer, kind);
    insertFittingBlock(CString(name), at, xScale, rotation);
    if (m_insulation > 0) {
        // From the larger end, where the block is inserted, to the smaller one.
        const double s = m_insulation;
        // Each line joins the insulated edges of the two ends. With diameters of 110 and 90 and
        // insulation of 20 the half widths are 75 and 65; an eccentric shift of 10 then makes one
        // line parallel to the axis and leaves all the taper to the other.
        for (double side : {kPi / 2, -kPi / 2}) {
            ADS_LINECLASS iso = m_isoLine;
            iso.m_start = pp::polarPoint(at, dir + side, (reducer.diameterLarge / 2 + s) * u);
            iso.m_end = pp::polarPoint(smallEnd, dir + side, (reducer.diameterSmall / 2 + s) * u);
            iso.Make();
        }
    }
    return 1;
}

// Draws a pipe closed by a cap at both ends. All data and input are collected and checked first,
// because drawCap draws at once and the body can only be placed between the points the caps
// return.
int CPipeContext::drawHeaderPipe()
{
    tKappenDaten cap;
    if (!readCapData(m_dnIn, cap)) {
        showDataError(kCapDataError);
        return 0;
    }
    tRohrDaten pipe;
    if (!readPipeData(m_dnIn, pipe)) {
        showDataError(kPipeDataError);
        return 0;
    }
    auto& ed = host::editor::editor();
    auto first = ed.getPoint(pp::pipeTranslate("\nvon Punkt: "));
    if (!first.ok())
        return 0;
    const Point3d p = first.value;
    TvxKeyWordManager keywords(true);
    keywords.init(CString(pp::pipeTranslate("Länge/<nach Punkt>: |CMD|<Länge|Länge>")), false,
                  nullptr);
    ed.initGet(0, keywords.getKeyWordList().str());
    // The prompt takes either a point or the keyword. The keyword leads to a length and an angle
    // from p, which are turned into the same second point q, so the rest need not know which way
    // was used.
    auto second = ed.getPoint(keywords.getPrompt().str(), p);
    Point3d q;
    if (second.ok()) {
        q = second.value;
    } else if (second.status == host::editor::PromptStatus::Keyword) {
        auto length = ed.getDist(pp::pipeTranslate("\nLänge des Verteilerrohres: "), p);
        if (!length.ok())
            return 0;
        auto angle = ed.getAngle(pp::pipeTranslate("\nWinkel: "), p);
        if (!angle.ok())
            return 0;
        q = pp::polarPoint(p, angle.value, length.value);
    } else {
        return 0;
    }
    // Each cap takes its height from the distance. With a height of 40 at unit 1, points less than
    // 80 apart are refused, as the caps' base points would pass each other.
    if (p.distanceTo(q) < 2 * cap.height * m_unit) {
        showError(kHeaderTooShort);
        return 0;
    }
    StepUndo undo;
    // The caps take their points from the run flag's branch, not from prompts.
    m_runFlag = 1;
    Point3d baseP, baseQ;
    // The points are swapped for the second cap so that each one faces outwards at its own end.
    // When the first cap fails, the second is not tried.
    const bool capped = drawCap(p, q, baseP) && drawCap(q, p, baseQ);
    // Reset before the result is looked at, so that a failed cap cannot leave the flag set and
    // make a later drawCap skip its prompts.
    m_runFlag = 0;
    if (!capped)
        return 0;
    // The body runs between the caps' base points, not between p and q, which are the tips of the
    // crowns.
    drawPipeBody(baseP, baseQ, pipe, 0);
    return 1;
}
