// Optional messages with their "do not show again" state in the user's registry.
#include "platform/frame3dui/OptionalMessages.h"

#include "platform/basekit/AdvMessageBox.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/win/WinUi.h"

namespace {

CString registryKey()
{
    return CHmWrapper::getHmRegpath() + "OptionalMessages";
}

} // namespace

bool OptionalMessages::IsSwitchedOff(const CString& key)
{
    return !key.IsEmpty() && CRegUtil::GetProfileIntCurUser(registryKey(), key, 0) != 0;
}

void OptionalMessages::SwitchOn(const CString& key)
{
    CRegUtil::WriteProfileIntCurUser(registryKey(), key, 0);
}

int OptionalMessages::ShowMessage(UINT kind, const CString& key, const CString& text)
{
    if (IsSwitchedOff(key))
        return IDOK;
    BOOL ticked = FALSE;
    const int answer = basekit::advMessageBox(text, "TARVEX", kind | MB_OK,
                                              "Diese Meldung nicht mehr anzeigen", &ticked);
    if (ticked && !key.IsEmpty())
        CRegUtil::WriteProfileIntCurUser(registryKey(), key, 1);
    return answer;
}
