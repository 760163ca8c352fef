// The installation type written into connector boxes the user selects.
#include "plantools/connect/commands/ConnectorBoxType.h"

#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CString.h"

#include <algorithm>

namespace plantools::connect {
namespace {

// Frees the selection set on every way out.
struct SelectionSet {
    host::db::ads_name ss{0, 0};
    ~SelectionSet() { host::editor::acedSSFree(ss); }
};

} // namespace

void tTypeCode::assign(std::wstring_view text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), 8);
    std::fill(std::begin(m_code), std::end(m_code), L'\0');
    std::copy_n(text.begin(), n, m_code);
    m_code[8] = L'\0';
}

std::wstring connectorBoxCode(std::wstring_view type)
{
    tTypeCode code;
    code.assign(type);
    code.m_code[6] = L'X';
    code.m_code[7] = L'X';
    code.m_code[8] = L'\0';
    // The terminator of a shorter type stays in front of the two X.
    return std::wstring(code.view());
}

int setConnectorBoxType(std::wstring_view type)
{
    using namespace host::db;
    resbuf* filter = acutBuildList(2, "DOSE", RTNONE);
    SelectionSet selection;
    const int picked = host::editor::acedSSGet(nullptr, nullptr, nullptr, filter, selection.ss);
    acutRelRb(filter);
    if (picked != RTNORM)
        return RTNORM;
    int length = 0;
    if (host::editor::acedSSLength(selection.ss, &length) != RTNORM)
        return RTERROR;

    const CString code(connectorBoxCode(type));
    for (int i = 0; i < length; ++i) {
        ads_name entity{0, 0};
        ObjectId id;
        if (host::editor::acedSSName(selection.ss, i, entity) != RTNORM ||
            acdbGetObjectId(id, entity) != 0)
            continue;
        ADS_INSERTCLASS box(id);
        box.SetAttname("TYP");
        box.SetAttstring(code);
        box.ModifyAttribute();
        // The component record of a box: display name, source, type code, no linked object.
        RESBUFCLASS record;
        record.Add(1001, "TARVEX");
        record.Add(1002, "{");
        record.Add(1000, "");
        record.Add(1000, "Tarvex");
        record.Add(1000, code.str());
        record.Add(1002, "}");
        record.Add(1005, "");
        record.Add(1070, 0);
        box.ModifyHeader(record);
    }
    return RTNORM;
}

} // namespace plantools::connect
