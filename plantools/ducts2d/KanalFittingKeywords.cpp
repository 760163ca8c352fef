// KANAL's fitting keywords: the parameter record for the fitting dialog, the dialog's values
// taken back into the run, the element routine and the settings that follow.
#include "plantools/ducts2d/internal/KanalFittingKeywords.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/CDlgKanalEinbauteile.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <numbers>

namespace pp = plantools::pipes2d;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

constexpr double kKeywordPi = std::numbers::pi;

CString fittingText(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

// One dialog layout. Labels are split at the colons, and the position of a label is the index of
// its value: ":::d:::::w" names v[3] and v[8]. An empty position has no label, though its value
// may still be filled and read. Orientations holds the directions on offer.
struct FittingRecordRow {
    const char* title;
    const char* labels;
    const char* orientations;
    // Four fixed places: left, up, down, right. A part offered only as "LR" leaves the middle two
    // empty rather than moving the right-hand image up.
    const char* images[4];
    // Bits follow the value index up to 6, but v[7] has bit 8 and v[8] has bit 9; bit 7 stays
    // unused. Thus 0x276 shows v[1], v[2], v[4], v[5], v[6] and v[8]. Counting straight through
    // the labels would give a wrong mask.
    int shown;
    // Same bit layout as the shown mask and a subset of it in the rows below. For the round
    // T-piece 0x14d leaves out v[4] and v[5], so either branch may be absent.
    int required;
};

// Replaces texts, images and masks but touches neither the values nor the variant; the caller has
// to set those for the part it offers.
void fillFittingRow(Kanal2d::tFittingParams& p, const FittingRecordRow& row)
{
    p.title = fittingText(row.title);
    p.labels = row.labels;
    p.orientations = row.orientations;
    for (int i = 0; i < 4; ++i)
        p.images[i] = row.images[i];
    p.shownMask = row.shown;
    p.requiredMask = row.required;
}

// The fallback is returned both when there is no settings store and when the key cannot be read.
double fittingKeywordSetting(const char* key, double fallback)
{
    double value = fallback;
    if (TARVEXVARS* store = pp::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

// Without a settings store the value is dropped silently. The argument type picks the overload:
// entries of the values array are written as doubles, the literals 0 and 1 for KANAL2D_TYP as
// ints.
void writeFittingSetting(const char* key, double value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

void writeFittingSetting(const char* key, int value)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set(key, value, 2);
}

// A part is drawn from the run's end moved sideways, to the right of the heading, by the offset
// KANAL2D_VERSATZ (millimetres), the run's axis offset 0 meanwhile. The offset is returned for
// moving back.
double shiftForPart(Kanal2d::tRun& run)
{
    // The setting is in millimetres and unitFactor turns it into drawing units: 50 with a factor
    // of 0.001 moves the end by 0.05. The unscaled 50 is returned, because shiftBackAfterPart
    // scales it again.
    const double offset = fittingKeywordSetting("KANAL2D_VERSATZ", 0.0);
    run.drawing.lastPoint = Kanal2d::internal::polarPoint(
        run.drawing.lastPoint, run.drawing.heading - kKeywordPi / 2, offset * run.unitFactor);
    run.axisOffset = 0.0;
    return offset;
}

// After the part the run's end moves back and the run's axis offset is the offset; a routine that
// finished the run leaves no end to move back.
void shiftBackAfterPart(Kanal2d::tRun& run, double offset)
{
    // Uses the heading the run has by now, not the one it had before the part. If drawing has
    // turned the run, the end moves back square to the new direction.
    if (Kanal2d::isSetPoint(run.drawing.lastPoint))
        run.drawing.lastPoint = Kanal2d::internal::polarPoint(
            run.drawing.lastPoint, run.drawing.heading + kKeywordPi / 2, offset * run.unitFactor);
    run.axisOffset = offset;
}

// Gets a start point and direction for a run that has no end yet. Nothing is assigned until both
// answers are in, so a cancelled prompt leaves the drawing state as it was.
bool askFittingStart(Kanal2d::tRun& run)
{
    auto& ed = host::editor::editor();
    const auto point = ed.getPoint(pp::pipeTranslate("\nAnfangspunkt: "));
    if (!point.ok())
        return false;
    const auto angle = ed.getAngle(pp::pipeTranslate("\nWinkel: "), point.value);
    if (!angle.ok())
        return false;
    run.drawing.lastPoint = point.value;
    run.drawing.heading = angle.value;
    run.drawing.showDirection();
    (void)Kanal2d::saveDrawingState(run.drawing);
    return true;
}

} // namespace

namespace Kanal2d::internal {

// The comparison needs the exact spelling, including the capitals of "ETage". A keyword added here
// also needs a branch in fillFittingParams and in placeFitting, which compare against the same
// strings.
bool isDialogFittingKeyword(const CString& keyword)
{
    for (const char* k : {"Bogen", "Übergang", "Rohrübergang", "ETage", "Tstück", "Hosenstück"})
        if (keyword == k)
            return true;
    return false;
}

// Proposes the dialog's values from the run's current sizes. It also changes the run itself
// (second heights and widths, branch sizes, offset1), and those changes remain if the dialog is
// cancelled. False means nothing can be offered: a breeches piece on a round run, or an unknown
// keyword.
bool fillFittingParams(const CString& keyword, tRun& run, tFittingParams& p)
{
    auto& v = p.values;
    // Only the two transitions may have a different outlet height. For the other parts a second
    // height left from an earlier transition is overwritten here.
    if (keyword != "Übergang" && keyword != "Rohrübergang")
        run.height2 = run.height1;
    if (keyword == "Bogen") {
        if (run.isRound && run.curvedBends) {
            fillFittingRow(p, {"Bogen, rund",
                               ":::d:::::w",
                               "LOUR",
                               {"RBS_LINKS", "RBS_OBEN", "RBS_UNTEN", "RBS_RECHTS"},
                               0x208,
                               0x208});
            p.variant = 0;
            v[3] = run.width1;
            // Has no label and no bit in the mask; placeFitting takes only v[3] and v[8] back for
            // this bend.
            v[7] = run.bendRadiusFactor;
            v[8] = 90;
        } else if (run.isRound) {
            fillFittingRow(p, {"Winkel, rund",
                               ":::d::e:f::w",
                               "LOUR",
                               {"RWS_LINKS", "RWS_OBEN", "RWS_UNTEN", "RWS_RECHTS"},
                               0x268,
                               0x268});
            p.variant = 0;
            v[3] = run.width1;
            v[5] = v[6] = run.leadBranch;
            v[8] = 90;
        } else {
            if (run.curvedBends)
                fillFittingRow(p, {"Bogen",
                                   ":a:b::d:e:f:r:w",
                                   "LOUR",
                                   {"BA_LINKS", "BA_OBEN", "BA_UNTEN", "BA_RECHTS"},
                                   0x376,
                                   0x316});
            else
                fillFittingRow(p, {"Winkel",
                                   ":a:b::d:e:f::w",
                                   "LOUR",
                                   {"WS_LINKS", "WS_OBEN", "WS_UNTEN", "WS_RECHTS"},
                                   0x276,
                                   0x216});
            v[1] = run.height1;
            v[2] = run.width1;
            v[4] = run.width2;
            v[5] = run.leadIn;
            v[6] = run.leadOut;
            if (run.curvedBends)
                v[7] = run.innerRadius;
            v[8] = 90;
        }
        return true;
    }
    if (keyword == "Übergang") {
        p.variant = 0;
        if (run.isRound) {
            fillFittingRow(p, {"Übergang, rund",
                               "l:d1:d2:::e:f::",
                               "LR",
                               {"RUS_LINKS", "", "", "RUS_RECHTS"},
                               0x67,
                               0x47});
            v[0] = 0;
            v[1] = run.width1;
            v[2] = run.width2;
            // Half the difference of the diameters, negative when the duct narrows: 400 to 300
            // gives -50.
            v[5] = -(run.width1 - run.width2) / 2;
            v[6] = run.leadBranch;
        } else {
            fillFittingRow(p, {"Übergang",
                               "l:a:b:c:d:e:::",
                               "LR",
                               {"UA_LINKS", "", "", "UA_RECHTS"},
                               0x3f,
                               0x1f});
            v[0] = run.transitionLength;
            v[1] = run.height1;
            v[2] = run.width1;
            v[3] = run.height2;
            v[4] = run.width2;
            v[5] = -(run.height1 - run.height2) / 2;
            v[6] = -(run.width1 - run.width2) / 2;
        }
        return true;
    }
    if (keyword == "Rohrübergang") {
        // In both directions a and b are the rectangular end and d the round one; only the title
        // depends on the run's shape. placeFitting relies on this when it picks the sizes the run
        // goes on with.
        fillFittingRow(p, {run.isRound ? "Übergang auf Rechteck" : "Übergang auf Rund",
                           "l:a:b::d:e:::",
                           "LR",
                           {"RA_LINKS", "", "", "RA_RECHTS"},
                           0x37,
                           0x17});
        p.variant = 0;
        v[0] = run.transitionLength;
        v[1] = run.height1;
        v[2] = run.width1;
        // The round end has a single size, proposed from height2. placeFitting puts the answer
        // into both height2 and width2.
        v[4] = run.height2;
        v[5] = -(run.width1 - run.height2) / 2;
        v[6] = -(run.height1 - run.height2) / 2;
        return true;
    }
    if (keyword == "ETage") {
        p.variant = 0;
        // A fixed starting value for the sideways step, so that an offset left by an earlier
        // transition is not proposed.
        run.offset1 = 100;
        if (run.isRound) {
            fillFittingRow(
                p, {"Versprung", "l:d:e:", "LR", {"RES_LINKS", "", "", "RES_RECHTS"}, 0x7, 0x7});
            v[0] = run.transitionLength;
            v[1] = run.height1;
            v[2] = run.offset1;
        } else {
            fillFittingRow(p, {"@Dialog-Titel@Etage",
                               "l:a:b::d:e:",
                               "LOUR",
                               {"EA_LINKS", "EA_OBEN", "EA_UNTEN", "EA_RECHTS"},
                               0x37,
                               0x37});
            v[0] = run.transitionLength;
            v[1] = run.height1;
            v[2] = run.width1;
            v[4] = run.width2;
            v[5] = run.offset1;
        }
        return true;
    }
    if (keyword == "Tstück") {
        // The outlet and the branch start as wide as the inlet.
        run.width2 = run.branchWidth = run.branchHeight = run.width1;
        // The branch width with a lead on either side: a lead of 100 and a width of 400 give a
        // length of 600.
        v[0] = 2 * run.leadBranch + run.width1;
        if (run.isRound) {
            fillFittingRow(p, {"Abzweig",
                               "l::d1:d2:d3:d4:n:m",
                               "LOUR",
                               {"RTG_LINKS", "RTG_OBEN", "RTG_UNTEN", "RTG_LINKS"},
                               0x17d,
                               0x14d});
            p.variant = 0;
            v[2] = v[3] = run.width1;
            // The piece starts with one branch: d3 is 0 and d4 has the run's diameter. Either may
            // be 0, but runFittingKeyword refuses both.
            v[4] = 0;
            v[5] = run.width1;
            // The middle of the piece, 300 for a length of 600.
            v[6] = v[0] / 2;
            v[7] = run.leadBranch;
        } else {
            fillFittingRow(p, {"T-Stück",
                               "l:a:b:d:h:m:n",
                               "LOUR",
                               {"TG_LINKS", "TG_OBEN", "TG_UNTEN", "TG_RECHTS"},
                               0x7f,
                               0x7f});
            // Goes to the run as teeOption when the piece is placed; the round piece does not use
            // it there.
            p.variant = 1;
            v[1] = run.height1;
            v[2] = v[3] = v[4] = run.width1;
            v[5] = v[6] = run.leadBranch;
        }
        return true;
    }
    if (keyword == "Hosenstück") {
        // A breeches piece splits a rectangular duct; a round run has none to offer.
        if (run.isRound)
            return false;
        fillFittingRow(
            p,
            {"Hosenstück", "l:a:b:d:h:e:m", "LR", {"HS_LINKS", "", "", "HS_RECHTS"}, 0x7f, 0x5f});
        // The two legs share the inlet width equally: 600 splits into 300 and 300.
        run.width2 = run.branchWidth = run.width1 / 2;
        v[0] = run.transitionLength;
        v[1] = run.height1;
        v[2] = run.width1;
        v[3] = v[4] = run.width1 / 2;
        v[5] = 0;
        v[6] = run.leadBranch;
        return true;
    }
    // runFittingKeyword answers every false with the message about breeches pieces, so only
    // keywords accepted by isDialogFittingKeyword should get this far.
    return false;
}

// Takes the dialog's values back into the run, draws the part and stores the sizes for the next
// piece. The value indexes mean what fillFittingParams gave them for the same keyword and shape,
// so the two functions must be changed together.
void placeFitting(const CString& keyword, tRun& run, const tFittingParams& p, int orientation)
{
    const auto& v = p.values;
    const bool transition = keyword == "Übergang";
    // A transition brings offsets of its own and is drawn from the unshifted end, so the shift
    // back at the bottom is skipped for it as well.
    const double offset = transition ? 0.0 : shiftForPart(run);
    const Point3d start = run.drawing.lastPoint;
    // A point 100 units ahead on the heading, not a vector. Both points are taken after the shift,
    // so the part starts on the shifted axis.
    const Point3d direction = polarPoint(start, run.drawing.heading, 100);
    // The filled rows all begin with L, so another letter here means the dialog has changed the
    // record. An empty text counts as L.
    const char letter = p.orientations.IsEmpty() ? 'L' : p.orientations.str().front();
    ObjectId group;

    if (keyword == "Bogen") {
        if (run.isRound) {
            if (run.curvedBends) {
                run.width1 = run.width2 = v[3];
            } else {
                run.width1 = v[3];
                run.leadIn = v[5];
                run.leadOut = v[6];
            }
        } else {
            run.height1 = run.height2 = v[1];
            run.width1 = v[2];
            run.width2 = v[4];
            run.leadIn = v[5];
            run.leadOut = v[6];
            run.innerRadius = v[7];
            // A bend that changes width gets a tiny lead at each end where the lead is exactly 0:
            // 0.01 times the drawing unit, so 0.00001 for a unit of 0.001. Leads the user typed
            // are kept.
            if (run.width1 != run.width2) {
                const double least = 0.01 * fittingKeywordSetting("ZEICHNUNGSEINHEIT", 1.0);
                if (run.leadIn == 0.0)
                    run.leadIn = least;
                if (run.leadOut == 0.0)
                    run.leadOut = least;
            }
        }
        // The dialog works in degrees, the run in radians: 90 becomes pi/2.
        run.bendAngle = v[8] * kKeywordPi / 180;
        run.drawBend(group, start, direction, orientation);
        if (!run.isRound && (letter == 'L' || letter == 'R'))
            writeFittingSetting("KANAL2D_BREITE", v[4]);
    } else if (transition) {
        run.partLength = v[0];
        if (run.isRound) {
            run.width1 = v[1];
            run.width2 = v[2];
            run.offset1 = v[5];
            // For a round transition this slot carries the value labelled f, not a T-piece offset.
            run.teeOffsets[2] = v[6];
            // The run goes on with the outlet: a transition from 400 to 300 stores 300.
            writeFittingSetting("KANAL2D_DURCHMESSER", v[2]);
        } else {
            run.height1 = v[1];
            run.width1 = v[2];
            run.height2 = v[3];
            run.width2 = v[4];
            run.offset1 = v[5];
            run.offset2 = v[6];
            writeFittingSetting("KANAL2D_BREITE", v[4]);
            writeFittingSetting("KANAL2D_HOEHE", v[3]);
        }
        run.drawTransition(group, start, direction, orientation);
    } else if (keyword == "Rohrübergang") {
        // Taken before drawing, so that the settings below follow the shape the run had on
        // entering the piece, whatever the drawing does to isRound.
        const int wasRound = run.isRound ? 1 : 0;
        run.partLength = v[0];
        run.height1 = v[1];
        run.width1 = v[2];
        run.height2 = run.width2 = v[4];
        run.offset1 = v[5];
        run.offset2 = v[6];
        run.drawShapeTransition(group, start, direction, orientation, wasRound);
        if (wasRound) {
            // Type 0 is rectangular and 1 is round. The type changes together with the sizes, so
            // the next piece starts in the new shape.
            writeFittingSetting("KANAL2D_TYP", 0);
            writeFittingSetting("KANAL2D_BREITE", v[2]);
            writeFittingSetting("KANAL2D_HOEHE", v[1]);
        } else {
            writeFittingSetting("KANAL2D_TYP", 1);
            writeFittingSetting("KANAL2D_DURCHMESSER", v[4]);
        }
    } else if (keyword == "ETage") {
        run.partLength = v[0];
        run.height1 = v[1];
        if (run.isRound) {
            run.width1 = run.height2 = run.width2 = v[1];
            run.offset1 = v[2];
        } else {
            // The piece has one height, the one typed: its outlet carries it as its inlet does,
            // and the run goes on with it.
            run.height2 = run.height1;
            run.width1 = v[2];
            run.width2 = v[4];
            run.offset1 = v[5];
        }
        run.drawOffset(group, start, direction, orientation);
        if (run.isRound) {
            // The round dialog has no width: the run keeps the diameter it shows.
            writeFittingSetting("KANAL2D_DURCHMESSER", v[1]);
        } else if (letter == 'O' || letter == 'U') {
            // Up or down, the plan shows the height, so the two sizes change places. With a = 200
            // and b = d = 400 this stores width 200 and height 400; left or right stores 400 and
            // 200.
            writeFittingSetting("KANAL2D_BREITE", v[1]);
            writeFittingSetting("KANAL2D_HOEHE", v[4]);
        } else {
            writeFittingSetting("KANAL2D_BREITE", v[4]);
            writeFittingSetting("KANAL2D_HOEHE", v[1]);
        }
    } else if (keyword == "Tstück") {
        run.partLength = v[0];
        run.height1 = run.height2 = v[1];
        run.width1 = v[2];
        run.width2 = v[3];
        run.branchWidth = v[4];
        if (run.isRound) {
            // A round piece can have two branches: branchWidth holds the diameter d3 and
            // branchHeight the diameter d4.
            run.branchHeight = v[5];
            // The round labels run n, m and the rectangular ones m, n. In both shapes slot 1 ends
            // up with m and slot 2 with n.
            run.teeOffsets[2] = v[6];
            run.teeOffsets[1] = v[7];
        } else {
            run.teeOption = p.variant;
            run.teeOffsets = {v[4], v[5], v[6]};
        }
        const bool inserted = fittingInsertMode() == 1;
        if (inserted) {
            // The shape is put back after insertTee, so that the choice of setting below and the
            // following pieces go by the run's own shape.
            const int wasRound = run.isRound;
            run.insertTee(orientation);
            run.isRound = wasRound;
        } else {
            run.drawTee(group, start, direction, orientation);
        }
        if (run.isRound) {
            // After an insertion the size of the branch becomes current (d4 here, h for a
            // rectangular duct); after drawing at the run's end it is the size of the outlet.
            writeFittingSetting("KANAL2D_DURCHMESSER", inserted ? v[5] : v[3]);
        } else if (!inserted && (orientation == kOrientUp || orientation == kOrientDown)) {
            // Seen across its height, the piece keeps one section, a wide in plan and b high at
            // both ends: the run goes on in it.
            writeFittingSetting("KANAL2D_BREITE", v[1]);
            writeFittingSetting("KANAL2D_HOEHE", v[2]);
        } else {
            writeFittingSetting("KANAL2D_BREITE", inserted ? v[4] : v[3]);
        }
    } else if (keyword == "Hosenstück") {
        run.partLength = v[0];
        run.height1 = v[1];
        run.width1 = v[2];
        run.width2 = v[3];
        run.branchWidth = v[4];
        run.offset1 = v[5];
        run.teeOffsets[1] = v[6];
        run.drawBreeches(group, start, direction, orientation);
        // The run goes on with the width of one leg.
        writeFittingSetting("KANAL2D_BREITE", v[3]);
    }

    if (!transition)
        shiftBackAfterPart(run, offset);
    // Comes after the settings are written, because the palette shows what is stored.
    DesktopUtils::UpdateData("DlgKanal", 0);
}

// Handles one keyword from start to finish: make sure of a start, fill the record, show the
// dialog, place the part. Prompt sends the caller back to asking without anything placed. The
// cancelled flag is set only for a refused start or a T-piece without a branch; closing the dialog
// leaves it false.
FittingNext runFittingKeyword(const CString& keyword, tRun& run, tFittingParams& params,
                              bool& cancelled)
{
    cancelled = false;
    // A T-piece put into an existing duct takes its place from that duct, so the run needs no end
    // of its own.
    const bool startNeeded = keyword != "Tstück" || fittingInsertMode() == 0;
    if (startNeeded && !isSetPoint(run.drawing.lastPoint) && !askFittingStart(run)) {
        cancelled = true;
        return FittingNext::CloseAndEnd;
    }
    if (!fillFittingParams(keyword, run, params)) {
        const CString text = fittingText("Hosenstücke gibt es nur für Rechteckkanäle.");
        host::editor::acutPrintf("\n%s\n", text.GetString());
        return FittingNext::Prompt;
    }
    // The dialog works on the caller's record through the pointer, so after OK the params hold the
    // user's values.
    CDlgKanalbauteile dialog(nullptr, &params);
    const int answer = dialog.DoModal();
    // A round T-piece needs a branch: without either there is nothing to branch off.
    if (answer == IDOK && keyword == "Tstück" && run.isRound && params.values[4] == 0.0 &&
        params.values[5] == 0.0) {
        pp::pipeErrorBox(pp::pipeTranslate("Ungültige Abzweig-Breite!"));
        cancelled = true;
        return FittingNext::CloseAndEnd;
    }
    if (answer != IDOK) {
        const bool backToPrompt =
            keyword == "Übergang" || keyword == "Rohrübergang" || keyword == "Hosenstück";
        return backToPrompt ? FittingNext::Prompt : FittingNext::CloseAndEnd;
    }
    placeFitting(keyword, run, params, dialog.m_orientation);
    return FittingNext::CloseAndEnd;
}

// Offers an inline part and places it in one of three ways: freely, into an existing duct, or at
// the run's end. Unlike placeFitting it writes no size settings.
FittingNext runInlinePartKeyword(tRun& run, tFittingParams& p, bool& cancelled)
{
    cancelled = false;
    // Stays 0, drawing at the run's end, when the setting cannot be read.
    int insertMode = 0;
    if (TARVEXVARS* store = pp::pipeSettings())
        (void)store->get("KANAL2D_EINBAUEN", insertMode, 2);
    // Asked before the dialog opens, so a run without an end needs a start even if the user then
    // chooses free insertion.
    if (!isSetPoint(run.drawing.lastPoint) && insertMode == 0 && !askFittingStart(run)) {
        cancelled = true;
        return FittingNext::CloseAndEnd;
    }
    auto& v = p.values;
    if (run.isRound) {
        p.labels = "l:d:l1:d1";
        v[0] = 500;
        v[1] = run.width1;
        // The round part uses v[2] for l1 and v[3] for d1; they travel to the drawing routines in
        // height1 and height2.
        v[2] = 0;
        v[3] = run.width1;
    } else {
        p.labels = "l:a:b";
        v[0] = 500;
        v[1] = run.height1;
        v[2] = run.width1;
    }
    CDlgKanalEinbauteile dialog(nullptr, &p);
    if (dialog.DoModal() != IDOK)
        return FittingNext::CloseAndEnd;

    // Only a part drawn at the run's end follows the axis offset. The other two ways must not move
    // that end, as nothing would move it back.
    const bool intoDuct = dialog.m_insertFreely != 0 || insertMode == 1;
    const double offset = intoDuct ? 0.0 : shiftForPart(run);
    run.partLength = v[0];
    // Right as it stands for a round part. For a rectangular one v[1] is the height, and the
    // branch below replaces the width with v[2].
    run.width1 = v[1];
    if (run.isRound) {
        run.height1 = v[2];
        run.height2 = v[3];
    } else {
        run.height1 = v[1];
        run.width1 = v[2];
    }
    run.partBlockPath =
        CString(pp::pipeStandardDataFolder() + "Duct/Einbauteile/" + p.partFile.str());
    run.partOrientation = dialog.m_rotate180;
    run.partOption2 = dialog.m_scaleToFull;
    // Free insertion chosen in the dialog wins over the insert mode from the settings.
    if (dialog.m_insertFreely) {
        run.insertPartBlock();
    } else if (insertMode == 1) {
        const int wasRound = run.isRound;
        run.pickAndInsertPart();
        run.isRound = wasRound;
    } else {
        const Point3d start = run.drawing.lastPoint;
        const Point3d direction = polarPoint(start, run.drawing.heading, 100);
        ObjectId group;
        run.drawInlinePart(group, start, direction);
        // Undoes the shift made above for this case alone. The arrow is drawn afterwards so that
        // it stands at the final end.
        shiftBackAfterPart(run, offset);
        run.drawing.showDirection();
    }
    return FittingNext::CloseAndEnd;
}

} // namespace Kanal2d::internal
