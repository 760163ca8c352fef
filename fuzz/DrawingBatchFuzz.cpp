// Fuzz target: a drawing of a folder that the batch tools open: translated as the translation
// batch does (copies above, a style from no template) and edited as the batch edit does (every
// row on); neither may fail on what the reader takes, however deep its blocks nest.
#include "fuzz/FuzzFile.h"
#include "plantools/drafting/commands/MultiDwgEdit.h"
#include "plantools/drafting/commands/TextTranslation.h"

#include "platform/host/dxf/DxfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzz::scratchFolder() / "batch";
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = fuzz::writeInput("batch/plan.dxf", data, size);
    plantools::drafting::CTextTranslator translator;
    translator.print = [](const std::string&) {};
    translator.dictionary = {{"A", "B"}, {"B", "B"}, {"Rohr\nDN", "pipe"}, {"0", "x\ny"}};
    translator.placement = plantools::drafting::kCopyAbove;
    translator.styleName = "FEHLT";
    translator.translateFolder(folder);

    plantools::drafting::MultiDwgEditChoice choice;
    choice.colour = choice.layer = choice.linetype = choice.lineweight = true;
    choice.oldColour = 1;
    choice.newColour = 3;
    choice.oldLayer = "0";
    choice.newLayer = "NEU";
    choice.oldLinetype = "CONTINUOUS";
    choice.newLinetype = "BYLAYER";
    choice.oldLineweight = -1;
    choice.newLineweight = 25;
    (void)plantools::drafting::editDrawingFile(file, choice, false, "");
    (void)plantools::drafting::editDrawingFile(file, choice, true, "");
    return 0;
}
