// The printer of the print dialog: pages painted onto device contexts, read back from their SVG
// pictures, laid onto A4 sheets of a PDF with cairo. The pictures hold what the device context
// stand-in writes: texts and lines are printed; other shapes are not needed by the print engine.
#include "platform/frame3dui/PrintDialog.h"

#include "platform/cairoload/CairoApi.h"
#include "platform/host/dxf/PdfFile.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace frame3dui {
namespace {

constexpr double kSheetWidthPt = 595.276; // A4
constexpr double kSheetHeightPt = 841.890;
constexpr double kSheetMarginPt = 36.0;

// The value of an attribute of an SVG element; empty when it has none.
std::string printSvgAttribute(const std::string& element, const char* name)
{
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = element.find('"', start);
    return end == std::string::npos ? std::string() : element.substr(start, end - start);
}

double printSvgNumber(const std::string& element, const char* name)
{
    return std::strtod(printSvgAttribute(element, name).c_str(), nullptr);
}

std::string printSvgUnescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& [entity, c] : entities)
            if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                out += c;
                i += std::char_traits<char>::length(entity) - 1;
                known = true;
                break;
            }
        if (!known)
            out += '&';
    }
    return out;
}

void printSvgColour(cairo_t* cr, const std::string& colour)
{
    const cairoload::CairoApi& cairo = *cairoload::cairoApi();
    unsigned long rgb = 0;
    if (colour.size() == 7 && colour[0] == '#')
        rgb = std::strtoul(colour.c_str() + 1, nullptr, 16);
    cairo.set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void printSvgPage(cairo_t* cr, const std::string& svg)
{
    const cairoload::CairoApi& cairo = *cairoload::cairoApi();
    std::size_t at = 0;
    while ((at = svg.find('<', at)) != std::string::npos) {
        if (svg.compare(at, 6, "<text ") == 0) {
            const std::size_t open = svg.find('>', at);
            const std::size_t close = svg.find("</text>", at);
            if (open == std::string::npos || close == std::string::npos)
                return;
            const std::string element = svg.substr(at, open - at);
            const std::string text = printSvgUnescape(svg.substr(open + 1, close - open - 1));
            const bool bold = printSvgAttribute(element, "font-weight") == "bold";
            // Lists set in columns by characters ask for a font of even widths and get it;
            // every other text prints in the sans-serif font as before.
            const bool even = printSvgAttribute(element, "font-family") == "monospace";
            cairo.select_font_face(cr, even ? "monospace" : "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            cairo.set_font_size(cr, std::max(1.0, printSvgNumber(element, "font-size")));
            printSvgColour(cr, printSvgAttribute(element, "fill"));
            cairo.move_to(cr, printSvgNumber(element, "x"), printSvgNumber(element, "y"));
            cairo.show_text(cr, text.c_str());
            at = close + 7;
            continue;
        }
        if (svg.compare(at, 6, "<line ") == 0) {
            const std::size_t end = svg.find('>', at);
            if (end == std::string::npos)
                return;
            const std::string element = svg.substr(at, end - at);
            printSvgColour(cr, printSvgAttribute(element, "stroke"));
            const double width = printSvgNumber(element, "stroke-width");
            cairo.set_line_width(cr, width > 0 ? width : 1.0);
            cairo.move_to(cr, printSvgNumber(element, "x1"), printSvgNumber(element, "y1"));
            cairo.line_to(cr, printSvgNumber(element, "x2"), printSvgNumber(element, "y2"));
            cairo.stroke(cr);
            at = end;
            continue;
        }
        ++at;
    }
}

} // namespace

std::string writePrintedPagesPdf(const std::vector<std::string>& pageSvgs, const std::string& path)
{
    const double scale = std::min((kSheetWidthPt - 2 * kSheetMarginPt) / kPrintPageWidth,
                                  (kSheetHeightPt - 2 * kSheetMarginPt) / kPrintPageHeight);
    const tvx::Status written = host::dxf::writePdfAtomically(
        path, kSheetWidthPt, kSheetHeightPt, [&](const cairoload::CairoApi& cairo, cairo_t* cr) {
            for (const std::string& svg : pageSvgs) {
                cairo.save(cr);
                cairo.set_source_rgb(cr, 1, 1, 1);
                cairo.paint(cr);
                cairo.translate(cr, kSheetMarginPt, kSheetMarginPt);
                cairo.scale(cr, scale, scale);
                printSvgPage(cr, svg);
                cairo.restore(cr);
                cairo.show_page(cr);
            }
        });
    return written ? std::string() : written.error().message;
}

} // namespace frame3dui
