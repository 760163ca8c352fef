#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/mfc/CWnd.h"

#include <cstdlib>

namespace {

// A drag starts once the pointer has left this many pixels around the press point.
constexpr int kDragThreshold = 3;

struct Cursors {
    HCURSOR noTarget = nullptr;
    HCURSOR copy = nullptr;
    HCURSOR move = nullptr;
    HCURSOR ownParent = nullptr;
};

Cursors& cursors()
{
    static Cursors shared;
    return shared;
}

} // namespace

bool& CSgSymbolButton::shiftMoves()
{
    static bool on = false;
    return on;
}

bool& CSgSymbolButton::ctrlCopies()
{
    static bool on = false;
    return on;
}

CSgSymbolButton::CSgSymbolButton()
{
    Cursors& c = cursors();
    if (!c.noTarget) {
        const HINSTANCE resources = plantools::app::resourceInstance();
        c.noTarget = LoadCursor(resources, kCursorNoTarget);
        c.copy = LoadCursor(resources, kCursorCopy);
        c.move = LoadCursor(resources, kCursorMove);
        c.ownParent = LoadCursor(resources, kCursorOwnParent);
    }
}

CSgSymbolButton::~CSgSymbolButton()
{
    m_lines.RemoveAll();
}

void CSgSymbolButton::setLines(const CArray<COLORREF>& colours)
{
    for (int i = colours.GetSize() - 1; i >= 0; --i)
        m_lines.InsertAt(0, colours[i]);
}

void CSgSymbolButton::clearLines()
{
    m_lines.RemoveAll();
}

void CSgSymbolButton::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    m_pressed = 0;
    SetCursor(m_savedCursor);
    m_savedCursor = nullptr;
    ReleaseCapture();
    WaitForModalDialog(0, 100);
}

LRESULT CSgSymbolButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CSymbolButton::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paintLines();
        break;
    case WM_LBUTTONDOWN:
        if (!m_noDrag) {
            m_pressed = 1;
            GetCursorPos(&m_pressPoint);
        }
        break;
    case WM_MOUSEMOVE:
        mouseMove();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (m_dragging && (wParam == VK_SHIFT || wParam == VK_CONTROL))
            showCopyOrMoveCursor();
        break;
    case WM_LBUTTONUP:
        buttonUp();
        break;
    case kDragQuery:
        if (m_dragging || m_noDrop)
            return 0;
        return static_cast<int>(wParam) == m_occupied ? 1 : 0;
    case kDropOccupied:
    case kDropEmpty:
        return mfc::SendMessage(GetParent(), message, wParam, lParam);
    default:
        break;
    }
    return result;
}

void CSgSymbolButton::paintLines()
{
    const int n = m_lines.GetSize();
    if (n == 0)
        return;
    CRect rect = clientRect();
    rect.DeflateRect(1, 1);
    // Four pixels apart, centred on the middle.
    const int first = rect.CenterPoint().x + 2 - 4 * (n / 2) - 2 * (n % 2);
    CDC* dc = GetDC();
    for (int i = 0; i < n; ++i) {
        CPen pen(PS_SOLID, 1, m_lines[i]);
        CPen* previous = dc->SelectObject(&pen);
        dc->MoveTo(first + 4 * i, rect.top);
        dc->LineTo(first + 4 * i, rect.bottom);
        dc->SelectObject(previous);
    }
}

void CSgSymbolButton::mouseMove()
{
    POINT at;
    GetCursorPos(&at);
    if (m_pressed && !m_dragging) {
        if (std::abs(at.x - m_pressPoint.x) <= kDragThreshold &&
            std::abs(at.y - m_pressPoint.y) <= kDragThreshold)
            return;
        m_dragging = 1;
        m_savedCursor = SetCursor(cursors().noTarget);
        SetCapture(handle());
        WaitForModalDialog(1, 60000);
        return;
    }
    if (!m_dragging)
        return;
    CWnd* target = mfc::WindowFromPoint(at);
    if (!target || !mfc::SendMessage(target, kDragQuery, static_cast<WPARAM>(m_occupied)))
        SetCursor(cursors().noTarget);
    else if (target == GetParent())
        SetCursor(cursors().ownParent);
    else
        showCopyOrMoveCursor();
}

void CSgSymbolButton::buttonUp()
{
    m_pressed = 0;
    if (!m_dragging)
        return;
    m_dragging = 0;
    SetCursor(m_savedCursor);
    m_savedCursor = nullptr;
    ReleaseCapture();
    WaitForModalDialog(0, 100);
    POINT at;
    GetCursorPos(&at);
    CWnd* target = mfc::WindowFromPoint(at);
    if (!target || target == this ||
        !mfc::SendMessage(target, kDragQuery, static_cast<WPARAM>(m_occupied)))
        return;
    const WPARAM ids = (static_cast<WPARAM>(target->GetDlgCtrlID()) << 16) |
                       static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF);
    mfc::SendMessage(target, m_occupied ? kDropOccupied : kDropEmpty, ids, copies() ? 1 : 0);
}

bool CSgSymbolButton::copies() const
{
    if (m_alwaysCopy)
        return true;
    if (shiftMoves())
        return (GetKeyState(VK_SHIFT) & 0x8000) == 0;
    if (ctrlCopies())
        return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    return false;
}

void CSgSymbolButton::showCopyOrMoveCursor()
{
    SetCursor(copies() ? cursors().copy : cursors().move);
}
