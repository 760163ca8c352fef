// The duct material file and the arithmetic of the dimensioning aid.
#include "plantools/ducts2d/Kanal2dDimensioning.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>

namespace {

// The file is read in lines of at most this many characters: a longer line comes as several.
constexpr std::size_t kMaterialLineLength = 511;

// The next line of at most 511 characters, its line end taken off; none at the end of the file.
std::optional<std::string> nextMaterialLine(std::istream& in)
{
    std::string line;
    bool any = false;
    char c = 0;
    while (line.size() < kMaterialLineLength && in.get(c)) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool findMaterialHeading(std::istream& in, const char* heading)
{
    while (auto line = nextMaterialLine(in))
        if (*line == heading)
            return true;
    return false;
}

// One section's values; false when the file ends before the end marker or the 50th value.
bool readMaterialSection(std::istream& in, const char* endMarker, Kanal2d::tSizeList& list)
{
    int count = 0;
    while (auto line = nextMaterialLine(in)) {
        if (!line->empty() && line->front() == '*')
            continue;
        if (line->starts_with(endMarker))
            return true;
        list[count++] = Kanal2d::leadingInteger(*line);
        if (count == Kanal2d::kMaterialListSize)
            return true;
    }
    return false;
}

} // namespace

namespace Kanal2d {

int leadingInteger(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (line[i] - '0'), static_cast<long long>(INT_MAX));
    return static_cast<int>(negative ? -value : value);
}

bool readDuctMaterial(std::istream& in, tDuctMaterial& material)
{
    material.clear();
    if (!findMaterialHeading(in, "KANTENMASSE:"))
        return false;
    if (!readMaterialSection(in, "ENDE_K", material.edges))
        return false;
    if (!findMaterialHeading(in, "DURCHMESSER:"))
        return false;
    // A diameter list that runs to the end of the file is taken as it is.
    (void)readMaterialSection(in, "ENDE_D", material.diameters);
    return true;
}

bool readDuctMaterialFile(const std::string& standardDataFolder, tDuctMaterial& material)
{
    material.clear();
    std::ifstream in(standardDataFolder + "Duct/2dKanal.mat", std::ios::binary);
    return in && readDuctMaterial(in, material);
}

int sizeCount(const tSizeList& list)
{
    int n = 0;
    while (n < kMaterialListSize && list[n] > 0)
        ++n;
    return n;
}

namespace {

template <typename Fits> int firstFittingSize(const tSizeList& list, Fits fits)
{
    const int n = sizeCount(list);
    int largest = 0;
    for (int i = 0; i < n; ++i) {
        if (fits(list[i]))
            return std::max(list[i], largest);
        largest = std::max(largest, list[i]);
    }
    return largest;
}

} // namespace

int nextListSize(const tSizeList& list, double wanted)
{
    return firstFittingSize(list, [&](int size) { return size >= wanted; });
}

int nextListDiameter(const tSizeList& list, double area)
{
    return firstFittingSize(list, [&](int d) {
        const double r = d / 2.0;
        return std::numbers::pi * r * r >= area;
    });
}

double ductCrossSection(int height, int width, int diameter)
{
    if (height > 0 && width > 0)
        return static_cast<double>(height) * width;
    if (diameter > 0) {
        const long long d = diameter;
        return static_cast<double>((d / 2) * d / 2) * std::numbers::pi;
    }
    return 0.0;
}

double ductVelocity(int airFlow, double crossSection)
{
    if (!(crossSection > 0.0))
        return 0.0;
    const double v = airFlow * 1000000.0 / (crossSection * 3600.0);
    return std::round(v * 10.0) / 10.0;
}

int ductAirFlow(double crossSection, double velocity)
{
    const double q = crossSection * velocity * 3600.0 / 1000000.0;
    // The velocity is the user's or the drawing's: a flow that is no number is none, one beyond
    // an int's range either way is that end of it (the plain conversion would be undefined).
    if (std::isnan(q))
        return 0;
    if (q <= INT_MIN)
        return INT_MIN;
    return q >= INT_MAX ? INT_MAX : static_cast<int>(q);
}

int equivalentDiameter(int width, int height)
{
    const long long sum = static_cast<long long>(width) + height;
    if (width <= 0 || height <= 0 || sum <= 0)
        return 0;
    return static_cast<int>(2LL * width * height / sum);
}

double equivalentCircleArea(int width, int height)
{
    const double r = equivalentDiameter(width, height) * 0.5;
    return std::numbers::pi * r * r;
}

tDimensioning dimensionDuct(const tDuctMaterial& material, int airFlow, double velocity,
                            int heightFixed, int widthFixed, int height, int width, int equivalent)
{
    tDimensioning result;
    if (airFlow <= 0 || !(velocity > 0.0))
        return result;
    const double area = airFlow * 1000000.0 / (velocity * 3600.0);
    result.area = area;
    if (heightFixed) {
        if (height <= 0)
            return result;
        result.height = height;
        result.width = nextListSize(material.edges, std::floor(area / height));
    } else if (widthFixed) {
        if (width <= 0)
            return result;
        result.width = width;
        result.height = nextListSize(material.edges, std::floor(area / width));
    } else {
        result.height = result.width = nextListSize(material.edges, std::floor(std::sqrt(area)));
    }
    double circle = area;
    if (equivalent && result.width > 0 && result.height > 0)
        circle = equivalentCircleArea(result.width, result.height);
    result.diameter = nextListDiameter(material.diameters, circle);
    return result;
}

double offsetPieceLength(double angle, double lead, double inletWidth, double outletWidth,
                         double offset)
{
    if (angle == 90.0)
        return 2 * lead + inletWidth;
    const double a = angle * std::numbers::pi / 180.0;
    return std::trunc(offset / std::tan(a)) +
           std::trunc(std::tan(a / 2) * std::min(inletWidth, outletWidth)) + 2 * lead;
}

double transitionPieceLength(double angle, double lead, double inletSecond, double outletSecond)
{
    if (angle == 180.0)
        return 2 * lead;
    const double a = angle * std::numbers::pi / 180.0;
    return std::trunc(std::trunc(std::fabs(inletSecond - outletSecond) * 0.5) / std::tan(a / 2) +
                      2 * lead);
}

} // namespace Kanal2d
