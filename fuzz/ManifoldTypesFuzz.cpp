// Fuzz target: the manifold type data ("Verteiler.par") read and searched as the manifold dialog
// does; every type taken has sizes the drawing's whole numbers hold.
#include "fuzz/FuzzFile.h"
#include "plantools/pipes2d/VerteilerAufbau.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<tVerteilerAufbau> a = [] {
        auto made = std::make_unique<tVerteilerAufbau>();
        made->init();
        return made;
    }();
    const auto path = fuzz::writeInput("Verteiler.par", data, size);
    resetVerteilerAufbau(*a);
    a->typeDataPath = CString(path.string());
    (void)loadVerteilerTypes(*a);
    (void)readKompaktTypeRow(*a, 1, 150, 150);
    (void)readRundrohrTypeRow(*a, 100);
    (void)selectKompaktType(*a, 2, 400.0, 50);
    (void)selectRundrohrType(*a, 400.0, 1.0, 20.0, 50);
    for (const tVerteilerTypZeile& row : a->typeRows)
        for (int v : row.values)
            if (v < -1000000 || v > 1000000)
                std::abort();
    return 0;
}
