// Fuzz target: a sprinkler catalogue's material data as the sprinkler assistant reads it: the
// heads under SPRINKLER/HEADS/LOGIK in their levels of choices, each with its texts and files,
// walked as the assistant's lists walk them. Every entry hangs one level below its parent in the
// one manufacturer.
#include "fuzz/FuzzExpect.h"
#include "fuzz/FuzzFile.h"
#include "plantools/equipment/SprinklerTree.h"
#include "platform/host/app/UiDriver.h"
#include "platform/matlib/MatData.h"

#include <string_view>
#include <vector>

namespace {

void walkSprinklers(const SPRASSIST::SPRINKLERHERSTELLER& maker)
{
    std::vector<const SPRASSIST::SUBSELECTION*> open{&maker};
    while (!open.empty()) {
        const SPRASSIST::SUBSELECTION* node = open.back();
        open.pop_back();
        fuzz::expect(node->manufacturer() == &maker, "an entry outside its manufacturer");
        (void)node->text();
        (void)node->dataSheet();
        (void)node->link();
        (void)node->picture();
        (void)node->drawing(1);
        (void)node->drawing(2);
        for (int i = 0; i < node->childCount(); ++i) {
            const SPRASSIST::SUBSELECTION* child = node->child(i);
            fuzz::expect(child->parent() == node && child->level() == node->level() + 1,
                         "an entry hangs at the wrong level");
            open.push_back(child);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    host::app::uiDriver().setPrinter([](std::string_view) {});
    const auto file = fuzz::writeInput("Sprinkler/Mmd/Sprinkler.mmd", data, size);
    matlib::resetMatData();
    const int index = matlib::openMatDataFile(CString(file.string()));
    const CString name = index >= 0 ? matlib::matDataName(index) : CString();
    const matlib::Table* sprinkler = nullptr;
    const matlib::Table* heads = nullptr;
    if (index >= 0 && matlib::selectMatData(name) >= 0 &&
        matlib::findTable("SPRINKLER", nullptr, sprinkler) == matlib::kOk &&
        matlib::findTable("HEADS", sprinkler, heads) == matlib::kOk && heads) {
        SPRASSIST::SPRINKLERHERSTELLER maker(CString(file.string()), *heads);
        (void)maker.load();
        walkSprinklers(maker);
    }
    matlib::resetMatData();
    return 0;
}
