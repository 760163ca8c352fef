// The trade factory: the engine of each trade made for a document and handed over with its
// deleter.
#include "plantools/SchemeGenerator/drawing/SgTradeFactory.h"

#include "plantools/SchemeGenerator/drawing/SgDrawingTrades.h"

#include <memory>

namespace {

// createTradeDrawing passes this function along inside the returned pointer, so whoever drops the
// engine has it deleted by the same code unit that made it.
void deleteDrawing(CSgDrawing* drawing)
{
    delete drawing;
}

} // namespace

CSgFiler::DrawingPtr createTradeDrawing(CSgFiler& document)
{
    std::unique_ptr<CSgDrawing> drawing;
    switch (document.getTrade()) {
    case CSgFiler::kSanitary:
        drawing = std::make_unique<CSgDrawingSanitary>(&document);
        break;
    case CSgFiler::kHeating:
        drawing = std::make_unique<CSgDrawingHeating>(&document);
        break;
    case CSgFiler::kGas:
        drawing = std::make_unique<CSgDrawingGas>(&document);
        break;
    case CSgFiler::kSewerage:
        drawing = std::make_unique<CSgDrawingSewerage>(&document);
        break;
    default:
        return nullptr;
    }
    // The unique_ptr still owns the engine here, so an exception from initAfterCreate frees it.
    // Ownership moves to the DrawingPtr, together with its deleter, once the engine is ready.
    drawing->initAfterCreate();
    return CSgFiler::DrawingPtr(drawing.release(), CSgFiler::DrawingDeleter{&deleteDrawing});
}

void installTradeDrawings()
{
    CSgFiler::drawingFactory() = &createTradeDrawing;
}
