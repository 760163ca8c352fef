// The wall dialog's proposal lists and its measure check.
#include "bathsuite/walls/WallProposals.h"
#include "bathsuite/walls/WallConstants.h"

#include <cmath>

namespace bathsuite::walls {
namespace {

const double kCos45 = std::cos(M_PI / 4.0);

std::vector<double> plus(const std::vector<double>& base, double t)
{
    std::vector<double> out;
    out.reserve(base.size());
    for (const double v : base)
        out.push_back(v + t);
    return out;
}

// The comparison is exact, so an open field has to hold kOpenAuto itself, not a value near it.
bool given(double v)
{
    return v != kOpenAuto;
}

} // namespace

// Goes one step of 5 past the next higher multiple: 587 gives r = 590 and returns 595, while 805
// gives r = 810 and returns 815. Only an x within kEps below a multiple returns r itself.
double roundProposal(double x)
{
    const double r = 5.0 * std::trunc(x / 5.0) + 5.0;
    return std::abs(x - r) <= kEps ? r : r + 5.0;
}

std::vector<double> heightProposals(bool montaro, double t, double floorBuildUp, int floorReference)
{
    const std::vector<double> base =
        montaro ? std::vector<double>{1340, 1160, 1020, 870} : std::vector<double>{840, 980, 1130};
    // The floor build-up counts only for reference 0: with t = 20 and a build-up of 100, 840
    // becomes 960, otherwise 860.
    return plus(base, t + (floorReference == 0 ? floorBuildUp : 0.0));
}

// A position in the list of heightProposals, 1160 or 1130 before the additions; reordering that
// list changes the default.
int heightDefaultIndex(bool montaro)
{
    return montaro ? 1 : 2;
}

std::vector<double> depthProposals(bool montaro, bool partition, double t)
{
    std::vector<double> base;
    if (!montaro)
        base = partition ? std::vector<double>{80, 125, 145, 165, 170, 210, 240}
                         : std::vector<double>{80, 115, 145, 165, 170, 210, 240};
    else
        base = partition ? std::vector<double>{145, 165, 180, 210, 220, 240, 280, 300}
                         : std::vector<double>{100, 145, 150, 200, 215, 240};
    // A partition adds t twice: with t = 12.5 its 80 becomes 105, otherwise 92.5.
    return plus(base, partition ? 2.0 * t : t);
}

// Must follow the order in depthProposals: base 150 for index 2, and for index 3 base 210 with
// montaro or 165 without.
int depthDefaultIndex(bool montaro, bool partition)
{
    return montaro && !partition ? 2 : 3;
}

std::vector<double> cornerLegProposals(CornerLeg leg, bool montaro, double t)
{
    switch (leg) {
    case CornerLeg::Form1AB:
        if (montaro)
            return {t + 482, t + 667};
        // Dividing by kCos45 lengthens t by the square root of 2.
        return {roundProposal(t / kCos45 + 570), roundProposal(t / kCos45 + 690)};
    case CornerLeg::Form2AB:
        if (montaro)
            return {t + 482, t + 912};
        return {roundProposal(2 * t + 780), 1000};
    case CornerLeg::Form1C:
        if (montaro)
            return {2 * t + 674, 2 * t + 934};
        return {roundProposal(2 * t + 805), 1000};
    case CornerLeg::Form2C:
        if (montaro)
            return {t + 692, t + 1297};
        return {roundProposal(2 * t * kCos45 + 1103)};
    }
    return {};
}

// An empty string means no objection; tabs other than 1 and 2 always get it.
std::string measureCheckMessage(int tab, double a, double b, double c, double angle)
{
    constexpr const char* kTooFew = "Es sind zu wenige Maße vorhanden!";
    constexpr const char* kTooMany = "Es sind zu viele Maße vorhanden!";
    if (tab == 1) {
        // The angle is ignored here; one or two given legs pass.
        const int count = given(a) + given(b) + given(c);
        if (count == 0)
            return kTooFew;
        if (count == 3)
            return kTooMany;
        return {};
    }
    if (tab == 2) {
        const int count = given(a) + given(b) + given(c) + given(angle);
        if (count < 2)
            return kTooFew;
        // Two legs alone leave the triangle open; the third leg with the angle closes it.
        if (count == 2)
            return given(c) && given(angle) ? std::string() : kTooFew;
        if (count == 4)
            return kTooMany;
    }
    // On tab 2, any three of the four measures end here.
    return {};
}

} // namespace bathsuite::walls
