// Fuzz target: a translation dictionary workbook, read as the translation reads it and then used
// on a drawing of texts and a block: a refused workbook leaves the dictionary empty, a taken one
// holds no empty key, and translating with it never fails.
#include "fuzz/FuzzFile.h"
#include "plantools/drafting/commands/TextTranslation.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"

#include <cstdlib>

namespace {

void wordbookExpect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace host::db;
    const std::filesystem::path file = fuzz::writeInput("wordbook.xlsx", data, size);
    plantools::drafting::CTextTranslator translator;
    translator.print = [](const std::string&) {};
    if (!translator.loadDictionary(CString(file.string()))) {
        wordbookExpect(translator.dictionary.empty());
        return 0;
    }
    wordbookExpect(!translator.dictionary.contains(""));
    Database db;
    ObjectId block;
    {
        ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<BlockTableRecord>("B"));
    }
    std::vector<ObjectId> ids;
    {
        ObjectPtr<BlockTableRecord> inner(block, OpenMode::ForWrite);
        ObjectPtr<BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
        std::size_t n = 0;
        for (const auto& [source, target] : translator.dictionary) {
            if (++n > 64)
                break;
            ids.push_back(
                *space->appendEntity(std::make_unique<Text>(host::geom::Point3d(), source, 2.5)));
            auto mtext = std::make_unique<MText>();
            mtext->setContents(source);
            ids.push_back(*space->appendEntity(std::move(mtext)));
            (void)inner->appendEntity(std::make_unique<Text>(host::geom::Point3d(), source, 2.5));
        }
        ids.push_back(
            *space->appendEntity(std::make_unique<BlockReference>(host::geom::Point3d(), block)));
    }
    for (int placement : {plantools::drafting::kCopyAbove, plantools::drafting::kOverwrite}) {
        translator.placement = placement;
        translator.translatedDefinitions.clear();
        bool changed = false;
        wordbookExpect(translator.translateEntities(ids, changed));
    }
    return 0;
}
