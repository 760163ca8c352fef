// The framework's print dialog and its command.
#include "platform/frame3dui/PrintDialog.h"

#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinPaths.h"

#include <filesystem>
#include <system_error>

namespace frame3dui {
namespace {

enum : int {
    kTopicLabel = 100,
    kTopic = 101,
    kPick = 102,
    kPicked = 103,
    kPrint = 104,
    kExport = 105,
    kFormatLabel = 106,
    kFormat = 107,
    kFormats = 108,
    kFileLabel = 109,
    kFile = 110,
};

// "TXT|ASCII-Ausgabe;XLS|Excel-Export" as its keys and names.
std::vector<std::pair<CString, CString>> printFormatsOf(const CString& formats)
{
    std::vector<std::pair<CString, CString>> found;
    const std::string text = formats.str();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        if (!item.empty()) {
            const std::size_t bar = item.find('|');
            found.emplace_back(CString(item.substr(0, bar)),
                               CString(bar == std::string::npos ? item : item.substr(bar + 1)));
        }
        start = end + 1;
    }
    return found;
}

const PrintTopic* printTopicAt(int index)
{
    const std::vector<PrintTopic>& topics = tvxApplicationManager::instance().printThemen();
    return index >= 0 && index < static_cast<int>(topics.size())
               ? &topics[static_cast<std::size_t>(index)]
               : nullptr;
}

std::vector<host::db::ObjectId> printPickObjects()
{
    std::vector<host::db::ObjectId> ids;
    host::db::ads_name ss{};
    if (host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, ss) != host::db::RTNORM)
        return ids;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        host::db::ObjectId id;
        if (host::editor::acedSSName(ss, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0)
            ids.push_back(id);
    }
    host::editor::acedSSFree(ss);
    return ids;
}

// A topic printed: prepare, one device context per page, cleanup; the pages into the PDF.
void printTopicPages(const PrintTopic& topic, const std::vector<host::db::ObjectId>& ids,
                     CString file)
{
    if (!topic.prepare || !topic.printPages) {
        host::editor::acutPrintf("\nDas Thema %s kann nicht gedruckt werden.\n",
                                 topic.topic.GetString());
        return;
    }
    CDC job(kPrintPageWidth, kPrintPageHeight);
    CPrintInfo info;
    int pages = 0;
    topic.prepare(&job, &info, ids, pages);
    std::vector<std::string> svgs;
    for (int page = 1; page <= pages; ++page) {
        CDC dc(kPrintPageWidth, kPrintPageHeight);
        info.m_nCurPage = page;
        topic.printPages(&dc, &info, page, page);
        svgs.push_back(dc.toSvg());
    }
    if (topic.endPrint)
        topic.endPrint(&job, &info);
    if (svgs.empty()) {
        host::editor::acutPrintf("\nNichts zu drucken.\n");
        return;
    }
    if (file.IsEmpty()) {
        // Without a file the printer puts the job into the user's print folder.
        const std::filesystem::path folder =
            std::filesystem::path(win::localAppDataFolder()) / "TARVEX" / "Druck";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        file = CString((folder / "Druck.pdf").string());
    }
    const std::string error = writePrintedPagesPdf(svgs, win::toNativePath(file.str()));
    if (!error.empty()) {
        // Nothing was printed: the command has failed, and an earlier file stays as it was.
        host::editor::editor().failCommand("Der Druck nach " + file.str() +
                                           " ist fehlgeschlagen: " + error);
        return;
    }
    host::editor::acutPrintf("\n%d Seite(n) gedruckt: %s\n", static_cast<int>(svgs.size()),
                             file.GetString());
}

} // namespace

CPrintDialog::CPrintDialog(CWnd* parent) : CDialog(0, parent)
{
    setDialogName(kPrintDialogName);
    AddControl(kTopicLabel, "ThemaText", mfc::ControlKind::Static, "Druckthema:");
    AddControl(kTopic, "Thema", mfc::ControlKind::Combo);
    AddControl(kPick, "Objekte", mfc::ControlKind::Button, "Objekte wählen <");
    AddControl(kPicked, "Auswahl", mfc::ControlKind::Static);
    AddControl(kPrint, "Drucken", mfc::ControlKind::Radio, "Drucken", true);
    AddControl(kExport, "Exportieren", mfc::ControlKind::Radio, "Exportieren");
    AddControl(kFormatLabel, "FormatText", mfc::ControlKind::Static, "Format:");
    AddControl(kFormat, "Format", mfc::ControlKind::Combo);
    AddControl(kFormats, "Formate", mfc::ControlKind::Static);
    AddControl(kFileLabel, "DateiText", mfc::ControlKind::Static, "Datei:");
    AddControl(kFile, "Datei", mfc::ControlKind::Edit);
    setSelectionHandler(kTopic, [this] { fillFormats(); });
    setClickHandler(kPick, [this] {
        UpdateData(TRUE);
        m_topic = static_cast<CComboBox*>(GetDlgItem(kTopic))->GetCurSel();
        GetDlgItemText(kFile, m_file);
        m_output = IsDlgButtonChecked(kExport) ? Output::Export : Output::Print;
        EndDialog(kPickObjects);
    });
}

BOOL CPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Drucken");
    auto* topics = static_cast<CComboBox*>(GetDlgItem(kTopic));
    topics->ResetContent();
    for (const PrintTopic& topic : tvxApplicationManager::instance().printThemen())
        topics->AddString(topic.topic.GetString());
    topics->SetCurSel(m_topic);
    CheckRadioButton(kPrint, kExport, m_output == Output::Export ? kExport : kPrint);
    SetDlgItemText(kFile, m_file.GetString());
    fillFormats();
    showPicked();
    return TRUE;
}

void CPrintDialog::fillFormats()
{
    auto* formats = static_cast<CComboBox*>(GetDlgItem(kFormat));
    formats->ResetContent();
    CString names;
    if (const PrintTopic* topic =
            printTopicAt(static_cast<CComboBox*>(GetDlgItem(kTopic))->GetCurSel()))
        for (const auto& [key, name] : printFormatsOf(topic->formats)) {
            formats->AddString(key.GetString());
            names += (names.IsEmpty() ? CString() : CString("; ")) + key + ": " + name;
        }
    formats->SetCurSel(0);
    SetDlgItemText(kFormats, names.GetString());
}

void CPrintDialog::showPicked()
{
    CString text;
    if (objects.empty())
        text = "Keine Objekte gewählt: das Thema fragt beim Drucken.";
    else
        text.Format("%d Objekt(e) gewählt", static_cast<int>(objects.size()));
    SetDlgItemText(kPicked, text.GetString());
}

void CPrintDialog::OnOK()
{
    m_topic = static_cast<CComboBox*>(GetDlgItem(kTopic))->GetCurSel();
    if (!printTopicAt(m_topic)) {
        AfxMessageBox("Bitte ein Druckthema wählen.");
        return;
    }
    m_output = IsDlgButtonChecked(kExport) ? Output::Export : Output::Print;
    auto* formats = static_cast<CComboBox*>(GetDlgItem(kFormat));
    const int selected = formats->GetCurSel();
    if (selected >= 0)
        formats->GetLBText(selected, m_format);
    else
        m_format = CString(CWnd::controlValue(*formats));
    GetDlgItemText(kFile, m_file);
    if (m_output == Output::Export && m_file.IsEmpty()) {
        AfxMessageBox("Bitte eine Datei für den Export angeben.");
        return;
    }
    EndDialog(IDOK);
}

void printCommand()
{
    CPrintDialog dialog;
    while (true) {
        const INT_PTR result = dialog.DoModal();
        if (result == CPrintDialog::kPickObjects) {
            dialog.objects = printPickObjects();
            continue;
        }
        if (result != IDOK)
            return;
        break;
    }
    const PrintTopic* topic = printTopicAt(dialog.topicIndex());
    if (!topic)
        return;
    if (dialog.output() == CPrintDialog::Output::Print) {
        printTopicPages(*topic, dialog.objects, dialog.file());
        return;
    }
    if (!topic->output) {
        host::editor::acutPrintf("\nDas Thema %s kann nicht exportiert werden.\n",
                                 topic->topic.GetString());
        return;
    }
    int pages = 0;
    if (topic->output(dialog.format(), dialog.file(), dialog.objects, pages))
        host::editor::acutPrintf("\nExportiert: %s\n", dialog.file().GetString());
}

} // namespace frame3dui
