// labellib: label trees laid out as PDF pages with cairo, one label per page.
#include "platform/labellib/labellib.h"

#include "platform/cairoload/CairoApi.h"
#include "platform/host/dxf/PdfFile.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/mfc/CList.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace labellib {
namespace {

// A label of 89 x 36 mm, the common size of roll labels, in points.
constexpr double kLabelWidthPt = 89.0 / 25.4 * 72.0;
constexpr double kLabelHeightPt = 36.0 / 25.4 * 72.0;
// Taken off on each side, which leaves about 236.28 x 86.05 pt for the text.
constexpr double kLabelMarginPt = 8.0;
// The largest size used; labelDrawPage goes below it when lines are too many or too long.
constexpr double kLabelFontPt = 11.0;

// One result for the whole process, overwritten by each run. lastResult hands out a reference to
// it, so a reference kept across a later run shows the later result.
PrintResult& labelLastResult()
{
    static PrintResult result;
    return result;
}

std::vector<std::vector<std::string>> labelLinesOf(const basekit::CNode& root)
{
    std::vector<std::vector<std::string>> labels;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const basekit::CNode* label = root.GetChild(i);
        if (label == nullptr || label->GetName() != "Label")
            continue;
        std::vector<std::string> lines;
        if (const basekit::CNode* content = label->GetChild(CString("Content")))
            for (int j = 0; j < content->GetLeafCount(); ++j)
                if (const basekit::CLeaf* leaf = content->GetLeaf(j);
                    leaf && leaf->GetName() == "Text")
                    lines.push_back(leaf->GetValue().str());
        // A label without "Content" or without "Text" leaves is added with no lines; it still
        // counts and gets its own framed page.
        labels.push_back(std::move(lines));
    }
    return labels;
}

// One label on its page.
void labelDrawPage(const cairoload::CairoApi& cairo, cairo_t* cr,
                   const std::vector<std::string>& lines)
{
    cairo.set_source_rgb(cr, 1, 1, 1);
    cairo.paint(cr);
    cairo.set_source_rgb(cr, 0, 0, 0);
    cairo.set_line_width(cr, 0.5);
    // The stroke is centred on this path, so the inset of 2 pt on each side keeps the whole line
    // width on the page.
    cairo.rectangle(cr, 2, 2, kLabelWidthPt - 4, kLabelHeightPt - 4);
    cairo.stroke(cr);
    // Lines keep the label's font size where they fit; a longer line (a long position text, a
    // longer translation) and a label of many lines get a smaller one rather than running off
    // the label.
    const double lineCount = static_cast<double>(std::max<std::size_t>(lines.size(), 1));
    // Each line takes 1.4 times the font size. Five lines at 11 pt need 77 pt and fit into 86.05
    // pt; six would need 92.4 pt, so the size drops to 86.05 / 8.4, about 10.24 pt. Counting at
    // least one line avoids a division by zero for an empty label.
    const double fontPt =
        std::min(kLabelFontPt, (kLabelHeightPt - 2.0 * kLabelMarginPt) / (lineCount * 1.4));
    const double widthPt = kLabelWidthPt - 2.0 * kLabelMarginPt;
    // cairo places text by its baseline, so the first one lies a font size below the margin.
    double y = kLabelMarginPt + fontPt;
    for (const std::string& line : lines) {
        // Set anew for each line, because the line before may have been shrunk.
        cairo.set_font_size(cr, fontPt);
        cairo_text_extents_t extents;
        cairo.text_extents(cr, line.c_str(), &extents);
        const double right = extents.x_bearing + extents.width;
        // Text width grows about linearly with font size: a line reaching 300 pt at 11 pt is drawn
        // at 11 * 236.28 / 300, about 8.66 pt. Only this line shrinks; the step to the next
        // baseline still uses the common size.
        if (right > widthPt)
            cairo.set_font_size(cr, fontPt * widthPt / right);
        cairo.move_to(cr, kLabelMarginPt, y);
        cairo.show_text(cr, line.c_str());
        y += fontPt * 1.4;
    }
    cairo.show_page(cr);
}

bool labelWritePdf(const std::string& path, const std::vector<std::vector<std::string>>& labels,
                   std::string& error)
{
    const tvx::Status written = host::dxf::writePdfAtomically(
        path, kLabelWidthPt, kLabelHeightPt, [&](const cairoload::CairoApi& cairo, cairo_t* cr) {
            // Selected once for all pages, since show_page leaves the font face of the context in
            // place.
            cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo.set_font_size(cr, kLabelFontPt);
            for (const std::vector<std::string>& lines : labels)
                labelDrawPage(cairo, cr, lines);
        });
    if (!written)
        error = written.error().message;
    return written.ok();
}

} // namespace

std::string outputFolder()
{
    const std::string base = win::existingLocalAppDataFolder();
    // Without this check the path below would be relative and the folder would be made in the
    // current directory.
    if (base.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::path(base) / "TARVEX" / "labellib";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists is no error; a failure gives an empty string, which printLabels
    // reports as a missing folder.
    return ec ? std::string() : folder.string();
}

PrintResult printLabels(const CStringList* /*folders*/, const basekit::CNode* root)
{
    PrintResult result;
    if (root == nullptr) {
        result.error = "no label tree";
        // Each exit stores its result as well as returning it, so lastResult also shows failed
        // runs.
        return labelLastResult() = result;
    }
    const std::string folder = outputFolder();
    if (folder.empty()) {
        result.error = "no label folder";
        return labelLastResult() = result;
    }
    result.treeFile = (std::filesystem::path(folder) / "Etiketten.txt").string();
    result.pdfFile = (std::filesystem::path(folder) / "Etiketten.pdf").string();
    // The tree is written before the PDF, so a failure while drawing still leaves the tree file
    // behind, and the result then carries the label count with ok false.
    if (!root->WriteToFile(CString(result.treeFile.c_str()), false, false)) {
        result.error = "cannot write " + result.treeFile;
        return labelLastResult() = result;
    }
    const std::vector<std::vector<std::string>> labels = labelLinesOf(*root);
    result.labels = static_cast<int>(labels.size());
    result.ok = labelWritePdf(result.pdfFile, labels, result.error);
    return labelLastResult() = result;
}

const PrintResult& lastResult()
{
    return labelLastResult();
}

} // namespace labellib

void labellib2(CStringList* folders, basekit::CNode* root)
{
    labellib::printLabels(folders, root);
}
