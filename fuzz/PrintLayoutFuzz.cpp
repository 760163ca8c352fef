// Fuzz target: a print layout (".prx") read by the print engine and laid out with a small list;
// a layout it takes must lay out and write within the field widths it allows.
#include "fuzz/FuzzFile.h"
#include "platform/basekit/CPrintEngine.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CDataTree values = [] {
        CDataTree tree;
        CDataTree* head = tree.AddChild("Head");
        head->AddValue("THEMA", CString("Planung"));
        CDataTree* rows = head->AddChild("Rows");
        for (int i = 1; i <= 3; ++i) {
            CDataTree* row = rows->AddChild("Row");
            row->AddValue("QUANTITY", i, "%.f");
            row->AddValue("TEXT", CString("Kugelhahn Größe"));
        }
        return tree;
    }();
    const std::filesystem::path layout = fuzz::writeInput("list.prx", data, size);
    const std::filesystem::path out = fuzz::scratchFolder() / "list.txt";
    auto engine = CPrintEngine::newInstance(nullptr);
    engine->SetMaskFilePath(CString(layout.string()));
    engine->SetDataPtr(&values);
    if (engine->WriteTempFile(-1) == 0) {
        if (engine->LastError().IsEmpty())
            std::abort(); // a refused layout must say why
        return 0;
    }
    engine->OutputToTextFile(CString(out.string()), 0);
    // Each line is at most the layout's text and its fields at their widest.
    std::error_code ec;
    if (std::filesystem::file_size(out, ec) > 64 * (size + 1) * basekit::kMaxLayoutFieldWidth)
        std::abort();
    return 0;
}
