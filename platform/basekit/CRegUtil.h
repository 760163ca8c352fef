// CRegUtil: the suite's registry access: company and module keys, languages, user values.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

// Values of the current user live under "Software\<company>\..."; the languages under
// "Software\<company>\Env" ("Language", "PrintLanguage"). Keys are registry paths with "\".
class CRegUtil {
public:
    // The company and the base key of the running suite: "Software\<company>\<base>".
    static void setRegistryKey(const CString& company, const CString& base);
    static CString getRegCompany();
    static CString getRegistryKey();
    static CString getEnvKey();

    // The user-interface and print language; absent values give "DEU" when `useDefault`,
    // else leave `language` unchanged. True when the value was stored.
    static bool getLanguage(CString& language, bool useDefault);
    static bool getPrintLanguage(CString& language, bool useDefault);

    static CString GetProfileStringCurUser(const CString& key, const CString& valueName,
                                           const CString& defaultValue = CString());
    static int GetProfileIntCurUser(const CString& key, const CString& valueName,
                                    int defaultValue = 0);
    // Creates the key when needed; false when the registry cannot be written.
    static bool WriteProfileStringCurUser(const CString& key, const CString& valueName,
                                          const CString& value);
    static bool WriteProfileIntCurUser(const CString& key, const CString& valueName, int value);
    // A value of the current user's environment, which the start-up reads before it knows the
    // edition's company (the edition itself): under "Software\TARVEX" whatever the company.
    static bool WriteENVtoCU(const CString& valueName, const CString& value);

    // The user's local application-data folder ending in "/", made when it is missing; empty
    // when it cannot be made.
    static CString getLocalAppDataPath();

    static constexpr const char* kDefaultLanguage = "DEU";
};

} // namespace basekit

using basekit::CRegUtil;
