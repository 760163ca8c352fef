// The module's extended-data application names: the fetch filter list and their registration.
#include "plantools/app/XDataNames.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Ads.h"

#include <string>

namespace plantools::app {

namespace {
// Looks after two separate lists: a filter list in memory that grows at run time, and a
// registration list applied to the current drawing. addXdataAppName changes only the first and
// registerXdataAppNames works through the second, so adding a name to the filter does not register
// it. Both may be repeated, since each looks for an existing entry first.
constexpr int kNameCode = 5005; // a text result in a host filter list
}

RESBUFCLASS& xdataAppNames()
{
    static RESBUFCLASS names;
    return names;
}

void addXdataAppName(const CString& name)
{
    RESBUFCLASS& names = xdataAppNames();
    const std::string wanted(name.GetString());
    for (const cadkitdb::ResbufItem& item : names.Items()) {
        const auto* text = std::get_if<std::string>(&item.value);
        if (item.code == kNameCode && text && *text == wanted)
            return;
    }
    names.Add(kNameCode, wanted);
}

std::vector<CString> xdataRegistrationNames(const CString& radiatorCatalogAppName)
{
    std::vector<CString> names{"TARVEX"};
    if (!radiatorCatalogAppName.IsEmpty())
        names.push_back(radiatorCatalogAppName);
    for (const char* name : {"TVX_TW_BT", "TVX_TW_ANS", "TVX_TW_MAT", "TVX_TW_TS", "TVX_AW_BT",
                             "TVX_AW_ANS", "TVX_AW_MAT", "TVX_AW_TS", "TVX_GAS_BT", "TVX_GAS_TS",
                             "TARVEX_12056", "TARVEX_DRE", "TARVEX_SPR"})
        names.emplace_back(name);
    return names;
}

void registerXdataAppNames(const CString& radiatorCatalogAppName)
{
    for (const CString& name : xdataRegistrationNames(radiatorCatalogAppName)) {
        // A hit comes back as a result buffer that the caller must release; only a name that was
        // not found reaches acdbRegApp.
        if (host::db::resbuf* entry = host::db::acdbTblSearch("APPID", name, 0)) {
            host::db::acutRelRb(entry);
            continue;
        }
        host::db::acdbRegApp(name);
    }
}

} // namespace plantools::app
