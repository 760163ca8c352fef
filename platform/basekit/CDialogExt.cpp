// CDialogExt: layout of control rectangles, tooltips and the window position kept in the registry.
#include "platform/basekit/CDialogExt.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/mfc/Controls.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace basekit {

namespace {

// Works out a dialog's layout on stored rectangles: one for the window and one per control id, the
// latter measured from the window's top left. MoveWindow and a successful RestorePosition go
// through takeWindowRect, which carries a change of size on to the controls listed in m_resizing
// and then calls OnSizeChanged. SetRegistryPath has to come before RestorePosition, and
// DestroyWindow writes the window rectangle back under the same key and value name.
constexpr const char* kPositionSuffix = "_WndPos";
// The dialog font's average character width and the room around the text: the check mark
// box and its gap for check boxes and radios, the border of push buttons.
constexpr int kCharWidth = 6;
constexpr int kCheckBoxRoom = 16;
constexpr int kButtonRoom = 12;
constexpr int kStaticRoom = 2;

// "left,top,right,bottom"; nothing for a damaged value or an empty rectangle.
std::optional<CRect> parseRect(const std::string& text)
{
    std::array<int, 4> v{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < v.size(); ++i) {
        auto [next, ec] = std::from_chars(p, end, v[i]);
        // from_chars skips no blanks and reports overflow as an error, so "10, 20,300,200" is
        // refused; a minus sign is accepted.
        if (ec != std::errc())
            return std::nullopt;
        p = next;
        if (i + 1 < v.size()) {
            if (p == end || *p != ',')
                return std::nullopt;
            ++p;
        }
    }
    // Text left over after the fourth number, as in "1,2,30,40,5", makes the whole value void.
    if (p != end)
        return std::nullopt;
    CRect rect(v[0], v[1], v[2], v[3]);
    if (rect.IsRectEmpty())
        return std::nullopt;
    return rect;
}

// The order of the edges and the bare commas must match what parseRect reads.
std::string formatRect(const CRect& r)
{
    return std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) +
           ',' + std::to_string(r.bottom);
}

// Characters of UTF-8 text as shown: continuation bytes and mnemonic marks take no room.
int shownCharacters(std::string_view text)
{
    // "&Save && exit" counts 11: the single mark before S is skipped and the doubled one counts
    // once.
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0u) == 0x80u)
            continue;
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
        }
        ++count;
    }
    return count;
}

} // namespace

IMPLEMENT_DYNAMIC(CDialogExt, CDialog)

CDialogExt::CDialogExt(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// "Main" is kept as "Main_WndPos", and a name already ending so is left alone. An empty name stays
// empty, which turns saving and restoring off.
void CDialogExt::SetRegistryPath(const CString& key, const CString& valueName)
{
    m_regKey = key;
    m_regValue = valueName;
    const std::string& name = valueName.str();
    const std::string_view suffix(kPositionSuffix);
    if (!name.empty() && (name.size() < suffix.size() ||
                          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
        m_regValue = CString(name + kPositionSuffix);
}

// TRUE only when a kept rectangle was applied. Otherwise x and y place the window, -1 leaving that
// axis alone: from left 100, x = 300 and y = -1 shift it 200 to the right.
BOOL CDialogExt::RestorePosition(BOOL withSize, int x, int y)
{
    std::optional<CRect> kept;
    if (!m_regKey.IsEmpty() && !m_regValue.IsEmpty())
        kept = parseRect(CRegUtil::GetProfileStringCurUser(m_regKey, m_regValue).str());
    if (!kept) {
        if (x != -1 || y != -1) {
            CRect moved = m_windowRect;
            moved.OffsetRect(x == -1 ? 0 : x - moved.left, y == -1 ? 0 : y - moved.top);
            m_windowRect = moved;
        }
        return FALSE;
    }
    // The kept size counts only when it is asked for and the dialog is resizable; else just the
    // corner is taken over.
    CRect placed(kept->TopLeft(), m_windowRect.Size());
    if (withSize && m_resizable)
        placed = *kept;
    takeWindowRect(placed);
    return TRUE;
}

// An empty rectangle is not written, as parseRect would refuse it on the way back.
bool CDialogExt::savePosition() const
{
    if (m_regKey.IsEmpty() || m_regValue.IsEmpty() || m_windowRect.IsRectEmpty())
        return false;
    return CRegUtil::WriteProfileStringCurUser(m_regKey, m_regValue,
                                               CString(formatRect(m_windowRect)));
}

BOOL CDialogExt::DestroyWindow()
{
    // Kept while the window still exists: a dialog destroyed twice, or never shown, must
    // not overwrite the position the user left.
    if (m_hWnd)
        savePosition();
    return CDialog::DestroyWindow();
}

void CDialogExt::MoveWindow(const CRect& rect)
{
    CRect placed = rect;
    // Reversed edges are swapped first, so the size differences are taken from a width and height
    // that are not negative.
    placed.NormalizeRect();
    takeWindowRect(placed);
}

// Controls are shifted by the difference to the previous size, so their rectangles must already
// fit that size. Going from 400x300 to 500x320 hands dx = 100 and dy = 20 to each alignment.
void CDialogExt::takeWindowRect(const CRect& rect)
{
    const CRect before = m_windowRect;
    m_windowRect = rect;
    const int dx = rect.Width() - before.Width();
    const int dy = rect.Height() - before.Height();
    // The first placing of the window is its template size, not a resize.
    if (!m_resizable || before.IsRectEmpty() || (dx == 0 && dy == 0))
        return;
    // Ids registered for alignment but without a control in the dialog are passed over.
    for (const auto& [id, mode] : m_resizing.Alignings())
        if (CRect* control = controlRect(id))
            *control = CWindowResizing::Aligned(*control, mode, dx, dy);
    OnSizeChanged(rect.Width(), rect.Height());
}

void CDialogExt::GetClientRect(CRect& rect) const
{
    // The client area is as large as the window: no frame or caption is taken off.
    rect = CRect(0, 0, m_windowRect.Width(), m_windowRect.Height());
}

// Null when the dialog has no such control. The first request for an existing one creates an empty
// rectangle for it, which callers then fill or move.
CRect* CDialogExt::controlRect(int id)
{
    if (!GetDlgItem(id))
        return nullptr;
    return &m_controlRects[id];
}

BOOL CDialogExt::GetDlgItemRect(int id, CRect& rect) const
{
    if (!GetDlgItem(id))
        return FALSE;
    auto it = m_controlRects.find(id);
    // A control whose rectangle was never set gives an empty one, still with TRUE.
    rect = it == m_controlRects.end() ? CRect() : it->second;
    return TRUE;
}

BOOL CDialogExt::MoveControl(int id, const CRect& rect)
{
    CRect* r = controlRect(id);
    if (!r)
        return FALSE;
    *r = rect;
    r->NormalizeRect();
    return TRUE;
}

BOOL CDialogExt::AdjustControlPos(int id, int x, int y)
{
    CRect* r = controlRect(id);
    if (!r)
        return FALSE;
    // x and y are the new top left corner, not an offset; the size stays.
    r->OffsetRect(x - r->left, y - r->top);
    return TRUE;
}

// An estimate from the character count, not a measured width: "Save" takes 4 * 6 + 16 = 40 as a
// check box, 36 as a push button and 26 as a static text.
int CDialogExt::textWidth(const CWnd& control)
{
    const auto& s = control.state();
    int room = kStaticRoom;
    switch (s.kind) {
    case mfc::ControlKind::CheckBox:
    case mfc::ControlKind::Radio:
        room = kCheckBoxRoom;
        break;
    case mfc::ControlKind::Button:
        room = kButtonRoom;
        break;
    default:
        break;
    }
    return shownCharacters(s.text.str()) * kCharWidth + room;
}

BOOL CDialogExt::AdjustControlWidths(std::initializer_list<int> ids)
{
    // Only a missing control turns the result to FALSE; kinds without a text to fit are skipped
    // without affecting it.
    BOOL all = TRUE;
    for (int id : ids) {
        const CWnd* control = GetDlgItem(id);
        if (!control) {
            all = FALSE;
            continue;
        }
        const auto kind = control->state().kind;
        // Edits, lists and pictures have no text of their own to fit.
        if (kind != mfc::ControlKind::CheckBox && kind != mfc::ControlKind::Radio &&
            kind != mfc::ControlKind::Button && kind != mfc::ControlKind::Static)
            continue;
        CRect* r = controlRect(id);
        // The left edge stays put and the right one moves.
        r->right = r->left + textWidth(*control);
    }
    return all;
}

// The first control found anchors the row and keeps its corner; each later one is placed from its
// predecessor. With width 80, spacing 10 and the first at left 20, the second starts at 110. A
// missing id leaves no gap, but the result is FALSE.
BOOL CDialogExt::ArrangeButtonRow(int width, int height, int spacing, BOOL horizontal, BOOL resize,
                                  std::initializer_list<int> ids)
{
    BOOL all = TRUE;
    const CRect* previous = nullptr;
    for (int id : ids) {
        CRect* r = controlRect(id);
        if (!r) {
            all = FALSE;
            continue;
        }
        CSize size = r->Size();
        if (resize) {
            // A width or height of zero or less keeps that dimension of the control.
            if (width > 0)
                size.cx = width;
            if (height > 0)
                size.cy = height;
        }
        CPoint topLeft = r->TopLeft();
        if (previous)
            topLeft = horizontal ? CPoint(previous->right + spacing, previous->top)
                                 : CPoint(previous->left, previous->bottom + spacing);
        *r = CRect(topLeft, size);
        // This pointer is used after the next controlRect call, which may add an entry, so entries
        // of m_controlRects must not move when the map grows.
        previous = r;
    }
    return all;
}

BOOL CDialogExt::AdjustDialogSize(int id, int margin)
{
    CRect control;
    if (!GetDlgItemRect(id, control))
        return FALSE;
    // Set directly rather than through takeWindowRect, so no control is realigned and
    // OnSizeChanged is not called. With top 50, control bottom 200 and margin 10 the window ends
    // at 260.
    m_windowRect.bottom = m_windowRect.top + control.bottom + margin;
    return TRUE;
}

// A missing id gives FALSE, yet the remaining controls are still switched.
BOOL CDialogExt::ShowWindows(int show, std::initializer_list<int> ids)
{
    BOOL all = TRUE;
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
        else
            all = FALSE;
    }
    return all;
}

BOOL CDialogExt::AddTooltip(int id, const CString& text)
{
    if (!GetDlgItem(id))
        return FALSE;
    // An empty text removes the tooltip instead of storing a blank one.
    if (text.IsEmpty())
        m_tooltips.erase(id);
    else
        m_tooltips[id] = text;
    return TRUE;
}

BOOL CDialogExt::AddTooltip(const CWnd* control, const CString& text)
{
    // Only the control's id counts, so it must belong to a control of this dialog.
    return control ? AddTooltip(control->GetDlgCtrlID(), text) : FALSE;
}

CString CDialogExt::GetTooltip(int id) const
{
    auto it = m_tooltips.find(id);
    return it == m_tooltips.end() ? CString() : it->second;
}

void CDialogExt::OnModified()
{
    // The controls' contents are fetched into the members before the dialog is marked as modified.
    UpdateData(TRUE);
    m_modified = true;
}

} // namespace basekit
