// Texts of bootdeck passed through its translation module.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {
class CTranslationModule;
}

namespace bootdeck {

// The module registered at attach; without one the German source text is used.
void setTranslationModule(const basekit::CTranslationModule* module);
CString translate(const char* text);

} // namespace bootdeck
