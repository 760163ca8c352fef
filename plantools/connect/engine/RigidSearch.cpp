// The rules of the rigid connection that need no drawing.
#include "plantools/connect/engine/RigidSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace ConnTypes;

namespace {

constexpr int kSchemeDrawing = 1;
// A chamfer piece is the dimension times the square root of two.
constexpr double kChamferFactor = 1.4142135;
constexpr double kChamferSpare = 1.1;

} // namespace

// Both group tests run on the whole point list before the drawing type is looked at, so a
// component they match gets no excluded direction in any drawing. An empty list matches neither
// test and falls through to the type.
std::optional<host::geom::Vector3d> excludedSearchDirection(int drawingType,
                                                            const AttrArray& points)
{
    const auto generic = std::count_if(points.begin(), points.end(), [](const tAttrData& point) {
        return point.medium == kGenericPoint;
    });
    const bool cooling = std::any_of(points.begin(), points.end(), [](const tAttrData& point) {
        return point.medium == kCoolingFlow;
    });
    // Three generic points are enough, whereas a cooling flow point counts only among four or more
    // points.
    if (generic > 2 || (points.size() > 3 && cooling))
        return std::nullopt;
    if (drawingType == kSchemeDrawing)
        return host::geom::Vector3d::kYAxis;
    if (drawingType == 0 || drawingType == 2)
        return host::geom::Vector3d::kZAxis;
    return std::nullopt;
}

double rigidSearchDistance(double drawingUnit, const std::vector<double>& storeyHeights)
{
    double distance = drawingUnit * 2000.0;
    // The height is truncated before it is scaled: at unit 0.001 a height of 3200.9 gives 3.2,
    // which beats the starting 2.0. Negative heights pass the range test but lose to the starting
    // distance.
    for (const double height : storeyHeights)
        // Heights come from the drawing's storey records: whole units, and one that is no
        // number or beyond an int's range is no height.
        if (std::fabs(height) < 2147483647.0)
            distance = std::max(distance, std::trunc(height) * drawingUnit);
    return distance;
}

double pointSearchDistance(double runDistance, double drawingUnit, bool tradeLPoint,
                           EPipeType chosenMedium)
{
    // Rain water is tested first, so it stays unlimited even when tradeLPoint is set.
    if (chosenMedium == kRainWater)
        return std::numeric_limits<double>::infinity();
    if (tradeLPoint)
        return drawingUnit * 5000.0;
    return runDistance;
}

double chamferPieceLength(int mediumDimension, double drawingUnit)
{
    return mediumDimension * kChamferFactor * drawingUnit;
}

// Dimension 100 at unit 1 gives about 155.6, against a chamfer piece of about 141.4. A dimension
// below 1 cannot size a chamfer, hence the fallback.
double shortestPipeLength(int mediumDimension, double drawingUnit, double toleranceSetting)
{
    if (mediumDimension >= 1)
        return mediumDimension * kChamferFactor * kChamferSpare * drawingUnit;
    return toleranceSetting * drawingUnit;
}

// The result may combine several media by bitwise or, so it is to be tested by bits, not for
// equality.
int chooseMaskFor(EPipeType medium, bool singleMode)
{
    if (!singleMode)
        return medium;
    if (medium == kAllWater || medium == kHeatingCoolingAll)
        return medium | kGenericPoint;
    if (medium == kGenericPoint)
        return 1151;
    return medium;
}

bool isReportedInTrade(const std::string& tradeKey, const std::string& mediumName)
{
    static const std::map<std::string, std::set<std::string>> kTradeMedia = {
        {"S", {"TWK", "TWW", "TWZ", "SW"}},
        {"H", {"VL", "RL"}},
        {"K", {"VLK", "RLK"}},
        {"G", {"GAS"}},
    };
    const auto found = kTradeMedia.find(tradeKey);
    // A trade without an entry accepts every name; the end test must come first, as found is
    // dereferenced after it. "H" with "VLK" gives false.
    return found == kTradeMedia.end() || found->second.count(mediumName) > 0;
}

std::string sideTextOfAttribute(const std::string& attributeText)
{
    if (attributeText == "HSW" || attributeText == "HRW")
        return "Primärseite";
    if (attributeText == "HSW_SEC" || attributeText == "HRW_SEC")
        return "Sekundärseite";
    if (attributeText == "HSW_HT" || attributeText == "HRW_HT")
        return "Hochtemperatur";
    if (attributeText == "HSW_FM" || attributeText == "HRW_FM")
        return "FBH-Verteiler";
    return {};
}

// With texts left untranslated, layer key "VL" and attribute "HSW" turn "<Anbinden>" into
// "<Anbinden VL, Primärseite>".
std::string connectPointPrompt(const std::string& layerKey, const std::string& attributeText,
                               const std::function<std::string(const std::string&)>& translate)
{
    std::string prompt =
        translate("\n<Anbinden>/Nicht anbinden: |CMD|<Anbinden|Anbinden><Nicht|Nicht>");
    if (layerKey.empty())
        return prompt;
    std::string insert(1, ' ');
    insert += layerKey;
    const std::string side = sideTextOfAttribute(attributeText);
    if (!side.empty())
        insert += ", ";
    insert += translate(side);
    // The visible part names the point after its first word; the keywords stay as they are.
    std::string word(1, '<');
    word += translate("Anbinden");
    const std::size_t at = prompt.find(word);
    // The same word opens the keyword list after "|CMD|", and an insert there would change the
    // keyword. If the translated word is not found in the visible part, the prompt goes out
    // without the insert.
    if (at != std::string::npos && at < prompt.find("|CMD|"))
        prompt.insert(at + word.size(), insert);
    return prompt;
}
