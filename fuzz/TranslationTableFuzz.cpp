// Fuzz target: a module's translation table read from its file and used.
#include "fuzz/FuzzFile.h"
#include "platform/basekit/CTranslationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::writeInput("tables/en/fuzz.txt", data, size);
    CTranslationManager& manager = CTranslationManager::GetInstance();
    manager.Clear();
    manager.SetLanguage("en");
    CTranslationModule* module =
        manager.AddModule("fuzz", CString((fuzz::scratchFolder() / "tables").string().c_str()));
    (void)module->TranslateText("@Dialog-Titel@Etage");
    (void)module->HasTranslation("Module werden geladen ...");
    (void)manager.GetDataText("@ctx@Text", module);
    return 0;
}
