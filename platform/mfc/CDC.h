// CDC: a device context that records what is painted, with its pens, brushes and fonts, and
// writes it as SVG.
#pragma once

#include "platform/Result.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

#include <string>
#include <vector>

enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_STYLE_MASK = 0x0F,
    // A pen as ExtCreatePen makes it: its style holds at any width.
    PS_GEOMETRIC = 0x00010000
};
enum : int {
    WHITE_BRUSH = 0,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)

public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);

    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = RGB(0, 0, 0);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)

public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);

    bool m_hollow = true;
    COLORREF m_color = RGB(255, 255, 255);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)

public:
    // The height in pixels (a negative height, as LOGFONT gives it, counts the same) and the
    // face name; weight 700 and above is bold.
    BOOL CreateFont(int height, LPCTSTR faceName, int weight = 400);
    BOOL CreatePointFont(int tenthsOfPoint, LPCTSTR faceName);

    int m_height = 12;
    int m_weight = 400;
    CString m_faceName = "Arial";
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    // A page of this size in pixels; 0 sizes it to what was drawn.
    explicit CDC(int width = 0, int height = 0);

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // The stock pens and brushes; returns the object it replaced.
    CGdiObject* SelectStockObject(int index);
    COLORREF SetTextColor(COLORREF color);
    int SetBkMode(int mode);

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_position; }
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect)
    {
        return Rectangle(rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Polygon(const POINT* points, int count);
    BOOL Polyline(const POINT* points, int count);
    // The part of the ellipse in the rectangle from the ray towards (x3, y3) counterclockwise
    // to the ray towards (x4, y4), as GDI draws it by default.
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    BOOL TextOut(int x, int y, const CString& text);
    // The room a line of text takes in the selected font: about half the height per character.
    CSize GetTextExtent(const CString& text) const;
    // A picture file drawn into the rectangle; an SVG file (a slide) is drawn into the picture
    // itself, any other as a reference to the file.
    void drawImage(const CRect& rect, const CString& file);
    // A PNG picture, given as the file's bytes, drawn into the rectangle and kept in the
    // picture itself.
    void drawPng(const CRect& rect, const std::string& pngBytes);

    std::string toSvg() const;
    tvx::Status writeSvg(const std::string& path) const;
    // How many shapes were painted.
    int shapeCount() const { return static_cast<int>(m_shapes.size()); }

private:
    // One painted element as SVG, and the area it covers (for a page sized to its drawing).
    struct Shape {
        std::string element;
        CRect bounds;
    };
    // Adds a stroked shape; its area grows by half the pen's width.
    void add(std::string element, const CRect& bounds);

    int m_width;
    int m_height;
    CPen m_defaultPen;
    CBrush m_defaultBrush;
    CFont m_defaultFont;
    CPen* m_pen = &m_defaultPen;
    CBrush* m_brush = &m_defaultBrush;
    CFont* m_font = &m_defaultFont;
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    CPoint m_position;
    std::vector<Shape> m_shapes;
};
