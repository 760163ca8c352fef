// Fuzz target: a pipe-material file (".rmd") checked for its numbers and read entry by entry, as
// the pipe commands read it; a file the check takes gives only numbers the drawing can use.
#include "plantools/pipes2d/PipeMaterialFile.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace pp = plantools::pipes2d;

namespace {

void expectUsable(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > pp::kMaxMaterialValue)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream check(text);
    const bool usable = pp::materialFileProblem(check).empty();
    std::istringstream in(text);
    std::string line;
    // The pipe commands read no entry of a file without its header or one the check refuses.
    if (!usable || !pp::readMaterialLine(in, line) || !pp::hasMaterialHeader(line))
        return 0;
    bool comment = false;
    while (pp::readMaterialLine(in, line)) {
        if (pp::isSectionHeader(line, "KOMMENTAR"))
            comment = true;
        else if (pp::isSectionEnd(line))
            comment = false;
        const std::vector<std::string> fields = pp::splitFields(line);
        const tRohrDaten pipe = pp::toRohrDaten(fields);
        const tBogenDaten bend = pp::toBogenDaten(fields);
        const tFlanschDaten flange = pp::toFlanschDaten(fields);
        const tKappenDaten cap = pp::toKappenDaten(fields);
        const tReduzierungDaten reducer = pp::toReduzierungDaten(fields);
        const tTStueckDaten tee = pp::toTStueckDaten(fields);
        (void)pp::matchesKey(line, {"100", "3D"});
        if (comment || line.substr(0, 2) == "//" || line.rfind("BEZEICHNUNG:", 0) == 0)
            continue;
        for (double v : {pipe.outerDiameter, pipe.insulationFull, bend.bendRadius,
                         flange.pipeDiameter, static_cast<double>(flange.boltCircle), cap.radius,
                         static_cast<double>(cap.height), reducer.diameterLarge,
                         static_cast<double>(reducer.lengthConcentric), tee.branchHeight})
            expectUsable(v);
    }
    return 0;
}
