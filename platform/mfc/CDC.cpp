// CDC: a device context that records what is painted and writes it as SVG.
#include "platform/mfc/CDC.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/win/WinPaths.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

namespace mfc {
namespace {

// A rectangle's sizes in 64 bits: a picture reaching from -2^30 to 2^30 is wider than an int.
long long widthOf(const CRect& r)
{
    return static_cast<long long>(r.right) - r.left;
}

long long heightOf(const CRect& r)
{
    return static_cast<long long>(r.bottom) - r.top;
}

std::string colour(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string escape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

std::string stroke(const CPen& pen)
{
    const int style = pen.m_style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return " stroke=\"none\"";
    const int w = std::max(pen.m_width, 1);
    std::string out =
        " stroke=\"" + colour(pen.m_color) + "\" stroke-width=\"" + std::to_string(w) + "\"";
    // Windows draws styled cosmetic pens only at width 1; wider ones are solid.
    if (w == 1 || (pen.m_style & PS_GEOMETRIC) != 0) {
        switch (style) {
        case PS_DASH:
            out += " stroke-dasharray=\"18 6\"";
            break;
        case PS_DOT:
            out += " stroke-dasharray=\"3 3\"";
            break;
        case PS_DASHDOT:
            out += " stroke-dasharray=\"9 6 3 6\"";
            break;
        case PS_DASHDOTDOT:
            out += " stroke-dasharray=\"9 3 3 3 3 3\"";
            break;
        default:
            break;
        }
    }
    return out;
}

std::string fill(const CBrush& brush)
{
    return brush.m_hollow ? " fill=\"none\"" : " fill=\"" + colour(brush.m_color) + "\"";
}

std::string pointList(const POINT* points, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
    return out;
}

CRect boundsOf(const POINT* points, int count)
{
    CRect r(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

CPen& stockPen(int index)
{
    static CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    static CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    static CPen none(PS_NULL, 0, RGB(0, 0, 0));
    return index == WHITE_PEN ? white : index == BLACK_PEN ? black : none;
}

CBrush& stockBrush(int index)
{
    static CBrush white(RGB(255, 255, 255));
    static CBrush black(RGB(0, 0, 0));
    static CBrush hollow;
    return index == WHITE_BRUSH ? white : index == BLACK_BRUSH ? black : hollow;
}

} // namespace
} // namespace mfc

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = style;
    m_width = width;
    m_color = color;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_hollow = false;
    m_color = color;
    return TRUE;
}

BOOL CFont::CreateFont(int height, LPCTSTR faceName, int weight)
{
    m_height = std::abs(height);
    m_weight = weight;
    m_faceName = faceName && *faceName ? faceName : "Arial";
    return TRUE;
}

// At the screen's 96 pixels per inch a point is 96/72 pixels.
BOOL CFont::CreatePointFont(int tenthsOfPoint, LPCTSTR faceName)
{
    return CreateFont(static_cast<int>(std::lround(tenthsOfPoint / 10.0 * 96.0 / 72.0)), faceName);
}

CDC::CDC(int width, int height) : m_width(width), m_height(height)
{
    m_defaultBrush.CreateSolidBrush(RGB(255, 255, 255));
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* previous = m_pen;
    if (pen)
        m_pen = pen;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = m_brush;
    if (brush)
        m_brush = brush;
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = m_font;
    if (font)
        m_font = font;
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return SelectObject(&mfc::stockPen(index));
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        return SelectObject(&mfc::stockBrush(index));
    default:
        return nullptr;
    }
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

void CDC::add(std::string element, const CRect& bounds)
{
    CRect b = bounds;
    b.NormalizeRect();
    const int half = (std::max(m_pen->m_width, 1) + 1) / 2;
    b.InflateRect(half, half);
    m_shapes.push_back({std::move(element), b});
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    add("<line x1=\"" + std::to_string(m_position.x) + "\" y1=\"" + std::to_string(m_position.y) +
            "\" x2=\"" + std::to_string(x) + "\" y2=\"" + std::to_string(y) + "\"" +
            mfc::stroke(*m_pen) + "/>",
        CRect(m_position.x, m_position.y, x, y));
    m_position = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    r.NormalizeRect();
    add("<rect x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) + "\" width=\"" +
            std::to_string(mfc::widthOf(r)) + "\" height=\"" + std::to_string(mfc::heightOf(r)) +
            "\"" + mfc::fill(*m_brush) + mfc::stroke(*m_pen) + "/>",
        r);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    r.NormalizeRect();
    // Centre and radii in doubles: the corners of a shape far off the page may each be near the
    // end of the int range, and their sum is not.
    const double x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.bottom;
    add("<ellipse cx=\"" + mfc::number((x0 + x1) / 2.0) + "\" cy=\"" +
            mfc::number((y0 + y1) / 2.0) + "\" rx=\"" + mfc::number((x1 - x0) / 2.0) + "\" ry=\"" +
            mfc::number((y1 - y0) / 2.0) + "\"" + mfc::fill(*m_brush) + mfc::stroke(*m_pen) + "/>",
        r);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    add("<polygon points=\"" + mfc::pointList(points, count) + "\"" + mfc::fill(*m_brush) +
            mfc::stroke(*m_pen) + "/>",
        mfc::boundsOf(points, count));
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    add("<polyline points=\"" + mfc::pointList(points, count) + "\" fill=\"none\"" +
            mfc::stroke(*m_pen) + "/>",
        mfc::boundsOf(points, count));
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    CRect r(x1, y1, x2, y2);
    r.NormalizeRect();
    // In doubles, as for an ellipse: corners near the ends of the int range overflow a sum.
    const double left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return FALSE;
    // Where each ray from the centre meets the ellipse. Screen y grows downwards, so the
    // counterclockwise sweep on screen has SVG's sweep flag 0.
    const auto onEllipse = [&](double px, double py) {
        const double a = std::atan2((py - cy) / ry, (px - cx) / rx);
        return std::pair{cx + rx * std::cos(a), cy + ry * std::sin(a)};
    };
    const auto [sx, sy] = onEllipse(x3, y3);
    const auto [ex, ey] = onEllipse(x4, y4);
    const double start = std::atan2(-(sy - cy) / ry, (sx - cx) / rx);
    double end = std::atan2(-(ey - cy) / ry, (ex - cx) / rx);
    if (end <= start)
        end += 2 * M_PI;
    const bool large = end - start > M_PI;
    add("<path d=\"M " + mfc::number(sx) + " " + mfc::number(sy) + " A " + mfc::number(rx) + " " +
            mfc::number(ry) + " 0 " + (large ? "1" : "0") + " 0 " + mfc::number(ex) + " " +
            mfc::number(ey) + "\" fill=\"none\"" + mfc::stroke(*m_pen) + "/>",
        r);
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                      color);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    CRect r(x, y, x + width, y + height);
    r.NormalizeRect();
    m_shapes.push_back({"<rect x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) +
                            "\" width=\"" + std::to_string(mfc::widthOf(r)) + "\" height=\"" +
                            std::to_string(mfc::heightOf(r)) + "\" fill=\"" + mfc::colour(color) +
                            "\" stroke=\"none\"/>",
                        r});
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    // GDI places text by its top left corner; SVG by its baseline, which lies about four fifths
    // of the height below the top (said as a number: not every renderer reads a baseline
    // keyword).
    const int baseline = y + m_font->m_height * 4 / 5;
    std::string element = "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(baseline) +
                          "\" font-family=\"" + mfc::escape(m_font->m_faceName.str()) +
                          "\" font-size=\"" + std::to_string(m_font->m_height) + "\"" +
                          (m_font->m_weight >= 700 ? " font-weight=\"bold\"" : "") + " fill=\"" +
                          mfc::colour(m_textColor) + "\">" + mfc::escape(text.str()) + "</text>";
    const CSize extent = GetTextExtent(text);
    m_shapes.push_back({std::move(element), CRect(x, y, x + extent.cx, y + extent.cy)});
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    // A rough extent: about half the height per character.
    const int height = m_font->m_height;
    return CSize(static_cast<int>(text.toWide().size()) * height / 2, height);
}

namespace {

// What a picture file gives the picture it is drawn into.
struct SlideElement {
    // A file that is no slide (another kind of picture, or none): drawn as a reference to it.
    bool slide = false;
    // The slide's root element placed into the rectangle; empty for a slide that cannot be
    // shown, with the reason in `problem`.
    std::string element;
    std::string problem;
    // How many scripts (elements, handlers, script addresses) were left out of it.
    int scripts = 0;
};

// Slides are small line drawings: a file beyond this is no slide to show.
constexpr std::uintmax_t kMostSlideBytes = 16u << 20;

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    text.remove_prefix(at);
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Leaves out of the element and everything in it what would run in a viewer: script elements,
// event handlers ("onload", "onclick" ...) and addresses that are scripts ("javascript:"). Walked
// with a list of its own, not by recursion: a slide may nest its groups as deep as it likes.
int withoutScripts(pugi::xml_node root)
{
    int removed = 0;
    std::vector<pugi::xml_node> open{root};
    while (!open.empty()) {
        pugi::xml_node node = open.back();
        open.pop_back();
        for (pugi::xml_node child = node.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            std::string_view name = child.name();
            if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            if (child.type() == pugi::node_element &&
                (name == "script" || name == "foreignObject")) {
                node.remove_child(child);
                ++removed;
            } else {
                open.push_back(child);
            }
            child = next;
        }
        for (pugi::xml_attribute a = node.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            if (startsWithNoCase(a.name(), "on") || startsWithNoCase(a.value(), "javascript:")) {
                node.remove_attribute(a);
                ++removed;
            }
            a = next;
        }
    }
    return removed;
}

// A picture file that is itself SVG (a symbol slide) as an element placed into rect: its root
// element, read as XML, with the place and size of rect instead of its own size.
SlideElement embeddedSvg(const std::string& path, const CRect& r)
{
    SlideElement out;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in)
        return out;
    // What is read first tells a slide from other pictures (a bitmap, a PNG).
    std::string head(256, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!startsWithNoCase(head, "<?xml") && !startsWithNoCase(head, "<svg") &&
        !startsWithNoCase(head, "<!--") && !startsWithNoCase(head, "<!doctype"))
        return out;
    out.slide = true;
    if (size > kMostSlideBytes) {
        out.problem = "it is larger than " + std::to_string(kMostSlideBytes >> 20) + " MB";
        return out;
    }
    in.clear();
    in.seekg(0);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    pugi::xml_document document;
    // No entities beyond XML's own are expanded, and a document type is not followed.
    const pugi::xml_parse_result parsed =
        document.load_buffer(svg.data(), svg.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!parsed) {
        std::size_t line = 1;
        for (std::ptrdiff_t i = 0; i < parsed.offset && static_cast<std::size_t>(i) < svg.size();
             ++i)
            line += svg[static_cast<std::size_t>(i)] == '\n';
        out.problem = "line " + std::to_string(line) + ": " + parsed.description();
        return out;
    }
    pugi::xml_node root = document.document_element();
    std::string_view rootName = root.name();
    if (const std::size_t colon = rootName.rfind(':'); colon != std::string_view::npos)
        rootName.remove_prefix(colon + 1);
    if (rootName != "svg") {
        out.problem = "its content is no SVG picture";
        return out;
    }
    out.scripts = withoutScripts(root);
    for (const char* attribute : {"width", "height", "x", "y"})
        root.remove_attribute(attribute);
    root.append_attribute("x") = r.left;
    root.append_attribute("y") = r.top;
    root.append_attribute("width") = mfc::widthOf(r);
    root.append_attribute("height") = mfc::heightOf(r);
    std::ostringstream element;
    root.print(element, "", pugi::format_raw);
    out.element = element.str();
    return out;
}

// Says once per file and run what was left out of a slide, or why it is not shown.
void reportSlide(const std::string& path, const SlideElement& slide)
{
    static std::set<std::string> said;
    if (slide.element.empty()) {
        if (said.insert("malformed:" + path).second)
            host::app::uiDriver().print("The slide " + path + " cannot be shown (" + slide.problem +
                                        "); the picture shows none.");
    } else if (slide.scripts > 0 && said.insert("script:" + path).second) {
        host::app::uiDriver().print("The slide " + path + " holds a script; it is left out.");
    }
}

} // namespace

void CDC::drawImage(const CRect& rect, const CString& file)
{
    CRect r = rect;
    r.NormalizeRect();
    // A slide is drawn into the picture itself, so that the picture shows it wherever it goes.
    const std::string path = win::toNativePath(file.str());
    SlideElement slide = embeddedSvg(path, r);
    if (slide.slide) {
        reportSlide(path, slide);
        if (!slide.element.empty())
            m_shapes.push_back({std::move(slide.element), r});
        return;
    }
    m_shapes.push_back({"<image x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) +
                            "\" width=\"" + std::to_string(mfc::widthOf(r)) + "\" height=\"" +
                            std::to_string(mfc::heightOf(r)) + "\" href=\"" + mfc::escape(path) +
                            "\"/>",
                        r});
}

void CDC::drawPng(const CRect& rect, const std::string& pngBytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((pngBytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < pngBytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, pngBytes.size() - i);
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 3; ++k)
            bits = (bits << 8) | (k < n ? static_cast<unsigned char>(pngBytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            encoded += k <= n ? digits[(bits >> (18 - 6 * k)) & 63] : '=';
    }
    CRect r = rect;
    r.NormalizeRect();
    m_shapes.push_back({"<image x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) +
                            "\" width=\"" + std::to_string(mfc::widthOf(r)) + "\" height=\"" +
                            std::to_string(mfc::heightOf(r)) + "\" href=\"data:image/png;base64," +
                            encoded + "\"/>",
                        r});
}

std::string CDC::toSvg() const
{
    CRect view(0, 0, m_width, m_height);
    if (m_width <= 0 || m_height <= 0) {
        view = CRect(0, 0, 1, 1);
        if (!m_shapes.empty()) {
            view = m_shapes.front().bounds;
            for (const auto& s : m_shapes) {
                view.left = std::min(view.left, s.bounds.left);
                view.top = std::min(view.top, s.bounds.top);
                view.right = std::max(view.right, s.bounds.right);
                view.bottom = std::max(view.bottom, s.bounds.bottom);
            }
        }
        view.right = std::max(view.right, view.left + 1);
        view.bottom = std::max(view.bottom, view.top + 1);
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << mfc::widthOf(view)
        << "\" height=\"" << mfc::heightOf(view) << "\" viewBox=\"" << view.left << ' ' << view.top
        << ' ' << mfc::widthOf(view) << ' ' << mfc::heightOf(view) << "\">\n";
    for (const auto& s : m_shapes)
        out << "  " << s.element << '\n';
    out << "</svg>\n";
    return out.str();
}

tvx::Status CDC::writeSvg(const std::string& path) const
{
    // Put in place whole: a failed write keeps an earlier picture.
    if (const tvx::Status written =
            host::dxf::writeFileAtomically(win::toNativePath(path), toSvg());
        !written)
        return tvx::Error{ERROR_WRITE_FAULT, written.error().message};
    return tvx::success();
}
