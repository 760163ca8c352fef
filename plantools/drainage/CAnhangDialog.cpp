// The build-up dialog of a roof drain's detail drawing and the insertion of the detail.
#include "plantools/drainage/CAnhangDialog.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/drainage/DachablaufData.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/mfc/CDataExchange.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

using plantools::app::translate;

namespace {

// Finds the detail drawings on disk that belong to a roof drain, picks the one that suits the
// drain's place and lets the user insert it as a block. insertDrainDetail drives it: it lists the
// candidates with listDrainDetailVariants and chooses among them by markers in the file names. For
// a flat roof it first sets the dialog's flags from those names, runs the dialog modally and turns
// the answer into a marker with keySuffix. The flags must be set before DoModal, because
// OnInitDialog preselects a roof type and enables the radio buttons from them.
constexpr int kDetailShortVar = 5003;

bool detailEndsWithNoCase(std::string_view text, std::string_view end)
{
    // The size test has to come first: for a text shorter than the ending, the start position
    // would lie before the text.
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char can hold
                          // for umlauts, hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool detailStartsWithNoCase(std::string_view text, std::string_view start)
{
    // Cuts the text to the length of the start, so that the ending comparison covers the whole
    // piece: "ABLAUF_KALT.dxf" against "ablauf_" compares just "ABLAUF_".
    return text.size() >= start.size() && detailEndsWithNoCase(text.substr(0, start.size()), start);
}

// The first name that holds the marker; empty when none does.
CString detailFirstWith(const std::vector<CString>& names, const char* marker)
{
    // The names come sorted from listDrainDetailVariants, so with several matches the lowest in
    // that order wins.
    for (const CString& name : names)
        if (name.Find(marker) >= 0)
            return name;
    return CString();
}

} // namespace

// ---- the build-up dialog ---------------------------------------------------------------------

CAnhangDialog::CAnhangDialog(CWnd* parent) : CDialog(IDD, parent)
{
    setDialogName("Detail");
    using mfc::ControlKind;
    // DDX_Radio stores the position of the pressed button within its group, counted from 0. The
    // order of the entries must therefore match the numbers used in keySuffix: Umkehrdach is the
    // fourth roof type and gives 3, although the control ids are not consecutive.
    m_controls.declare({
        {-1, "Dachtyp", ControlKind::Static, translate("Dachtyp")},
        {kKaltdach, "Kaltdach", ControlKind::Radio, translate("Kaltdach"), true,
         mfc::exchange(DDX_Radio, &CAnhangDialog::roofType)},
        {kWarmdach, "Warmdach", ControlKind::Radio, translate("Warmdach")},
        {kWarmdachDampf, "Warmdach mit Dampfsperre", ControlKind::Radio,
         translate("Warmdach mit Dampfsperre")},
        {kUmkehrdach, "Umkehrdach", ControlKind::Radio, translate("Umkehrdach")},
        {-1, "Dachmaterial", ControlKind::Static, translate("Dachmaterial")},
        {kBeton, "Beton", ControlKind::Radio, translate("Beton"), true,
         mfc::exchange(DDX_Radio, &CAnhangDialog::roofMaterial)},
        {kMetall, "Metall", ControlKind::Radio, translate("Metall")},
        {IDOK, "OK", ControlKind::Button, translate("OK")},
        {IDCANCEL, "Abbrechen", ControlKind::Button, translate("Abbrechen")},
    });
    for (int id : {kKaltdach, kWarmdach, kBeton, kMetall, kWarmdachDampf})
        setClickHandler(id, [this] { onChoice(); });
}

CAnhangDialog::~CAnhangDialog() = default;

void CAnhangDialog::DoDataExchange(CDataExchange* dx)
{
    m_controls.exchange(dx);
}

BOOL CAnhangDialog::OnInitDialog()
{
    SetWindowText(translate("Detail").GetString());
    UpdateData(FALSE);
    // The first roof type that has a variant is offered; with none, none is chosen.
    if (roofType == -1) {
        if (hasKalt)
            roofType = 0;
        else if (hasWarm)
            roofType = 1;
        else if (hasWarmDampf)
            roofType = 2;
        else if (hasUmkehr)
            roofType = 3;
    }
    // A roof type without a drawing on disk cannot be chosen. The deck material is not restricted
    // here.
    GetDlgItem(kKaltdach)->EnableWindow(hasKalt != 0);
    GetDlgItem(kWarmdach)->EnableWindow(hasWarm != 0);
    GetDlgItem(kWarmdachDampf)->EnableWindow(hasWarmDampf != 0);
    GetDlgItem(kUmkehrdach)->EnableWindow(hasUmkehr != 0);
    // Exchanged again because roofType may have been preselected since the first call.
    UpdateData(FALSE);
    return FALSE;
}

void CAnhangDialog::onChoice()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

CString CAnhangDialog::keySuffix() const
{
    CString key;
    switch (roofType) {
    case 1:
        key = "_WARM";
        break;
    case 2:
        key = "_WARMDAMPF";
        break;
    case 3:
        key = "_UMKEHR";
        break;
    default:
        // Covers 0 and also -1, so without a chosen roof type the marker is that of the Kaltdach.
        key = "_KALT";
        break;
    }
    key += roofMaterial == 1 ? "METALL" : "BETON";
    return key;
}

// ---- choosing and inserting the detail -------------------------------------------------------

std::vector<CString> listDrainDetailVariants(const CString& detailPath, CString& folder)
{
    folder = CString();
    const std::string path = detailPath.str();
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return {};
    const std::string name = path.substr(cut + 1);
    // The last four characters are taken as the extension, so a shorter name cannot be split.
    if (name.size() < 4)
        return {};
    // The name X.dxf stands for its variants X_*.dxf. The catalogue's text is no pattern of its
    // own: "*" or "?" in it are plain characters, and only the one folder is read.
    const std::string stem = name.substr(0, name.size() - 4) + "_";
    // For "kat\D12.dxf" the folder is "kat\", the stem "D12_" and the extension ".dxf":
    // "D12_KALTBETON.dxf" is a variant, "D12.dxf" itself is not.
    const std::string ext = name.substr(name.size() - 4);
    const bool dwg = detailEndsWithNoCase(ext, ".dwg");
    std::vector<CString> names;
    std::error_code ec;
    // A backslash separates folders as everywhere in catalogue paths.
    const std::string listed = basekit::toSlashes(CString(path.substr(0, cut + 1))).str();
    // The error code overloads keep a missing or unreadable folder from throwing; the loop then
    // just ends with what was found so far.
    for (std::filesystem::directory_iterator it(listed, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string file = it->path().filename().string();
        // The length test keeps stem and extension from matching on the same characters of a short
        // name.
        if (file.size() >= stem.size() + ext.size() && detailStartsWithNoCase(file, stem) &&
            (detailEndsWithNoCase(file, ext) || (dwg && detailEndsWithNoCase(file, ".dxf"))))
            names.emplace_back(file);
    }
    // A stable order whatever the file system returns, as a sorted folder listing gives it.
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.str() < b.str(); });
    // The folder keeps the separators of the given path, and it is set even when no variant was
    // found.
    folder = CString(path.substr(0, cut + 1));
    return names;
}

host::db::ObjectId insertDrainDetail(CWnd* parent, int einbauOrt, const CString& detailPath)
{
    CString folder;
    const std::vector<CString> names = listDrainDetailVariants(detailPath, folder);
    if (names.empty()) {
        AfxMessageBox(translate("Zu diesem Ablauf ist kein Detail verfügbar.").GetString(),
                      MB_OK | MB_ICONINFORMATION);
        return host::db::ObjectId();
    }
    plantools::app::SwitchToAcadGuard focus(parent, 1);
    CString chosen;
    // A single drawing marked for all cases needs no question, whatever the drain's place.
    if (names.size() == 1 && names.front().Find("_ALLE") >= 0) {
        chosen = names.front();
    } else if (einbauOrt == eRinne || einbauOrt == eRinneNot) {
        chosen = detailFirstWith(names, "_RINNE");
    } else if (einbauOrt == eFlachdach || einbauOrt == eFlachdachNot) {
        CAnhangDialog dlg(nullptr);
        for (const CString& name : names) {
            // "_WARMDAMPF" must be tested before "_WARM", which it contains; the other way round a
            // vapour barrier variant would count as a plain Warmdach.
            if (name.Find("_KALT") >= 0)
                dlg.hasKalt = 1;
            else if (name.Find("_WARMDAMPF") >= 0)
                dlg.hasWarmDampf = 1;
            else if (name.Find("_WARM") >= 0)
                dlg.hasWarm = 1;
            else if (name.Find("_UMKEHR") >= 0)
                dlg.hasUmkehr = 1;
        }
        if (dlg.hasKalt || dlg.hasWarm || dlg.hasWarmDampf || dlg.hasUmkehr) {
            if (dlg.DoModal() != IDOK)
                return host::db::ObjectId();
            // The exact pair may still be absent: with only "_KALTBETON" on disk and Metall
            // chosen, "_KALTMETALL" finds nothing and the name stays empty.
            chosen = detailFirstWith(names, dlg.keySuffix().GetString());
        }
    }
    // Balcony drains have no build-up variants: nothing is chosen for them.
    GETSETVAR ortho("ORTHOMODE", kDetailShortVar);
    // Set only after the dialog, so that cancelling it leaves the variable untouched.
    ortho.set(1);
    const host::db::ObjectId block =
        BlockDefLoad(chosen.IsEmpty() ? CString() : folder + chosen, "*");
    if (block.isNull()) {
        AfxMessageBox(translate("Kein Detail zu dieser Dach-/ Dachablauf-Konstellation verfügbar!")
                          .GetString(),
                      MB_OK | MB_ICONINFORMATION);
        return host::db::ObjectId();
    }
    CTarvexInsert inserter;
    return inserter.insert(block, false, "0", nullptr, nullptr, host::geom::Scale3d{});
}
