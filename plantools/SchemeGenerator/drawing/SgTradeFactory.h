// The trade factory: the drawing engine of a scheme document's trade, lent to the documents.
#pragma once

#include "plantools/SchemeGenerator/CSgFiler.h"

// A new drawing engine of the document's trade, its media list filled and the block properties
// of its symbol files loaded; null for a trade without one.
CSgFiler::DrawingPtr createTradeDrawing(CSgFiler& document);

// Lends createTradeDrawing to every scheme document (CSgFiler::getDrawing).
void installTradeDrawings();
