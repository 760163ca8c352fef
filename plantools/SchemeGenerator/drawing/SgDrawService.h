// The named service through which another module draws a heating scheme from building data, or
// a stored scheme of any trade.
#pragma once

namespace basekit {
class CNode;
}

namespace SgDrawService {

// Builds a heating scheme from the request (a heating project's tree) or reads the scheme the
// request holds in its stored form ("Root"), draws it, keeps its text in the drawing and answers a
// new "DwgHdlMap" node: one "EH2D" leaf "pin:handle" per symbol with a project number. Null when
// nothing was drawn.
basekit::CNode* drawSchemeFromBuilding(basekit::CNode* request);

// Sets up the scheme drawing for the module: the trade factory lent to the scheme documents
// (installTradeDrawings) and the handler to the spine's "QXDrawScheme" service.
void install();

} // namespace SgDrawService
