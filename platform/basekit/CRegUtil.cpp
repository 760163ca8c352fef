// CRegUtil: the suite's registry access: company and module keys, languages, user values.
#include "platform/basekit/CRegUtil.h"

#include "platform/basekit/Edition.h"
#include "platform/win/Registry.h"
#include "platform/win/WinPaths.h"

#include <mutex>

namespace basekit {
namespace {

struct RegKeys {
    std::mutex mutex;
    std::string company;
    std::string base;
};

RegKeys& keys()
{
    static RegKeys k;
    return k;
}

bool readLanguage(const char* valueName, CString& language, bool useDefault)
{
    auto value =
        win::registry().value(win::Hive::CurrentUser, CRegUtil::getEnvKey().str(), valueName);
    if (value && value->isText() && !value->bytes.empty()) {
        language = value->bytes;
        return true;
    }
    if (useDefault)
        language = CRegUtil::kDefaultLanguage;
    return false;
}

} // namespace

void CRegUtil::setRegistryKey(const CString& company, const CString& base)
{
    std::lock_guard lock(keys().mutex);
    keys().company = company.str();
    keys().base = base.str();
}

CString CRegUtil::getRegCompany()
{
    std::lock_guard lock(keys().mutex);
    return CString(keys().company);
}

CString CRegUtil::getRegistryKey()
{
    std::lock_guard lock(keys().mutex);
    return CString("Software\\" + keys().company + "\\" + keys().base);
}

CString CRegUtil::getEnvKey()
{
    return CString("Software\\" + getRegCompany().str() + "\\Env");
}

bool CRegUtil::getLanguage(CString& language, bool useDefault)
{
    return readLanguage("Language", language, useDefault);
}

bool CRegUtil::getPrintLanguage(CString& language, bool useDefault)
{
    return readLanguage("PrintLanguage", language, useDefault);
}

CString CRegUtil::GetProfileStringCurUser(const CString& key, const CString& valueName,
                                          const CString& defaultValue)
{
    auto value = win::registry().value(win::Hive::CurrentUser, key.str(), valueName.str());
    return value && value->isText() ? CString(value->bytes) : defaultValue;
}

int CRegUtil::GetProfileIntCurUser(const CString& key, const CString& valueName, int defaultValue)
{
    auto value = win::registry().value(win::Hive::CurrentUser, key.str(), valueName.str());
    const auto number = value ? value->number() : std::nullopt;
    return number ? static_cast<int>(static_cast<std::uint32_t>(*number)) : defaultValue;
}

bool CRegUtil::WriteProfileStringCurUser(const CString& key, const CString& valueName,
                                         const CString& value)
{
    win::Registry& reg = win::registry();
    return reg.createKey(win::Hive::CurrentUser, key.str()).ok() &&
           reg.setValue(win::Hive::CurrentUser, key.str(), valueName.str(),
                        win::RegValue::text(value.str()))
               .ok();
}

bool CRegUtil::WriteENVtoCU(const CString& valueName, const CString& value)
{
    return WriteProfileStringCurUser(Edition::kRegistryKey, valueName, value);
}

bool CRegUtil::WriteProfileIntCurUser(const CString& key, const CString& valueName, int value)
{
    win::Registry& reg = win::registry();
    return reg.createKey(win::Hive::CurrentUser, key.str()).ok() &&
           reg.setValue(win::Hive::CurrentUser, key.str(), valueName.str(),
                        win::RegValue::dword(static_cast<std::uint32_t>(value)))
               .ok();
}

CString CRegUtil::getLocalAppDataPath()
{
    const std::string folder = win::existingLocalAppDataFolder();
    if (folder.empty())
        return CString();
    return CString(folder.back() == '/' ? folder : folder + "/");
}

} // namespace basekit
