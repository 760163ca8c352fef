// Edition: which edition of the suite runs: version name, edition name, version number.
#include "platform/basekit/Edition.h"

#include "platform/win/Registry.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace basekit {
namespace {

struct EditionState {
    std::mutex mutex;
    std::string versionName;
    std::string editionName;
    unsigned versionNr = 0;
};

EditionState& state()
{
    static EditionState s;
    return s;
}

} // namespace

bool Edition::ReadFromString(const CString& text)
{
    const std::string& s = text.str();
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string edition = s.substr(colon + 1);
    std::size_t digits = edition.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(edition[digits - 1])))
        --digits;
    if (digits == 0 || digits == edition.size() || edition.size() - digits > 9)
        return false;
    EditionState& st = state();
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
    std::lock_guard lock(state().mutex);
    return CString(state().versionName);
}

CString Edition::GetEditionName()
{
    std::lock_guard lock(state().mutex);
    return CString(state().editionName);
}

unsigned Edition::GetVersionNr()
{
    std::lock_guard lock(state().mutex);
    return state().versionNr;
}

bool Edition::Is(const CString& editionName)
{
    return GetEditionName().CompareNoCase(editionName) == 0 && !editionName.IsEmpty();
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
