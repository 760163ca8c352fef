// AutoConnectLines in the in-process host: the chooser's keys and ends, a single variant taken at
// once, wall planes refused, and the picks that end the command without change.
#include "plantools/connect/lines/AutoConnectLines.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/connect/CommandRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace host::db;
using host::geom::Point3d;

namespace {

bool isLine(const CommandRunFixture::Segment& s, const Point3d& a, const Point3d& b)
{
    return (s.start.isEqualTo(a) && s.end.isEqualTo(b)) ||
           (s.start.isEqualTo(b) && s.end.isEqualTo(a));
}

class AutoConnectLines : public CommandRunFixture {
protected:
    AutoConnectLines() : CommandRunFixture("auto_connect") {}

    void run(const std::string& input)
    {
        CommandRunFixture::run(&plantools::connect::autoConnectLinesCommand, input);
    }
    bool hasLine(const Point3d& a, const Point3d& b)
    {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const Segment& s) { return isLine(s, a, b); });
    }
    // Lines at an angle with three variants: straight, along X then up, up then along X.
    void cornerLines()
    {
        addLine({0, 0, 0}, {1000, 0, 0});
        addLine({2000, 500, 0}, {2000, 1500, 0});
    }
};

} // namespace

TEST_F(AutoConnectLines, PrevOnTheFirstVariantShowsTheLastAndEnterTakesIt)
{
    cornerLines();
    run("900,0\n2000,600\nSTART\nPREV\n\n");
    EXPECT_NE(shown().find("Verbindungs-Variante 1 von 3"), std::string::npos) << shown();
    EXPECT_NE(shown().find("Verbindungs-Variante 3 von 3"), std::string::npos) << shown();
    EXPECT_TRUE(hasLine({1000, 0, 0}, {1000, 500, 0})) << shown();
    EXPECT_TRUE(hasLine({1000, 500, 0}, {2000, 500, 0})) << shown();
    EXPECT_EQ(lines().size(), 4u);
}

TEST_F(AutoConnectLines, NextAfterTheLastComesBackToTheFirstAndEndeTakesIt)
{
    cornerLines();
    run("900,0\n2000,600\nSTART\nNEXT\nNEXT\nNEXT\nEnde\n");
    EXPECT_TRUE(hasLine({1000, 0, 0}, {2000, 500, 0})) << shown();
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(AutoConnectLines, ASingleVariantIsTakenWithoutAsking)
{
    // In line with each other: every route collapses to the straight leg.
    addLine({0, 0, 0}, {1000, 0, 0});
    addLine({2000, 0, 0}, {3000, 0, 0});
    run("900,0\n2100,0\nSTART\n");
    EXPECT_EQ(shown().find("Verbindungs-Variante"), std::string::npos) << shown();
    // The clean-up joins the three lines in a row into one.
    ASSERT_EQ(lines().size(), 1u) << shown();
    EXPECT_TRUE(isLine(lines()[0], {0, 0, 0}, {3000, 0, 0}));
}

TEST_F(AutoConnectLines, CancelledChoicesAndPicksAddNothing)
{
    cornerLines();
    const std::vector<std::string> inputs = {
        "900,0\n2000,600\nSTART\nNEXT\n", // the chooser cancelled
        "900,0\n900,0\n",                 // the same line twice
        "900,0\n",                        // no second line
        "900,0\n2000,600\n\n",            // the menu left empty
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        run(input);
        EXPECT_EQ(lines().size(), 2u) << shown();
        EXPECT_TRUE(hasLine({0, 0, 0}, {1000, 0, 0}));
        EXPECT_TRUE(hasLine({2000, 500, 0}, {2000, 1500, 0}));
    }
}

TEST_F(AutoConnectLines, AWallAlongTheFirstLineIsRefusedAndTheMenuComesBack)
{
    cornerLines();
    addLine({0, 300, 0}, {1000, 300, 0});
    // The wall face runs along the first line: refused with the message, then the menu again.
    run("900,0\n2000,600\nBOW-ON\n500,300\n\n");
    EXPECT_NE(shown().find("Es konnte keine gültige Wand ermittelt werden."), std::string::npos)
        << shown();
    EXPECT_EQ(lines().size(), 3u);
}
