// Drain sizing: the counts of a flat roof or box gutter, the gutter check, and the sizing run
// of the roof drain dialog on a picked roof or gutter or on the generator's roof.
#include "plantools/drainage/DrainSizing.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/DgBalance.h"
#include "plantools/drainage/RoofDrainXData.h"
#include "plantools/drainage/RoofOutline.h"

#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/netlib/CEN12056T3.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

using plantools::app::translate;

namespace {

// Works out how many drains a flat roof or box gutter needs, from its rain flow, the head of water
// over the drains and the capacity of the selected drain. For a picked block, onAuslegung reads
// the design list from the block's extended data, computes the flow and goes on to checkGutter or
// countRoofDrains; for the generator's roof, sizeGeneratorRoof takes the same figures from the
// roof object and joins at countRoofDrains. Both paths divide flow by capacity in drainCounts and
// leave the counts in the dialog's sizing state. The shape queries then read that state, and they
// need a positive roof count besides the outline.
TARVEXVARS* sizingStore()
{
    return plantools::app::settingsStore();
}

// INT_MAX goes in as the store's default, so a missing store and an unset key both end in the
// fallback. A stored INT_MAX would read as unset too.
int sizingInt(const char* key, int fallback)
{
    TARVEXVARS* store = sizingStore();
    const int v = store ? store->getInt(key, 2, INT_MAX) : INT_MAX;
    return v == INT_MAX ? fallback : v;
}

// NaN, an infinity and DBL_MAX all give the fallback. Zero and negative values pass, so a caller
// that cannot use them has to check, as roofDrainUnit does.
double sizingReal(const char* key, double fallback)
{
    TARVEXVARS* store = sizingStore();
    const double v = store ? store->getDouble(key, 2, DBL_MAX) : DBL_MAX;
    return std::isfinite(v) && v < DBL_MAX ? v : fallback;
}

// A count rounded up once the quotient passes .1 over a whole number.
int sizingCount(double quotient)
{
    // 3.05 becomes 3.95 and gives 3, 3.2 becomes 4.1 and gives 4, and 0.05 gives 0.
    const double v = quotient + 0.9;
    // Casting a double outside the int range is undefined, hence the test before the cast. NaN
    // fails both comparisons and gives 0.
    return v > INT_MIN && v < INT_MAX ? static_cast<int>(std::floor(v)) : 0;
}

// The design list of a roof or gutter, read by position after the application name.
CString sizingText(const RESBUFCLASS& list, int position)
{
    const auto& items = list.Items();
    // A list that is too short, or an item of another code, reads as an empty string, which
    // onAuslegung's type check then turns away.
    if (position < 0 || position >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(position)].code != 1000)
        return CString();
    const auto* text = std::get_if<std::string>(&items[static_cast<std::size_t>(position)].value);
    return text ? CString(*text) : CString();
}

// Takes a number stored as a double or as an int, whatever its group code. A missing position, a
// text and a non-finite number all read as 0, so callers cannot tell a missing value from a stored
// zero.
double sizingValue(const RESBUFCLASS& list, int position)
{
    const auto& items = list.Items();
    if (position < 0 || position >= static_cast<int>(items.size()))
        return 0.0;
    const auto& value = items[static_cast<std::size_t>(position)].value;
    if (const auto* d = std::get_if<double>(&value))
        return std::isfinite(*d) ? *d : 0.0;
    if (const auto* i = std::get_if<int>(&value))
        return *i;
    return 0.0;
}

bool sizingIsGutter(int kind)
{
    return kind == eRinne || kind == eRinneNot;
}

bool sizingIsRoof(int kind)
{
    return kind == eFlachdach || kind == eFlachdachNot;
}

} // namespace

// For q = 10, qa = 2 and a load of 80 percent the quotients are 5 and 5 / 0.8 = 6.25, which round
// to a minimum of 5 and a recommendation of 7.
DrainCounts drainCounts(double q, double qa, double loadPercent)
{
    DrainCounts counts;
    // Written as negations so that NaN is caught as well. Both counts stay 0 here without tooMany,
    // so a zero count alone does not mean that the bound was passed.
    if (!(qa > 0.0) || !(loadPercent > 0.0))
        return counts;
    const double minimum = q / qa;
    const double recommended = minimum / (loadPercent / 100.0);
    // Compared before the counts are cut to whole numbers: a flow of no finite size is too many
    // drains too, never one.
    const double most = kMostDrainsPerRoof + 0.1;
    // The extra 0.1 matches the rounding in sizingCount: 10000.05 still rounds to 10000 and is
    // accepted, while 10000.2 would become 10001 and is refused.
    if (!(minimum < most) || !(recommended < most)) {
        counts.tooMany = true;
        return counts;
    }
    counts.minimum = sizingCount(minimum);
    counts.recommended = sizingCount(recommended);
    return counts;
}

// A NaN argument fails its comparison, so it makes the dimensions not allowed.
bool gutterDimensionsAllowed(double width, double height, double slope, double angle)
{
    return width >= 220.0 && height >= 150.0 && slope >= 0.0 && slope <= 10.0 && angle >= 0.0 &&
           angle <= 60.0;
}

int getDruckrohrZuschlag()
{
    return sizingInt("DRUCKROHR_ZUSCHLAG", 0);
}

int getJahrhundertregenVollstaendig()
{
    return sizingInt("DRUCKROHR_JAHRHUNDERTREGENVOLLSTAENDIG", 0);
}

int roofDrainDrawingType()
{
    return sizingInt("FR3D_ZEICHNUNGSTYP", 0);
}

double roofDrainUnit()
{
    const double u = sizingReal("ZEICHNUNGSEINHEIT", 1.0);
    // Drawing code divides lengths by the unit and areas by its square, so zero or a negative
    // setting must not get through.
    return u > 0.0 ? u : 1.0;
}

double roofDrainConstructionHeight()
{
    // An unset height stands for the roof at 0, not for the store's "largest double".
    return sizingReal("KONSTRUKTIONSHOEHE", 0.0);
}

// The outline's kind is told only by which sides have a length, so row, rectangle and L-shape
// exclude one another. The count is asked for too because onAuslegung captures the outline before
// the sizing has succeeded.
bool DrainSizingState::hasSchemeRow() const
{
    return recCountRoof > 0 && !roofSide1.isZeroLength() && roofSide2.isZeroLength();
}

bool DrainSizingState::hasRectangle() const
{
    return recCountRoof > 0 && !roofSide1.isZeroLength() && !roofSide2.isZeroLength() &&
           roofSide3.isZeroLength() && roofSide4.isZeroLength();
}

// Sides 3 and 4 must both have a length; with just one of them set, neither this test nor
// hasRectangle holds.
bool DrainSizingState::hasLShape() const
{
    return recCountRoof > 0 && !roofSide1.isZeroLength() && !roofSide2.isZeroLength() &&
           !roofSide3.isZeroLength() && !roofSide4.isZeroLength();
}

bool DrainSizingState::hasCircle() const
{
    return recCountRoof > 0 && (circleCaptured || !circleCentre.isZeroLength());
}

// ---- the dialog's sizing ---------------------------------------------------------------------

namespace {

// qa of the drain at the head, with the curve the settings ask for; 0 (with the message) when
// the drain has no performance data.
double sizingDrainCapacity(const CDachablaufData& drain, double head)
{
    CString key = drain.curveKey1;
    if (sizingInt("DRUCKROHR_LEISTUNGSKURVE2", 0) != 0 && !drain.curveKey1.IsEmpty())
        key = drain.curveKey2;
    const double qa = CEN12056T3::getMaxAblaufleistung(head, drain.qmax, key, true);
    // Also catches NaN. Callers rely on a positive result before they divide the flow by it.
    if (!(qa > 0.0)) {
        AfxMessageBox(translate("Gewählter Ablauf hat keine Leistungsangabe!").GetString(),
                      MB_ICONEXCLAMATION);
        return 0.0;
    }
    return qa;
}

// The message of a design beyond the bound; the counts stay 0, so nothing can be placed.
void sizingTooMany()
{
    CString text;
    text.Format(translate("Die Auslegung ergibt mehr als %d Abläufe für dieses Objekt; so viele "
                          "werden weder ausgelegt noch gezeichnet. Teilen Sie die Fläche auf.")
                    .GetString(),
                kMostDrainsPerRoof);
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

} // namespace

void CDachablaufDlg::showDrainCounts(int minimum, int recommended)
{
    CString text;
    // Outside type 0 designLoadPercent gives 100, which makes both counts equal, so a single
    // number says it all.
    if (drainageType == 0)
        text.Format(translate("Empfohlene Anzahl Abläufe: %d Stck. (Min. %d Stck.)").GetString(),
                    recommended, minimum);
    else
        text.Format(translate("Anzahl Abläufe: %d Stck.").GetString(), minimum);
    SetDlgItemText(kSizing2, text.GetString());
}

double CDachablaufDlg::designLoadPercent() const
{
    return drainageType == 0 ? sizingInt("DRUCKROHR_AUSLEGUNGSBELASTUNG", 80) : 100.0;
}

// Both counts are written only after the capacity and the bound have passed; on a false return
// they keep the values they had.
bool CDachablaufDlg::countRoofDrains(const CDachablaufData& drain, double q, double head)
{
    const double qa = sizingDrainCapacity(drain, head);
    if (!(qa > 0.0))
        return false;
    const DrainCounts counts = drainCounts(q, qa, designLoadPercent());
    if (counts.tooMany) {
        sizingTooMany();
        return false;
    }
    // A roof always needs a drain, however little rain it collects.
    minCountRoof = std::max(counts.minimum, 1);
    recCountRoof = std::max(counts.recommended, 1);
    showDrainCounts(minCountRoof, recCountRoof);
    return true;
}

// Returns true once the gutter has been counted, even if its capacity turns out too small; that
// verdict goes only to the text in kSizing3. Refused dimensions, a drain without capacity and a
// count beyond the bound return false before a count is stored.
bool CDachablaufDlg::checkGutter(const CDachablaufData& drain, double q, double length,
                                 double height, double width, double slope, double angle,
                                 double head)
{
    if (!gutterDimensionsAllowed(width, height, slope, angle)) {
        AfxMessageBox(translate("Die angesetzten Rinnen-Abmessungen sind nicht zulässig!\n"
                                "zul. Rinnenhöhe: >150 mm\nzul. Rinnenbreite: >220 mm\n"
                                "zul. Min. Gefälle 0...10 mm/m\nzul. Winkel 0...60°")
                          .GetString(),
                      MB_ICONEXCLAMATION);
        return false;
    }
    const double qa = sizingDrainCapacity(drain, head);
    if (!(qa > 0.0))
        return false;
    const DrainCounts counts = drainCounts(q, qa, designLoadPercent());
    if (counts.tooMany) {
        sizingTooMany();
        return false;
    }
    // Unlike a roof's, these counts are not raised to 1. A tiny flow can leave 0, and
    // hasGutterCount is then false.
    minCountGutter = counts.minimum;
    recCountGutter = counts.recommended;
    showDrainCounts(minCountGutter, recCountGutter);
    // Each drain takes the half runs to both sides of it. A flow too small for even one drain
    // is still checked as one run to one drain rather than divided by no drain at all.
    const int n = std::max(recCountGutter, 1);
    // n drains split the gutter into 2n half runs. With 12 l/s, 30000 mm and 3 drains, one half
    // run carries 2 l/s over 5000 mm.
    const double flow = q * 0.5 / n;
    const double run = length * 0.5 / n;
    bool enough = false;
    {
        CEN12056T3 analysis;
        // Lengths go in as metres and the slope as a plain ratio, so 5 mm/m becomes 0.005. The
        // wall angle is kept off the vertical but passed as measured from the floor: 30 goes in as
        // 120.
        analysis.QRinneAnalyse(run / 1000.0, height / 1000.0, width / 1000.0, slope / 1000.0,
                               angle + 90.0, 0.0, 0);
        enough = flow <= analysis.getQRinne() && analysis.getMinHoeheDachAblauf() >= 0.055;
    }
    SetDlgItemText(kSizing3, translate(enough ? "Rinnenleistung ausreichend!"
                                              : "Rinnenleistung nicht ausreichend!")
                                 .GetString());
    // Stored whether or not the gutter's capacity suffices, since the counts stand in both cases.
    sizedGutterLength = length;
    sizedGutterHeight = height;
    return true;
}

void CDachablaufDlg::resetAuslegung()
{
    clearSizingState();
    SetDlgItemText(kSizing2,
                   translate("Empfohlene Anzahl Abläufe: ...Objekt auswählen!").GetString());
    SetDlgItemText(kSizing1, translate("Vorauslegung ").GetString());
    SetDlgItemText(kSizing3, "");
    SetDlgItemText(kSizing4, "");
}

void CDachablaufDlg::onAuslegung()
{
    if (isEmbedded()) {
        sizeGeneratorRoof();
        return;
    }
    TvxUcs keep;
    // Cleared before the pick, so a cancelled or failed run leaves no counts from the object sized
    // before.
    resetAuslegung();
    const int kind = dachablaufEinbauOrt();
    const bool gutterKind = sizingIsGutter(kind);
    const bool roofKind = sizingIsRoof(kind);
    const CString gutterMessage = translate("Wählen Sie zunächst einen Rinnenablauf aus!");
    const CString roofMessage = translate("Wählen Sie zunächst einen Flachdachablauf aus!");
    CString prompt;
    CString message;
    if (gutterKind) {
        prompt = translate("\nKastenrinne auswählen: ");
        message = gutterMessage;
    } else if (roofKind) {
        prompt = translate("\nFlachdach auswählen: ");
        message = roofMessage;
    }
    RESBUFCLASS list;
    {
        plantools::app::SwitchToAcadGuard focus(this, 0);
        host::db::ads_name name = {0, 0};
        host::db::ads_point at = {0, 0, 0};
        if (host::editor::acedEntSel(prompt.GetString(), name, at) != host::db::RTNORM)
            return;
        host::db::ObjectId id;
        if (host::db::acdbGetObjectId(id, name) != 0)
            return;
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref) {
            AfxMessageBox(translate("Wählen Sie eine Rinne oder ein Flachdach aus!").GetString(),
                          MB_ICONEXCLAMATION);
            return;
        }
        list.FromResultBuffer(ref->xData(DG::kDreApp));
        // The type stands at position 1, after the application name, so a shorter list has nothing
        // to size.
        if (list.GetCount() < 2)
            return;
        // Position and turn are copied while the reference is open. It is closed before its id
        // goes to readFlatRoofOutline, so it is not still held open there.
        pickedPosition = ref->position();
        pickedRotation = ref->rotation();
        blockPicked = true;
        ref.close();
        readFlatRoofOutline(*this, id, list);
    }
    // The roof was picked in the user's system; what follows works in world coordinates.
    SetWCS();
    if (!getSelectedDrain()) {
        AfxMessageBox(message.GetString(), MB_ICONEXCLAMATION);
        return;
    }
    const CDachablaufData& drain = *getSelectedDrain();
    // The type written on the block must suit the selected drain's kind; a gutter drain on a flat
    // roof, or the reverse, ends the run before anything is counted.
    const CString type = sizingText(list, 1);
    const bool gutter = type == "KASTENRINNE";
    if (gutter && !gutterKind) {
        AfxMessageBox(gutterMessage.GetString(), MB_ICONEXCLAMATION);
        return;
    }
    if (type == "FLACHDACH" && !roofKind) {
        AfxMessageBox(roofMessage.GetString(), MB_ICONEXCLAMATION);
        return;
    }
    if (!gutter && type != "FLACHDACH") {
        AfxMessageBox(translate("Wählen Sie eine Rinne oder ein Flachdach aus!").GetString(),
                      MB_ICONEXCLAMATION);
        return;
    }
    CString name = sizingText(list, 2);
    if (name.IsEmpty() || name == translate("<Eingabe>"))
        name = translate("Objektname undefiniert");
    const double area = sizingValue(list, 3);
    CString title = translate("Vorauslegung: ") + name;
    title.AppendFormat(" (%.1f %s)", area, translate("m²").GetString());
    SetDlgItemText(kSizing1, title.GetString());

    const bool emergency = kind == eFlachdachNot || kind == eRinneNot;
    const double coefficient = sizingValue(list, 4);
    // Position 8 holds the facade area in a roof's list but the width in a gutter's, as the
    // checkGutter call below shows, so a gutter must not read it as a facade.
    const double facade = gutter ? 0.0 : sizingValue(list, 8);
    const double rain = sizingReal("REGENSPENDE", 300.0);
    const double q =
        emergency ? CEN12056T3::getQgesamtNot(getDruckrohrZuschlag(), area, facade, coefficient,
                                              rain, sizingReal("JAHRHUNDERTREGEN", 500.0),
                                              getJahrhundertregenVollstaendig())
                  : CEN12056T3::getQgesamt(getDruckrohrZuschlag(), area, facade, coefficient, rain);
    double head = sizingValue(list, 5);
    if (!gutter && emergency) {
        // With a backwater height of 80 at position 7 and an overflow height of 50 at position 5,
        // emergency drains get a head of 30, while ordinary roof drains get the full 50.
        head = sizingValue(list, 7) - sizingValue(list, 5);
        // The water cannot stand below the overflow edge it spills over: a backwater height
        // under the overflow height leaves the emergency drains no head at all.
        if (head < 0.0) {
            host::editor::acutPrintf(
                "\n%s", translate("Die zulässige Anstauhöhe liegt unter der Höhe bis zur "
                                  "Notüberlaufkante: die Wasserhöhe wird mit 0 mm angesetzt.")
                            .GetString());
            head = 0.0;
        }
    }
    if (!(q > 0.0)) {
        AfxMessageBox(
            (translate("Abbruch: Der Regenwasser-Volumenstrom des gewählten Objekts ist Null") +
             ".")
                .GetString(),
            MB_ICONEXCLAMATION);
        return;
    }
    // The list order differs from the parameter order: height comes from position 9 and width from
    // 8. Swapping them would still compile. The result is not looked at, so the flow below is
    // shown even after a refused sizing.
    if (gutter)
        checkGutter(drain, q, sizingValue(list, 7), sizingValue(list, 9), sizingValue(list, 8),
                    sizingValue(list, 12), sizingValue(list, 10), head);
    else
        countRoofDrains(drain, q, head);
    CString flow;
    flow.Format(emergency ? "Q(Notbelastung) = %.1f l/s" : "Q(Belastung) = %.1f l/s", q);
    SetDlgItemText(kSizing4, flow.GetString());
    refreshAll();
}

// Does for the generator's roof what onAuslegung does for a picked one, without a pick or a change
// of coordinate system. Net type 0 is sized for the ordinary flow and 1 for the emergency flow;
// other types are left alone.
void CDachablaufDlg::sizeGeneratorRoof()
{
    const CDachablaufData* drain = getSelectedDrain();
    if (!drain || !dgFiler || !dgRoof)
        return;
    const DG::tRoof& roof = *dgRoof;
    const DG::tRoof::tDraw* draw = dgRoof->getDraw();
    const double area = draw ? draw->area : 0.0;
    const auto& settings = dgFiler->settings;
    double q = 0.0;
    double head = 0.0;
    if (dgFiler->actNetType == 0) {
        q = CEN12056T3::getQgesamt(getDruckrohrZuschlag(), area, 0.0, roof.abflussbeiwert,
                                   settings.regenspende);
        head = roof.overflowEdgeHeight;
    } else if (dgFiler->actNetType == 1) {
        q = CEN12056T3::getQgesamtNot(getDruckrohrZuschlag(), area, 0.0, roof.abflussbeiwert,
                                      settings.regenspende, settings.jahrhundertregen,
                                      getJahrhundertregenVollstaendig());
        // A storage level below the overflow edge gives a head of 0, as for a picked roof, but
        // without the printed notice.
        head = std::max(roof.storageLevel - roof.overflowEdgeHeight, 0.0);
    } else {
        return;
    }
    // Ends without a message, unlike the picked roof, and leaves counts and texts untouched.
    if (!(q > 0.0))
        return;
    countRoofDrains(*drain, q, head);
    CString size;
    size.Format(" (%.1f %s)", area, translate("m²").GetString());
    CString title;
    title.Format("%s %s%s", translate("Vorauslegung:").GetString(), roof.name.GetString(),
                 size.GetString());
    SetDlgItemText(kSizing1, title.GetString());
    CString flow;
    flow.Format("Q(Belastung) = %.1f l/s", q);
    SetDlgItemText(kSizing4, flow.GetString());
    refreshAll();
}
