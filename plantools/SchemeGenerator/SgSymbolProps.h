// The properties that the symbol files declare for the blocks of scheme symbols.
#pragma once

#include "plantools/SchemeGenerator/SgTypes.h"
#include "platform/mfc/CMap.h"

using tSymbolPropsMap = CMap<CString, const CString&, SG::tSymbolProps, const SG::tSymbolProps&>;

// Adds the properties of every symbol in the trade's symbol files for the generator; entries
// of earlier loads stay unless their block is loaded again.
void loadSymbolProps(tSymbolPropsMap& map, const CString& tradeKey, const CString& generatorName);

// The properties of a block, or empty ones (all zero) when the block is unknown.
SG::tSymbolProps lookupSymbolProps(const tSymbolPropsMap& map, const CString& blockName);
