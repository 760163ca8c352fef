// Fuzz target: a drinking-water catalogue's material data as the hygiene assistant reads it: the
// selection tree under DIN1988/HYGIENE/LOGIK with its stations, sensor and cable sets and
// technical texts, walked as the assistant's pages walk it. Every entry hangs one level below its
// parent in the one manufacturer, and the cable pieces chosen for a sensor cover its length.
#include "fuzz/FuzzExpect.h"
#include "fuzz/FuzzFile.h"
#include "plantools/equipment/HygieneTree.h"
#include "platform/host/app/UiDriver.h"
#include "platform/matlib/MatData.h"

#include <cmath>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The cables of a set's first sensors, each set once: an entry inherits its parent's set.
void chooseSensorCables(const HA::SUBSELECTION& node, const HA::SENSORDATAS& sensors)
{
    std::size_t tried = 0;
    for (const HA::SENSORDATA& sensor : sensors) {
        if (++tried > 16)
            return;
        const HA::CABLEDATAS* cables = node.getCables(sensor.cableSetKey);
        if (!cables)
            continue;
        // A length a fitter types: the sensor's least length when it is a plausible one.
        const double length =
            std::isfinite(sensor.minLength) && sensor.minLength > 0.0F && sensor.minLength < 20.0F
                ? sensor.minLength
                : 12.34;
        std::vector<HA::CABLEDATA> chosen;
        const int count = cables->chooseCables(length, chosen);
        fuzz::expect(count == static_cast<int>(chosen.size()), "cable count differs");
        double covered = 0.0;
        for (const HA::CABLEDATA& piece : chosen)
            covered += std::floor(100.0 * piece.length + 0.5);
        fuzz::expect(chosen.empty() || covered >= std::floor(100.0 * length + 0.5),
                     "the cable pieces chosen fall short of the length");
    }
}

void walkHygiene(const HA::HYGIENEHERSTELLER& maker)
{
    std::unordered_set<const HA::SENSORDATAS*> sets;
    std::vector<const HA::SUBSELECTION*> open{&maker};
    while (!open.empty()) {
        const HA::SUBSELECTION* node = open.back();
        open.pop_back();
        fuzz::expect(node->manufacturer() == &maker, "an entry outside its manufacturer");
        (void)node->getInfoText();
        (void)node->getDataSheet();
        (void)node->getLink();
        (void)node->getPicture();
        (void)node->getDrawing(1);
        (void)node->getDrawing(2);
        if (const HA::SENSORDATAS* sensors = node->getSensors();
            sensors && sets.insert(sensors).second)
            chooseSensorCables(*node, *sensors);
        for (int i = 0; i < node->childCount(); ++i) {
            const HA::SUBSELECTION* child = node->child(i);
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
    const auto file = fuzz::writeInput("Hygiene/Mmd/Hygiene.mmd", data, size);
    matlib::resetMatData();
    const int index = matlib::openMatDataFile(CString(file.string()));
    const CString name = index >= 0 ? matlib::matDataName(index) : CString();
    const matlib::Table* din = nullptr;
    const matlib::Table* hygiene = nullptr;
    if (index >= 0 && matlib::selectMatData(name) >= 0 &&
        matlib::findTable("DIN1988", nullptr, din) == matlib::kOk &&
        matlib::findTable("HYGIENE", din, hygiene) == matlib::kOk && hygiene) {
        HA::HYGIENEHERSTELLER maker(name, *hygiene);
        (void)maker.load();
        walkHygiene(maker);
    }
    matlib::resetMatData();
    return 0;
}
