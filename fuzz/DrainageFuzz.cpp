// Fuzz target: the roof-drainage document as ".drainage" files and the drawing keep it as text.
// A text refused leaves the open document as it was; a text taken holds only numbers the canvas
// can use, writes back into a text that reads again and then writes the same, and paints.
#include "plantools/drainage/CDgView.h"
#include "plantools/drainage/DgModel.h"

#include "platform/mfc/CDC.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void expectUsable(double v)
{
    expect(std::isfinite(v) && std::fabs(v) <= DG::kMaxDrainageValue,
           "the document took a number the canvas cannot use");
}

void expectUsable(const DG::Point2d& p)
{
    expectUsable(p.x);
    expectUsable(p.y);
}

void expectUsable(const CDgFiler& doc)
{
    const DG::tSettings& s = doc.settings;
    for (double v : {s.zoomScale, s.regenspende, s.jahrhundertregen})
        expectUsable(v);
    expectUsable(s.gridStartPnt);
    expectUsable(s.viewPoint);
    for (const DG::tSystem& system : doc.systems)
        for (const DG::tNet& net : system.nets)
            for (const auto& e : net.entities) {
                if (const DG::tSymbol* symbol = DG::asSymbol(e.get()))
                    expectUsable(symbol->pos);
                else if (const DG::tPipeline* pipe = DG::asPipeline(e.get()))
                    for (const DG::Point2d& p : pipe->coord)
                        expectUsable(p);
            }
    for (const DG::tRoof& roof : doc.roofs) {
        expectUsable(roof.rectSize);
        for (const DG::Point2d& p : roof.coord)
            expectUsable(p);
        for (double v : roof.heights)
            expectUsable(v);
        for (double v : {roof.storageLevel, roof.overflowEdgeHeight, roof.abflussbeiwert})
            expectUsable(v);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString text(std::string(reinterpret_cast<const char*>(data), size));
    CDgFiler document;
    document.roofs.resize(1);
    document.roofs[0].name = "Dach";
    CString before;
    document.writeToString(before);
    if (!document.readFromString(text)) {
        CString after;
        document.writeToString(after);
        expect(after == before, "a refused text changed the document");
        return 0;
    }
    expectUsable(document);
    CString once;
    document.writeToString(once);
    CDgFiler again;
    if (!again.readFromString(once)) {
        std::fprintf(stderr, "the written document does not read back:\n%s\n", once.GetString());
        std::abort();
    }
    CString twice;
    again.writeToString(twice);
    if (twice != once) {
        std::fprintf(stderr, "the document changes on its second save:\n%s\n---\n%s\n",
                     once.GetString(), twice.GetString());
        std::abort();
    }
    // The canvas fits and paints what was read, as the generator's window does on opening.
    CDgView view(&document, nullptr);
    view.setClientRect(RECT{0, 0, 160, 120});
    CDC dc(160, 120);
    view.paintScene(dc);
    return 0;
}
