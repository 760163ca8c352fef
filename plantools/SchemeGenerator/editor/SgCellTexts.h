// What the cells of the scheme generator's canvas show: pipe section captions, radiator captions
// and tool tips, strand tool tips, slide files of blocks with their cache, display names, usage
// unit colours, and the colours of the pipe media.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class CSgFiler;
namespace SG {
class tSymbol;
struct tSection;
} // namespace SG

namespace SgCellTexts {

// "3,25/2" for 3.25 m with two 90-degree bends, "3,0" for 3 m, "../1" for a bend without length,
// empty for neither.
CString sectionText(const SG::tSection& section);
// The installation height entry of the symbol menu.
CString heightMenuText(const SG::tSymbol& symbol);
// " (aktiviert)" for 1, " (deaktiviert)" for 0, else empty.
CString activationSuffix(int value);
// Room number and heat output on two lines.
CString radiatorCaption(const SG::tSymbol& symbol);
CString radiatorTooltip(const SG::tSymbol& symbol);
// The strand's name with its valves, temperatures and options; empty for no strand.
CString strandTooltip(const CSgFiler& document, int strand);

// The slide of a block in the folder, or the file its symbol entry names ("SlideName"); empty
// when the file does not exist. Found files are kept for the rest of the session, missing ones
// are looked for again next time.
CString slideFile(const CString& slidesFolder, const CString& blockName);
void forgetSlideFiles();
// The symbol files' display name of the block, translated; the block name when they do not know
// it.
CString displayName(const CString& blockName);
// The back colour of the symbol's usage unit.
COLORREF usageUnitColour(const SG::tSymbol& symbol);

// The name of the medium record that the entity's framework layer names; empty for a layer
// without a medium part or a medium the drawing does not know.
CString layerMediumName(host::db::ObjectId entity);

// The pipe medium the trade's canvas paints: sanitary cold water, heating flow, gas, waste water.
int tradeMedium(int netType);
// The colour of a pipe medium; the circulation is violet after EN 806, else orange.
COLORREF mediumColourOf(int medium, int en806Mode);

} // namespace SgCellTexts
