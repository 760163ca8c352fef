// The fitting dialog: dimensions with their dependent values, orientation, T-piece form and
// counterflow position, the dimensioning aids, and the checks on OK.
#include "plantools/ducts2d/CDlgKanalbauteile.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/CDlgDimHelp.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <strings.h>

namespace pp = plantools::pipes2d;
using mfc::ControlKind;

namespace {

// The order left, up, down, right is shared by this string, fittingLetterIndex, the radio buttons,
// the record's images and the suffixes in setTeeForm. An index from one is used in the others, so
// they can only be reordered together.
constexpr const char* kFittingLetters = "LOUR";
constexpr const char* kFittingValueNames[9] = {"Wert1", "Wert2", "Wert3", "Wert4", "Wert5",
                                               "Wert6", "Wert7", "Wert8", "Wert9"};
// These labels also serve as the key to m_values: index 1 is "a", 2 is "b", 4 is "d", 7 is "ri"
// and 8 is "w". They stay on screen unless the record brings labels of its own.
constexpr const char* kFittingDefaultLabels[9] = {"l", "a", "b", "c", "d", "e/g", "f/h", "ri", "w"};

// Any other character gives -1, including the '\0' the callers use for a record without
// orientations. Callers must test for it or raise it to 0 before using it as an index.
int fittingLetterIndex(char letter)
{
    switch (letter) {
    case 'L':
        return 0;
    case 'O':
        return 1;
    case 'U':
        return 2;
    case 'R':
        return 3;
    default:
        return -1;
    }
}

bool fittingHorizontal(char letter)
{
    return letter == 'L' || letter == 'R';
}

double fittingSetting(const char* key, double fallback)
{
    double value = fallback;
    if (TARVEXVARS* store = pp::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

} // namespace

// Both masks become 0, so a record left this way disables all nine edits when the dialog opens and
// requires none of them.
void Kanal2d::tFittingParams::clear()
{
    values.fill(0.0);
    variant = shownMask = requiredMask = 0;
    title.Empty();
    labels.Empty();
    orientations.Empty();
    for (CString& image : images)
        image.Empty();
    partFile.Empty();
}

// The record is not owned and must outlive the dialog. It may be null, and the methods that use it
// test for that.
CDlgKanalbauteile::CDlgKanalbauteile(CWnd* parent, Kanal2d::tFittingParams* params)
    : CDialogExt(kTemplateId, parent), m_params(params)
{
    setDialogName("DlgKanalbauteile");
    for (int i = 0; i < 9; ++i) {
        const std::string labelName = std::string(kFittingValueNames[i]) + "Text";
        AddControl(kFirstLabel + i, labelName.c_str(), ControlKind::Static,
                   kFittingDefaultLabels[i]);
        AddControl(kFirstValue + i, kFittingValueNames[i], ControlKind::Edit);
    }
    using Dlg = CDlgKanalbauteile;
    // In each radio group only the first button carries the exchange, and the member then holds
    // the position within the group: m_orientation runs from 0 for left to 3 for right, m_teeStyle
    // is 0 for straight and 1 for oblique.
    m_controls.declare({
        {kSizeHelp, "Dimensionierung", ControlKind::Button, "?"},
        {kFittingDimensions, "Laenge", ControlKind::Button, "?"},
        {kLeft, "Links", ControlKind::Radio, pp::pipeTranslate("links"), true,
         mfc::exchange(DDX_Radio, &Dlg::m_orientation)},
        {kUp, "Oben", ControlKind::Radio, pp::pipeTranslate("oben")},
        {kDown, "Unten", ControlKind::Radio, pp::pipeTranslate("unten")},
        {kRight, "Rechts", ControlKind::Radio, pp::pipeTranslate("rechts")},
        {kTeeStraight, "Gerade", ControlKind::Radio, pp::pipeTranslate("gerade"), true,
         mfc::exchange(DDX_Radio, &Dlg::m_teeStyle)},
        {kTeeOblique, "Schraeg", ControlKind::Radio, pp::pipeTranslate("schräg")},
        {kCounterflow, "Gegenstromlage", ControlKind::CheckBox, pp::pipeTranslate("Gegenstromlage"),
         mfc::exchange(DDX_Check, &Dlg::m_counterflow)},
        {kPreview, "Vorschau", ControlKind::Image},
        {kInsertNote, "EinbauHinweis", ControlKind::Static,
         pp::pipeTranslate("Wird im Einbau-Modus\n in der Zeichnung gezeigt")},
    });
    // These controls concern only some fittings, so they start hidden and OnInitDialog shows the
    // ones that apply.
    for (int id : {kTeeStraight, kTeeOblique, kCounterflow, kInsertNote})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    setClickHandler(kLeft, [this] { OnOrientation('L'); });
    setClickHandler(kUp, [this] { OnOrientation('O'); });
    setClickHandler(kRight, [this] { OnOrientation('R'); });
    setClickHandler(kDown, [this] { OnOrientation('U'); });
    setClickHandler(kTeeOblique, [this] { OnTeeOblique(); });
    setClickHandler(kTeeStraight, [this] { OnTeeStraight(); });
    setClickHandler(kSizeHelp, [this] { OnSizeHelp(); });
    setClickHandler(kFittingDimensions, [this] { OnFittingDimensions(); });
    setClickHandler(kCounterflow, [this] { OnCounterflow(); });
}

// The title is what tells the fittings apart, and it is compared in translated form, so the
// record's title must come from the same translation. The match is exact: "Übergang" does not
// match "Übergang auf Rund". Without a record the answer is false.
bool CDlgKanalbauteile::titleIs(const char* text) const
{
    return m_params && m_params->title == CString(pp::pipeTranslate(text));
}

bool CDlgKanalbauteile::titleBeginsWithTransition() const
{
    if (!m_params)
        return false;
    const std::string word = pp::pipeTranslate("Übergang");
    const std::string title = m_params->title.str();
    // Eight characters, the umlaut counted as one.
    std::size_t bytes = 0;
    // A byte of the form 10xxxxxx continues a UTF-8 character and is added to the one before it.
    // "Übergang" thus gives 9 bytes for its 8 characters, since the "Ü" takes two; counting bytes
    // alone would drop the last letter. A shorter translation ends the loop early.
    for (int chars = 0; chars < 8 && bytes < word.size(); ++chars) {
        ++bytes;
        while (bytes < word.size() && (static_cast<unsigned char>(word[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    return title.size() >= bytes && strncasecmp(title.c_str(), word.c_str(), bytes) == 0;
}

// Takes the image name without its extension. An empty name or a missing file leaves m_previewFile
// empty, which clears the picture.
void CDlgKanalbauteile::showPreview(const CString& name)
{
    m_previewFile.Empty();
    if (!name.IsEmpty()) {
        const std::filesystem::path file = std::filesystem::path(pp::pipeStandardDataFolder()) /
                                           "Duct" / "Bauteile" / (name.str() + ".bmp");
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            m_previewFile = file.string().c_str();
    }
    (void)CDialogExt::setControlValue("Vorschau", m_previewFile.str());
}

BOOL CDlgKanalbauteile::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    if (plantools::app::CApp* app = plantools::app::application()) {
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgKanalbauteile_WndPos");
        RestorePosition(FALSE);
    }
    if (!m_params) {
        UpdateData(FALSE);
        return TRUE;
    }
    Kanal2d::tFittingParams& p = *m_params;
    // The dialog works on its own copy of the dimensions, which reaches the record on OK.
    // Orientation, form and image names, by contrast, are changed in the record as soon as their
    // buttons are clicked.
    m_values = p.values;
    // A variant other than 0 brings out the two form buttons with straight preselected.
    if (p.variant != 0) {
        ShowWindows(SW_SHOW, {kTeeStraight, kTeeOblique});
        m_teeStyle = 0;
    }
    if (titleIs("Abzweig") || titleIs("T-Stück")) {
        int insertMode = 0;
        if (TARVEXVARS* store = pp::pipeSettings())
            (void)store->get("KANAL2D_EINBAUEN", insertMode, 2);
        // In insert mode the orientation and form controls give way to the note that the fitting
        // is shown in the drawing, and the second dimension is locked.
        if (insertMode != 0) {
            ShowWindows(SW_HIDE,
                        {kLeft, kUp, kDown, kRight, kCounterflow, kTeeStraight, kTeeOblique});
            ShowWindows(SW_SHOW, {kInsertNote});
            GetDlgItem(kFirstValue + 1)->EnableWindow(FALSE);
        } else {
            ShowWindows(SW_SHOW, {kCounterflow});
        }
    }
    // The first letter is the current orientation. The whole string also tells which orientations
    // are offered: with "LR" left is selected, and up and down are disabled further below.
    const char letter = p.orientations.IsEmpty() ? '\0' : p.orientations.str().front();
    if (const int index = fittingLetterIndex(letter); index >= 0) {
        m_orientation = index;
        showPreview(p.images[index]);
    }
    // The same two title tests decide in OnFittingDimensions which dialog opens, so the button is
    // visible only where it has something to do.
    const bool dimensions = titleIs("@Dialog-Titel@Etage") || titleBeginsWithTransition();
    GetDlgItem(kFittingDimensions)->ShowWindow(dimensions ? SW_SHOW : SW_HIDE);
    if (!p.title.IsEmpty())
        SetWindowText(p.title);
    if (!p.labels.IsEmpty()) {
        std::string labels = p.labels.str();
        // Labels are cut off at each colon and the rest is emptied when none is left, so "l:a:b"
        // names three fields and blanks the remaining six.
        for (int i = 0; i < 9; ++i) {
            const std::size_t colon = labels.find(':');
            SetDlgItemText(kFirstLabel + i, labels.substr(0, colon).c_str());
            labels = colon == std::string::npos ? std::string() : labels.substr(colon + 1);
        }
    }
    // This loop only disables edits, so the lock set above for insert mode stays in force even if
    // the mask shows that field.
    for (int i = 0; i < 9; ++i)
        if (!(p.shownMask & Kanal2d::tFittingParams::fieldBit(i)))
            GetDlgItem(kFirstValue + i)->EnableWindow(FALSE);
    const int radios[4] = {kLeft, kUp, kDown, kRight};
    for (int i = 0; i < 4; ++i)
        if (p.orientations.str().find(kFittingLetters[i]) == std::string::npos)
            GetDlgItem(radios[i])->EnableWindow(FALSE);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgKanalbauteile::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    for (int i = 0; i < 9; ++i) {
        DDX_Text(dx, kFirstValue + i, m_values[i]);
        // Sizes and the inner radius must lie between 0 and 10000, while fields 5 and 6 may be
        // negative because they can be offsets to either side. Field 8, the angle, has no range
        // here and is tested in OnOK.
        if (i <= 4 || i == 7)
            DDV_MinMaxDouble(dx, m_values[i], 0.0, 10000.0);
        else if (i <= 6)
            DDV_MinMaxDouble(dx, m_values[i], -10000.0, 10000.0);
    }
    m_controls.exchange(dx);
}

tvx::Status CDlgKanalbauteile::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    if (CWnd* control = findControl(name)) {
        const int id = control->GetDlgCtrlID();
        // The ids listed are those that OnValueChanged has a rule for. The last dimension feeds no
        // other, so it is merely read and shown again.
        if (id == 1606 || id == 1607 || id == 1608 || id == 1609 || id == 1611)
            OnValueChanged(id);
        else if (id == 1613 && UpdateData(TRUE))
            UpdateData(FALSE);
    }
    return status;
}

// Recomputes the values that depend on the edit just changed. It begins by reading all edits, so a
// caller that has changed m_values must show them first. Which rule applies depends on the title,
// the id and, for a T-piece, the form.
void CDlgKanalbauteile::OnValueChanged(int id)
{
    if (!UpdateData(TRUE))
        return;
    std::array<double, 9>& v = m_values;
    const std::array<double, 9> before = v;
    // A transition's side offset follows the widths it is computed from, and only them: a height
    // or a lead typed after it leaves what the user typed there.
    if (titleIs("Übergang auf Rund") || titleIs("Übergang auf Rechteck") || titleIs("Übergang") ||
        titleIs("Rohrübergang")) {
        // Half the difference of the widths keeps both ends centred: 400 at the inlet and 300 at
        // the outlet give -50.
        if (id == 1607 || id == 1609)
            v[5] = (v[4] - v[2]) / 2;
    } else if (titleIs("Übergang, rund")) {
        // The round transition keeps its two diameters in fields 1 and 2, so 200 and 300 give an
        // offset of 50.
        if (id == 1606 || id == 1607)
            v[5] = (v[2] - v[1]) / 2;
    } else if (titleIs("T-Stück")) {
        if (m_teeStyle == 0) {
            // In the straight form 300 and 200 give 100 + 50 = 150, and equal widths still leave
            // 50.
            if (id == 1607 || id == 1608)
                v[5] = std::fabs(v[2] - v[3]) + 50;
            else if (id == 1609)
                v[6] = (v[0] - v[4]) / 2;
        }
        // OnOK refuses a T-piece whose branch is not narrower than its length, so the length is
        // raised in time: a branch of 600 on a length of 500 makes the length 700.
        if (id == 1609 && v[4] >= v[0])
            v[0] = v[4] + 100;
    } else if (titleIs("Hosenstück")) {
        // The width left over beside both outlets and the gap is split evenly: 800 less 300, 300
        // and 100 leaves 100, so the offset is 50.
        if (id == 1607 || id == 1608 || id == 1609 || id == 1611)
            v[5] = (v[2] - (v[4] + v[3] + v[6])) / 2;
    }
    // Fields 0, 5 and 6 are the only ones the rules write, so the edits are refreshed only if one
    // of these has changed.
    if (v[0] != before[0] || v[5] != before[5] || v[6] != before[6])
        UpdateData(FALSE);
}

void CDlgKanalbauteile::OnOrientation(char letter)
{
    if (!UpdateData(TRUE) || !m_params)
        return;
    Kanal2d::tFittingParams& p = *m_params;
    const char current = p.orientations.IsEmpty() ? '\0' : p.orientations.str().front();
    // Turning these fittings between horizontal and vertical exchanges the two sides of the
    // section, and the outlet takes the new width: from left to up, 200 and 400 become 400 and
    // 200, with 200 at the outlet. Moving from left to right changes no dimension.
    if (current != '\0' && fittingHorizontal(current) != fittingHorizontal(letter) &&
        (titleIs("Bogen") || titleIs("Winkel") || titleIs("T-Stück") ||
         titleIs("@Dialog-Titel@Etage"))) {
        std::swap(m_values[1], m_values[2]);
        m_values[4] = m_values[2];
    }
    const int index = fittingLetterIndex(letter);
    showPreview(p.images[index]);
    // Only the first letter, the current orientation, is replaced; the letters behind it stay.
    std::string letters = p.orientations.str();
    if (letters.empty())
        letters.push_back(letter);
    else
        letters.front() = letter;
    p.orientations = letters.c_str();
    m_orientation = index;
    UpdateData(FALSE);
}

// Records the form for any fitting but switches the images only for a T-piece, where the prefix
// "TG" gives "TG_LINKS", "TG_OBEN" and so on. In counterflow a single picture stands for all
// orientations.
void CDlgKanalbauteile::setTeeForm(int variant, const char* prefix)
{
    if (!m_params)
        return;
    Kanal2d::tFittingParams& p = *m_params;
    p.variant = variant;
    if (!titleIs("T-Stück"))
        return;
    const char* sides[4] = {"_LINKS", "_OBEN", "_UNTEN", "_RECHTS"};
    for (int i = 0; i < 4; ++i)
        p.images[i] = (std::string(prefix) + sides[i]).c_str();
    if (m_counterflow) {
        showPreview((std::string(prefix) + "_GEGEN").c_str());
        return;
    }
    const char letter = p.orientations.IsEmpty() ? 'L' : p.orientations.str().front();
    // A letter that is not one of the four counts as left, so the index stays within the images.
    const int index = std::max(0, fittingLetterIndex(letter));
    showPreview(p.images[index]);
    m_orientation = index;
}

// The variant counts the other way round from the radio buttons: straight is variant 1 but
// m_teeStyle 0, oblique is variant 0 but m_teeStyle 1.
void CDlgKanalbauteile::OnTeeStraight()
{
    setTeeForm(1, "TG");
}

void CDlgKanalbauteile::OnTeeOblique()
{
    setTeeForm(0, "TS");
}

void CDlgKanalbauteile::OnCounterflow()
{
    if (!UpdateData(TRUE) || !m_params)
        return;
    Kanal2d::tFittingParams& p = *m_params;
    const std::string first = p.images[0].str();
    // Counterflow has no orientation to choose, so the four buttons are locked and the picture
    // follows from the prefix of the first image. Names with neither "TG" nor "TS" get the "RTG"
    // picture and also lose field 5.
    if (m_counterflow) {
        for (int id : {kLeft, kUp, kDown, kRight})
            GetDlgItem(id)->EnableWindow(FALSE);
        if (first.starts_with("TG"))
            showPreview("TG_GEGEN");
        else if (first.starts_with("TS"))
            showPreview("TS_GEGEN");
        else {
            showPreview("RTG_GEGEN");
            GetDlgItem(kFirstValue + 5)->EnableWindow(FALSE);
        }
    } else {
        for (int id : {kLeft, kUp, kDown, kRight})
            GetDlgItem(id)->EnableWindow(TRUE);
        const char letter = p.orientations.IsEmpty() ? 'L' : p.orientations.str().front();
        showPreview(p.images[std::max(0, fittingLetterIndex(letter))]);
        if (first.starts_with("R"))
            GetDlgItem(kFirstValue + 5)->EnableWindow(TRUE);
    }
    // The branch width moves to both ends of the run and the first run width becomes the branch:
    // 400, 300 and 200 in fields 2, 3 and 4 turn into 200, 200 and 400. This happens on each
    // click, whether the box is ticked or cleared.
    const double oldSecond = m_values[2];
    m_values[2] = m_values[3] = m_values[4];
    m_values[4] = oldSecond;
    UpdateData(FALSE);
}

void CDlgKanalbauteile::OnSizeHelp()
{
    if (!UpdateData(TRUE))
        return;
    CDlgDimHelp help(this);
    if (help.DoModal() != IDOK) {
        UpdateData(FALSE);
        return;
    }
    // A size the aid could not give (no material file, no selection) leaves the field as it is.
    auto take = [](double& field, double result) {
        if (result > 0.0)
            field = result;
    };
    // The dependent values follow as when the user types the width the aid gave.
    int widthEdit = 0;
    // The title decides which end the aid sizes: the round outlet in field 4, the rectangular
    // inlet in fields 1 and 2, or the rectangular outlet in fields 3 and 4. For other fittings the
    // results are not used.
    if (titleIs("Übergang auf Rund")) {
        take(m_values[4], help.m_resultDiameter);
        widthEdit = kFirstValue + 4;
    } else if (titleIs("Übergang auf Rechteck")) {
        take(m_values[1], help.m_resultHeight);
        take(m_values[2], help.m_resultWidth);
        widthEdit = kFirstValue + 2;
    } else if (titleIs("Übergang")) {
        take(m_values[3], help.m_resultHeight);
        take(m_values[4], help.m_resultWidth);
        widthEdit = kFirstValue + 4;
    }
    // The new sizes must be in the edits before OnValueChanged runs, because it starts by reading
    // the edits and would otherwise bring the old numbers back.
    UpdateData(FALSE);
    if (widthEdit != 0)
        OnValueChanged(widthEdit);
}

void CDlgKanalbauteile::OnFittingDimensions()
{
    if (!UpdateData(TRUE))
        return;
    // The lead comes from the duct configuration, or is 50 if no setting can be read. Both dialogs
    // take it together with the current section sizes, and only the computed length comes back,
    // and only on OK.
    const double lead = fittingSetting("KANAL2D_ANLAENGUNG", 50.0);
    if (titleIs("@Dialog-Titel@Etage")) {
        CDlgDimEtage dimensions(this);
        dimensions.m_lead = lead;
        dimensions.m_height = m_values[1];
        dimensions.m_inletWidth = m_values[2];
        dimensions.m_outletWidth = m_values[4];
        dimensions.m_offset = m_values[5];
        if (dimensions.DoModal() == IDOK)
            m_values[0] = dimensions.m_length;
    } else if (titleBeginsWithTransition()) {
        CDlgDimUeb dimensions(this);
        dimensions.m_lead = lead;
        dimensions.m_inlet[0] = m_values[1];
        dimensions.m_inlet[1] = m_values[2];
        dimensions.m_outlet[0] = m_values[3];
        dimensions.m_outlet[1] = m_values[4];
        if (dimensions.DoModal() == IDOK)
            m_values[0] = dimensions.m_length;
    }
    UpdateData(FALSE);
}

void CDlgKanalbauteile::stayWithFocus(int field)
{
    if (CWnd* edit = GetDlgItem(kFirstValue + field))
        edit->SetFocus();
}

// The tests run from single fields to the whole shape, and each failure shows a message and
// returns with the dialog still open. EndDialog is reached only when all have passed.
void CDlgKanalbauteile::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const std::array<double, 9>& v = m_values;
    // The ranges in DoDataExchange accept 0, so a required dimension left at 0 is caught here and
    // gets the focus.
    if (m_params)
        for (int i = 0; i < 9; ++i)
            if ((m_params->requiredMask & Kanal2d::tFittingParams::fieldBit(i)) && v[i] == 0.0) {
                pp::pipeErrorBox(pp::pipeTranslate("Ungültiges Kanalmaß!"));
                stayWithFocus(i);
                return;
            }
    // The angle is drawn in radians: one whose radians are no finite number draws nothing sound.
    if (!std::isfinite(v[8] * std::numbers::pi / 180)) {
        pp::pipeErrorBox(pp::pipeTranslate("Ungültiges Kanalmaß!"));
        stayWithFocus(8);
        return;
    }
    if (m_params)
        m_params->values = m_values;
    // Only a bend with unequal widths and an angle other than 90 degrees needs this test. With the
    // bend's centre at the origin, the points are the outer corners of inlet and outlet, and d is
    // the direction from the first to the second.
    if ((titleIs("Bogen") || titleIs("Winkel")) && v[2] != v[4] && v[8] != 90.0) {
        const double a = v[8] * std::numbers::pi / 180;
        const double ax = v[7] + v[2], ay = 0.0;
        const double bx = (v[7] + v[4]) * std::cos(a), by = (v[7] + v[4]) * std::sin(a);
        double d = std::atan2(by - ay, bx - ax) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180 degrees; the shift makes d run from 0 to 360 for the comparisons
        // below.
        if (d < 0)
            d += 360;
        // With radius 100, widths 200 and 400 and 45 degrees, the corners are (300, 0) and about
        // (354, 354), so d is about 81 and the bend is refused for being below 90. With the widths
        // exchanged d is about 144, above the limit of 45 + 90 = 135, and it is refused as well.
        if ((v[4] > v[2] && d < 90) || (v[4] < v[2] && d > v[8] + 90)) {
            pp::pipeErrorBox(pp::pipeTranslate("Übergangsbogen/-winkel ist so nicht zu "
                                               "konstruieren.\nÄndern Sie den Winkel oder die "
                                               "Breite am Ausgang."));
            UpdateData(FALSE);
            return;
        }
    }
    // Field 6 is needed once at each end, so 50 there calls for a length of at least 100. A
    // shorter length is raised to that minimum and shown, and the user confirms it with another
    // OK.
    if (titleIs("Übergang") && v[0] < 2 * v[6]) {
        m_values[0] = 2 * v[6];
        pp::pipeErrorBox(pp::pipeTranslate("Die Länge ist für den Übergang nicht ausreichend."));
        UpdateData(FALSE);
        return;
    }
    // A width equal to the length is refused too. For a branch fitting field 5 must also stay
    // below the length.
    if ((titleIs("Abzweig") && (v[4] >= v[0] || v[5] >= v[0])) ||
        (titleIs("T-Stück") && v[4] >= v[0])) {
        pp::pipeErrorBox(pp::pipeTranslate("Bauteillänge nicht ausreichend."));
        UpdateData(FALSE);
        return;
    }
    EndDialog(IDOK);
    // 4 lies outside the radio group's 0 to 3 and tells the caller that the fitting is in
    // counterflow. It is set after the last exchange, so it is never passed to the radio buttons.
    if ((titleIs("Abzweig") || titleIs("T-Stück")) && m_counterflow)
        m_orientation = 4;
}
