// The wall dialog's proposal lists and its measure check: the values its combo boxes offer for a
// product line, a panelling thickness and a floor reference, and whether a corner form has the
// measures it needs.
#pragma once

#include <string>
#include <vector>

namespace bathsuite::walls {

// The proposal rounding: up to the next step of 5 beyond x (600 gives 610, 587.7 gives 595).
double roundProposal(double x);

// Wall heights (controls 1157, 1158): the list value plus the panelling t, plus the floor
// build-up when the heights refer to the raw floor (floorReference 0).
std::vector<double> heightProposals(bool montaro, double t, double floorBuildUp,
                                    int floorReference);
int heightDefaultIndex(bool montaro);

// Wall depths (control 1235): the list value plus t, with t doubled for a partition wall
// (panelled on both faces).
std::vector<double> depthProposals(bool montaro, bool partition, double t);
int depthDefaultIndex(bool montaro, bool partition);

// The legs of the corner forms.
enum class CornerLeg {
    Form1AB, // legs A and B of "Eckform 1" (1132, 1134)
    Form2AB, // legs A and B of "Eckform 2" (1133, 1135)
    Form1C,  // leg C of "Eckform 1" (1136)
    Form2C,  // leg C of "Eckform 2" (1137)
};
std::vector<double> cornerLegProposals(CornerLeg leg, bool montaro, double t);

// The value that counts as not given.
inline constexpr double kOpenAuto = -4.0;

// The measure check of a tab: the message that refuses the measures, or empty when they pass.
// Only the corner tabs (1 and 2) have rules; `a`, `b`, `c` are the legs and `angle` the angle.
std::string measureCheckMessage(int tab, double a, double b, double c, double angle);

} // namespace bathsuite::walls
