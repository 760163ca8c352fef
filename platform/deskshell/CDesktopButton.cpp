// CDesktopButton: the push button of desktop pages.
#include "platform/deskshell/CDesktopButton.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace deskshell {
namespace {

// 4 MiB (4 << 20 = 4,194,304 bytes), checked before the read buffer is allocated, so an oversized
// file costs no memory.
constexpr std::uintmax_t kMaxButtonFileBytes = 4u << 20;

// The picture's size from a PNG file's header; false for anything that is no PNG picture.
bool pngSize(const std::string& bytes, int& width, int& height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The first 24 bytes hold the signature (8), chunk length (4), chunk type (4), width (4) and
    // height (4). The size test has to come first: it keeps the compare at 12 and the reads up to
    // byte 23 in range.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    const auto at = [&bytes](std::size_t i) {
        // PNG stores numbers high byte first: 00 00 01 2C gives 300. Without the cast to unsigned
        // char, a byte from 80 up could be sign-extended and spoil the higher bits.
        return (static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])) << 24) |
               (static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 16) |
               (static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 2])) << 8) |
               static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 3]));
    };
    const unsigned long w = at(16);
    const unsigned long h = at(20);
    // A button face is small: a header claiming more is damaged.
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

IMPLEMENT_DYNAMIC(CDesktopButton, CButton)

CDesktopButton::CDesktopButton() = default;
CDesktopButton::~CDesktopButton() = default;

void CDesktopButton::WaitForModalDialog(int wait, int)
{
    m_waiting = wait != 0;
}

BOOL CDesktopButton::SetBitmap(UINT id)
{
    const std::string file = mfc::moduleResourceFile(AfxGetResourceHandle(), "Bitmaps", id, ".png");
    const BOOL loaded = !file.empty() && SetBitmapFile(CString(file));
    // Must follow SetBitmapFile, which resets the id to 0 for pictures loaded by path.
    m_bitmapId = loaded ? id : 0;
    return loaded;
}

BOOL CDesktopButton::SetBitmapFile(const CString& path)
{
    // The old picture goes first, so each failure return below leaves HasBitmap false and
    // PaintFace draws the caption.
    m_bitmap.clear();
    m_bitmapId = 0;
    m_bitmapWidth = m_bitmapHeight = 0;
    const std::string native = win::toNativePath(path.str());
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return FALSE;
    // A button face of at most 4096 pixels square packs into far less; a larger file is none.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(native, ec);
    if (ec || size > kMaxButtonFileBytes)
        return FALSE;
    // An empty file passes the read of 0 bytes and is then refused by pngSize.
    std::string data(static_cast<std::size_t>(size), '\0');
    if (!in.read(data.data(), static_cast<std::streamsize>(size)))
        return FALSE;
    int width = 0;
    int height = 0;
    if (!pngSize(data, width, height))
        return FALSE;
    // Stored only once the header has passed, so a picture held here has sides of 1 to 4096.
    m_bitmap = std::move(data);
    m_bitmapWidth = width;
    m_bitmapHeight = height;
    return TRUE;
}

void CDesktopButton::PaintFace(CDC& dc, const CRect& rect) const
{
    const bool pressed = m_switch && GetCheck() == BST_CHECKED;
    CPen frame(PS_SOLID, 1, pressed ? RGB(0, 84, 153) : RGB(160, 160, 160));
    CBrush face(pressed ? RGB(204, 228, 247)
                        : (IsWindowEnabled() ? RGB(240, 240, 240) : RGB(250, 250, 250)));
    CPen* oldPen = dc.SelectObject(&frame);
    CBrush* oldBrush = dc.SelectObject(&face);
    dc.Rectangle(&rect);
    // The old pen and brush go back before the local ones are destroyed, so the DC isn't left
    // holding dead objects.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    if (HasBitmap()) {
        // Each side is limited to the rectangle by itself: a picture 16 wide in a 40 wide face
        // starts 12 in, one 50 wide gets all 40.
        const int w = std::min(m_bitmapWidth, rect.Width());
        const int h = std::min(m_bitmapHeight, rect.Height());
        const int left = rect.left + (rect.Width() - w) / 2;
        const int top = rect.top + (rect.Height() - h) / 2;
        dc.drawPng(CRect(left, top, left + w, top + h), m_bitmap);
        return;
    }
    CString caption = GetWindowText();
    caption.Replace("&", "");
    const CSize extent = dc.GetTextExtent(caption);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(IsWindowEnabled() ? RGB(0, 0, 0) : RGB(160, 160, 160));
    // A caption too wide starts 2 pixels in instead of left of the face: width 60 and text 70 give
    // -5, raised to 2.
    dc.TextOut(rect.left + std::max(2, (rect.Width() - extent.cx) / 2),
               rect.top + std::max(0, (rect.Height() - extent.cy) / 2), caption);
}

} // namespace deskshell
