// MFC's exception objects: thrown as pointers, caught as CException*, released with Delete().
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)

public:
    // Frees a heap exception; the shared ones the Afx throw functions use stay.
    void Delete();
    // Copies the message into `buffer` (at most `size` bytes with the terminator).
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext = nullptr) const;
    // Shows the message in a message box; returns the box's answer.
    virtual int ReportError(UINT type = 0, UINT messageId = 0) const;

protected:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    BOOL m_bAutoDelete;
};

// An exception that carries only its message.
class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)

public:
    explicit CSimpleException(LPCTSTR message, BOOL autoDelete = TRUE)
        : CException(autoDelete), m_message(message)
    {
    }
    BOOL GetErrorMessage(LPTSTR buffer, UINT size, UINT* helpContext = nullptr) const override;

private:
    CString m_message;
};

class CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)

public:
    explicit CInvalidArgException(BOOL autoDelete = TRUE);
};

// Throws the shared CInvalidArgException (Delete() leaves it alone).
[[noreturn]] void AfxThrowInvalidArgException();
