#include "platform/basekit/ReportException.h"

#include "platform/basekit/CLogger.h"
#include "platform/mfc/CException.h"

namespace basekit {

CString ReportException(CException* exception, const char* source, int line)
{
    char message[512] = "";
    if (exception)
        exception->GetErrorMessage(message, sizeof message);
    CString text;
    if (line > 0)
        text.Format("%s(%d): %s", source ? source : "", line, message);
    else
        text.Format("%s: %s", source ? source : "", message);
    CLogger::Write("Exception", "%s", text.GetString());
    if (exception)
        exception->Delete();
    return text;
}

} // namespace basekit
