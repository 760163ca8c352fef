// Edition: which edition of the suite runs: version name, edition name, version number.
#include "platform/basekit/Edition.h"

#include "platform/basekit/CDlgEditionSelect.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/win/Registry.h"
#include "platform/win/WinUi.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace basekit {
namespace {

struct EditionState {
    std::mutex mutex;
    std::string versionName;
    std::string editionName;
    unsigned versionNr = 0;
};

EditionState& editionState()
{
    static EditionState s;
    return s;
}

// "<version name>:<edition name><number>" with a name before the colon, a name and at most
// nine digits after it.
bool isEditionText(const std::string& s)
{
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string edition = s.substr(colon + 1);
    std::size_t digits = edition.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(edition[digits - 1])))
        --digits;
    return digits > 0 && digits < edition.size() && edition.size() - digits <= 9;
}

} // namespace

bool Edition::ReadFromString(const CString& text)
{
    const std::string& s = text.str();
    if (!isEditionText(s))
        return false;
    const std::size_t colon = s.find(':');
    const std::string edition = s.substr(colon + 1);
    std::size_t digits = edition.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(edition[digits - 1])))
        --digits;
    EditionState& st = editionState();
    std::lock_guard lock(st.mutex);
    st.versionName = s.substr(0, colon);
    st.editionName = edition.substr(0, digits);
    st.versionNr = static_cast<unsigned>(std::stoul(edition.substr(digits)));
    return true;
}

bool Edition::LoadFromRegistry(const CString& valueName)
{
    for (win::Hive hive : {win::Hive::CurrentUser, win::Hive::LocalMachine}) {
        auto value = win::registry().value(hive, kRegistryKey, valueName.str());
        if (value && value->isText())
            return ReadFromString(CString(value->bytes));
    }
    return false;
}

CString Edition::GetVersionName()
{
    std::lock_guard lock(editionState().mutex);
    return CString(editionState().versionName);
}

CString Edition::GetEditionName()
{
    std::lock_guard lock(editionState().mutex);
    return CString(editionState().editionName);
}

unsigned Edition::GetVersionNr()
{
    std::lock_guard lock(editionState().mutex);
    return editionState().versionNr;
}

bool Edition::Is(const CString& editionName)
{
    return GetEditionName().CompareNoCase(editionName) == 0 && !editionName.IsEmpty();
}

CString Edition::GetEditionFileName(const CString& folder)
{
    const std::string& f = folder.str();
    const bool separated = !f.empty() && (f.back() == '/' || f.back() == '\\');
    return CString(f + (separated || f.empty() ? "" : "/") + kEditionFileName);
}

bool Edition::ShowSelection(const CString& editionFile, const CString& lastChoiceValue)
{
    // <Editionen> with one <Edition> per choice: "Name" for the user, "Edition" its text.
    std::unique_ptr<CNode> root(CNode::ReadFromFile(editionFile));
    std::vector<EditionChoice> choices;
    if (root && root->GetName() == "Editionen") {
        for (int i = 0; i < root->GetChildCount(); ++i) {
            const CNode* entry = root->GetChild(i);
            if (!entry || entry->GetName() != "Edition")
                continue;
            // Whole values: the edition text holds the field separator itself.
            const CLeaf* textLeaf = entry->GetLeaf("Edition");
            const CLeaf* titleLeaf = entry->GetLeaf("Name");
            const CString text = textLeaf ? textLeaf->GetValue() : CString();
            // Only texts the start-up can read again are offered.
            if (!isEditionText(text.str()))
                continue;
            const CString title = titleLeaf ? titleLeaf->GetValue() : CString();
            choices.push_back({title.IsEmpty() ? text : title, text});
        }
    }
    if (choices.empty()) {
        const CString message = "Die Editionsdatei kann nicht gelesen werden:\n" + editionFile;
        MessageBoxW(nullptr, message, "Edition", MB_OK | MB_ICONERROR);
        return false;
    }

    // The last choice, else the running edition, is offered first.
    CString last;
    if (auto value =
            win::registry().value(win::Hive::CurrentUser, kRegistryKey, lastChoiceValue.str());
        value && value->isText())
        last = CString(value->bytes);
    const CString running =
        GetVersionName() + ":" + GetEditionName() + CString(std::to_string(GetVersionNr()));
    int selected = -1;
    for (const CString& wanted : {last, running}) {
        for (std::size_t i = 0; i < choices.size() && selected < 0; ++i)
            if (!wanted.IsEmpty() && choices[i].text.CompareNoCase(wanted) == 0)
                selected = static_cast<int>(i);
    }

    CDlgEditionSelect dialog(choices, selected);
    if (dialog.DoModal() != IDOK || dialog.selected() < 0)
        return false;
    const CString chosen = choices[static_cast<std::size_t>(dialog.selected())].text;
    if (!ReadFromString(chosen))
        return false;
    (void)CRegUtil::WriteProfileStringCurUser(kRegistryKey, lastChoiceValue, chosen);
    return true;
}

CString Edition::GetWorkspaceName()
{
    const char* workspace = std::getenv("TARVEX_WORKSPACE");
    return CString(workspace ? workspace : "");
}

CString Edition::AddWorkspaceSuffix(const CString& name)
{
    const CString workspace = GetWorkspaceName();
    return workspace.IsEmpty() ? name : name + "_" + workspace;
}

} // namespace basekit
