// Texts of bootdeck passed through its translation module.
#include "bootdeck/Translate.h"

#include "platform/basekit/CTranslationModule.h"

namespace bootdeck {
namespace {
const basekit::CTranslationModule* g_module = nullptr;
}

void setTranslationModule(const basekit::CTranslationModule* module)
{
    g_module = module;
}

CString translate(const char* text)
{
    return g_module ? g_module->TranslateText(text)
                    : basekit::CTranslationModule::StripContext(text);
}

} // namespace bootdeck
