// MFC's exception objects: thrown as pointers, caught as CException*, released with Delete().
#include "platform/mfc/CException.h"

#include "platform/mfc/CWnd.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)

void CException::Delete()
{
    // Objects not made with new must be constructed with auto-delete off, or this would free
    // memory that is not on the heap.
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    // Leaves an empty string, so a caller that ignores FALSE still reads terminated text.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type, UINT) const
{
    char text[512];
    if (!GetErrorMessage(text, sizeof text))
        std::strcpy(text, "Unbekannter Fehler.");
    return AfxMessageBox(text, type);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || size == 0)
        return FALSE;
    // Keeps one char for the terminator: size 4 turns "Fehler" into "Feh", still reported as TRUE.
    // Size 0 must be ruled out first, since size - 1 would wrap around.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(m_message.GetLength()), size - 1);
    std::memcpy(buffer, m_message.GetString(), n);
    buffer[n] = '\0';
    return TRUE;
}

CInvalidArgException::CInvalidArgException(BOOL autoDelete)
    : CSimpleException("Ungültiges Argument.", autoDelete)
{
}

void AfxThrowInvalidArgException()
{
    // One static object serves every throw; FALSE makes Delete() in a handler leave it alive for
    // the next.
    static CInvalidArgException shared(FALSE);
    throw static_cast<CInvalidArgException*>(&shared);
}
