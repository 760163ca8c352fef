// Tests of the recording device context and its SVG.
#include "platform/mfc/CDC.h"

#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Parses the file with Python's XML reader (a reader independent of the writer) and returns
// one line per element: tag and the attributes asked for; "unparsable" when it is no XML.
std::string readBack(const std::string& file)
{
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "try:\n"
        "  root = E.parse(sys.argv[1]).getroot()\n"
        "except Exception:\n"
        "  print('unparsable'); sys.exit(0)\n"
        "for e in root:\n"
        "  tag = e.tag.split('}')[1]\n"
        "  keys = "
        "['x1','y1','x2','y2','x','y','width','height','cx','cy','rx','ry','points','d','fill','"
        "stroke',"
        "'stroke-width','stroke-dasharray','href','font-size']\n"
        "  print(tag + ''.join(' %s=%s' % (k, e.get(k)) for k in keys if e.get(k) is not None) +"
        " (' text=' + e.text if e.text else ''))\n";
    const std::string command = "/usr/bin/python3 -c \"$TVX_SCRIPT\" '" + file + "'";
    ::setenv("TVX_SCRIPT", script.c_str(), 1);
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    ::unsetenv("TVX_SCRIPT");
    return out;
}

TEST(CDC, RecordsShapesWithTheirPaintAsSvg)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        FAIL() << "python3 is needed to read the SVG back";
    CDC dc(200, 100);
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen dashed(PS_DASH, 1, RGB(0, 0, 255));
    CBrush green(RGB(0, 128, 0));
    CPen* old = dc.SelectObject(&red);
    dc.MoveTo(10, 10);
    dc.LineTo(50, 10);
    dc.LineTo(50, 40); // continues from the last point
    dc.SelectObject(&green);
    dc.Rectangle(60, 10, 90, 30);
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectObject(&dashed);
    dc.Ellipse(100, 10, 140, 30);
    const POINT triangle[] = {{0, 60}, {20, 60}, {10, 80}};
    dc.Polygon(triangle, 3);
    dc.Polyline(triangle, 2);
    dc.SelectObject(old);
    dc.Arc(0, 0, 100, 100, 100, 50, 50, 0); // a quarter from east to north
    CFont font;
    font.CreateFont(-14, "Arial");
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.TextOut(150, 60, "<Größe & Co>");
    dc.drawImage(CRect(150, 80, 166, 96), "..\\Bilder\\Dose.bmp");
    EXPECT_EQ(dc.shapeCount(), 9);

    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tvx-cdc-" + std::to_string(::getpid()) + ".svg"))
                                 .string();
    ASSERT_TRUE(dc.writeSvg(file));
    const std::string parsed = readBack(file);
    std::filesystem::remove(file);
    EXPECT_EQ(
        parsed,
        "line x1=10 y1=10 x2=50 y2=10 stroke=#ff0000 stroke-width=2\n"
        "line x1=50 y1=10 x2=50 y2=40 stroke=#ff0000 stroke-width=2\n"
        "rect x=60 y=10 width=30 height=20 fill=#008000 stroke=#ff0000 stroke-width=2\n"
        "ellipse cx=120 cy=20 rx=20 ry=10 fill=none stroke=#0000ff stroke-width=1 "
        "stroke-dasharray=18 6\n"
        "polygon points=0,60 20,60 10,80 fill=none stroke=#0000ff stroke-width=1 "
        "stroke-dasharray=18 6\n"
        "polyline points=0,60 20,60 fill=none stroke=#0000ff stroke-width=1 stroke-dasharray=18 6\n"
        "path d=M 100 50 A 50 50 0 0 0 50 0 fill=none stroke=#000000 stroke-width=1\n"
        "text x=150 y=71 fill=#0000ff font-size=14 text=<Größe & Co>\n"
        "image x=150 y=80 width=16 height=16 href=../Bilder/Dose.bmp\n");
}

// An ellipse far off the page (a canvas puts such places near 2^30 pixels) keeps its size and
// centre: the sum of its corners overflowed the int range.
TEST(CDC, AnEllipseWithCornersNearTheEndOfTheIntRangeKeepsItsSizeAndCentre)
{
    CDC dc;
    dc.SelectStockObject(BLACK_PEN);
    dc.Ellipse(1073381704, 0, 1074101944, 720240);
    const std::string svg = dc.toSvg();
    EXPECT_NE(svg.find("cx=\"1073741824\" cy=\"360120\" rx=\"360120\" ry=\"360120\""),
              std::string::npos)
        << svg;
}

// A picture reaching from -2^30 to 2^30 (the ends of a canvas) is wider than an int: the sizes
// of its rectangles and of its view box, and an arc's centre, are taken in 64 bits.
TEST(CDC, APictureReachingBothEndsOfTheCanvasKeepsItsSizes)
{
    CDC dc;
    dc.SelectStockObject(BLACK_PEN);
    dc.Rectangle(-1073741824, -1073741824, 1073741824, 1073741824);
    dc.Arc(1073381704, 0, 1074101944, 720240, 1074101944, 360120, 1073741824, 0);
    const std::string svg = dc.toSvg();
    EXPECT_NE(svg.find("width=\"2147483648\" height=\"2147483648\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("M 1074101944 360120 A 360120 360120"), std::string::npos) << svg;
    // The view box from the rectangle's corner less half the pen to the arc's right end.
    EXPECT_NE(svg.find("viewBox=\"-1073741825 -1073741825 2147843770 2147483650\""),
              std::string::npos)
        << svg;
}

TEST(CDC, PageWithoutSizeFitsTheDrawing)
{
    CDC dc;
    dc.SelectStockObject(BLACK_PEN);
    dc.MoveTo(-10, 5);
    dc.LineTo(30, 25);
    const std::string svg = dc.toSvg();
    // The line's ends widened by half the pen (1 px): from (-11, 4) to (31, 26).
    EXPECT_NE(svg.find("viewBox=\"-11 4 42 22\""), std::string::npos) << svg;
    EXPECT_FALSE(dc.writeSvg("/nonexistent-folder/x.svg"));
}

} // namespace

TEST(CDC, TextExtentFollowsTheSelectedFont)
{
    CDC dc;
    EXPECT_EQ(dc.GetTextExtent("Heizung"), CSize(7 * 6, 12));
    CFont label;
    label.CreateFont(-9, "Arial");
    dc.SelectObject(&label);
    // Counted in characters, not bytes: "Geschoß" is 7 wide whatever its encoding.
    EXPECT_EQ(dc.GetTextExtent("Geschoß"), CSize(7 * 9 / 2, 9));
    EXPECT_EQ(dc.GetTextExtent(""), CSize(0, 9));
}

TEST(CDC, GeometricPensKeepTheirStyleAtAnyWidth)
{
    const struct {
        int style;
        int width;
        bool dashed;
    } cases[] = {
        {PS_DASH, 1, true},
        {PS_DASH, 2, false}, // a cosmetic pen is drawn solid when wider
        {PS_GEOMETRIC | PS_DASH, 2, true},
        {PS_GEOMETRIC | PS_SOLID, 2, false},
    };
    for (const auto& c : cases) {
        CDC dc(10, 10);
        CPen pen(c.style, c.width, RGB(0, 0, 0));
        dc.SelectObject(&pen);
        dc.MoveTo(0, 0);
        dc.LineTo(5, 5);
        EXPECT_EQ(dc.toSvg().find("stroke-dasharray=\"18 6\"") != std::string::npos, c.dashed)
            << c.style << "/" << c.width;
    }
    CDC none(10, 10);
    CPen invisible(PS_GEOMETRIC | PS_NULL, 3, RGB(0, 0, 0));
    none.SelectObject(&invisible);
    none.MoveTo(0, 0);
    none.LineTo(5, 5);
    EXPECT_NE(none.toSvg().find("stroke=\"none\""), std::string::npos);
}

TEST(CDC, AnSvgSlideIsDrawnIntoThePictureOtherPicturesAreReferenced)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("tvx-cdc-slide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto slide = folder / "Ventil.sld";
    {
        std::ofstream out(slide);
        out << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"36\" "
               "height=\"36\" viewBox=\"0 0 36 36\">\n<polyline points=\"1,1 35,35\"/>\n</svg>\n";
    }
    CDC dc(100, 100);
    dc.drawImage(CRect(10, 20, 46, 60), CString(slide.string()));
    dc.drawImage(CRect(50, 20, 86, 60), CString((folder / "Fehlt.sld").string()));
    const std::string svg = dc.toSvg();
    std::filesystem::remove_all(folder);
    // The slide's root takes the place and size of the rectangle; its own size is gone.
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 36 36\" x=\"10\" "
                       "y=\"20\" width=\"36\" height=\"40\"><polyline points=\"1,1 35,35\"/>"
                       "</svg>"),
              std::string::npos)
        << svg;
    // Only the picture's own declaration: the slide's is left out.
    EXPECT_EQ(svg.find("<?xml version", 1), std::string::npos);
    // A file that is missing stays a reference.
    EXPECT_NE(svg.find("<image x=\"50\" y=\"20\" width=\"36\" height=\"40\" href=\""),
              std::string::npos)
        << svg;
}

// Slides are files of other hands: one that is no well-formed SVG is shown as no picture, said
// once, and the pictures beside it stay whole; scripts and event handlers of a slide are left
// out of the picture, and said.
TEST(CDC, AMalformedSlideShowsNoPictureAndAScriptIsLeftOut)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("tvx-cdc-badslide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return CString((folder / name).string());
    };
    const CString good =
        write("Gut.sld", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "
                         "10 10\"><line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/></svg>");
    const CString broken = write("Kaputt.sld", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
                                               "<polyline points=\"1,1 9,9\">\n</svg>\n");
    const CString unclosed = write("Offen.sld", "<svg><g></svg>");
    const CString other = write("Anders.sld", "<?xml version=\"1.0\"?><html><p>x</p></html>");
    const CString scripted =
        write("Skript.sld",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"alert(1)\"><script>alert(2)"
              "</script><a href=\" javascript:alert(3)\"><line x1=\"0\" y1=\"0\" x2=\"5\" "
              "y2=\"5\" onclick=\"alert(4)\"/></a><svg:script xmlns:svg=\"http://www.w3.org/2000/"
              "svg\">alert(5)</svg:script></svg>");
    std::vector<std::string> said;
    host::app::uiDriver().setPrinter([&said](std::string_view line) { said.emplace_back(line); });
    CDC dc(100, 100);
    for (int paint = 0; paint < 2; ++paint) {
        dc.drawImage(CRect(0, 0, 10, 10), good);
        dc.drawImage(CRect(10, 0, 20, 10), broken);
        dc.drawImage(CRect(20, 0, 30, 10), unclosed);
        dc.drawImage(CRect(30, 0, 40, 10), other);
        dc.drawImage(CRect(40, 0, 50, 10), scripted);
    }
    host::app::uiDriver().setPrinter(nullptr);
    const std::string svg = dc.toSvg();
    const auto file = folder / "bild.svg";
    ASSERT_TRUE(dc.writeSvg(file.string()));
    const std::string elements = readBack(file.string());
    std::filesystem::remove_all(folder);

    // The picture is well-formed: the good slide twice, the scripted one twice without its
    // scripts, nothing of the three others.
    EXPECT_EQ(elements, "svg x=0 y=0 width=10 height=10\n"
                        "svg x=40 y=0 width=10 height=10\n"
                        "svg x=0 y=0 width=10 height=10\n"
                        "svg x=40 y=0 width=10 height=10\n");
    EXPECT_EQ(svg.find("alert"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("onclick"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("javascript"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>"), std::string::npos) << svg;

    // Each said once, however often painted.
    ASSERT_EQ(said.size(), 4u) << (said.empty() ? "" : said.front());
    EXPECT_NE(said[0].find("Kaputt.sld cannot be shown (line 3: "), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("the picture shows none."), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("Offen.sld cannot be shown (line 1: "), std::string::npos) << said[1];
    EXPECT_NE(said[2].find("Anders.sld cannot be shown (its content is no SVG picture)"),
              std::string::npos)
        << said[2];
    EXPECT_NE(said[3].find("Skript.sld holds a script; it is left out."), std::string::npos)
        << said[3];
}

// A slide may nest its groups as deep as its file allows: a million groups deep, with a script at
// the bottom, it is drawn and the script is still found and left out.
TEST(CDC, ADeeplyNestedSlideIsDrawnWithoutItsScript)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tvx-cdc-deepslide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto slide = folder / "Tief.sld";
    constexpr int kDepth = 1000000;
    {
        std::ofstream out(slide, std::ios::binary);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        for (int i = 0; i < kDepth; ++i)
            out << "<g>";
        out << "<script>alert(1)</script><line x2=\"1\"/>";
        for (int i = 0; i < kDepth; ++i)
            out << "</g>";
        out << "</svg>";
    }
    std::vector<std::string> said;
    host::app::uiDriver().setPrinter([&said](std::string_view line) { said.emplace_back(line); });
    CDC dc(100, 100);
    dc.drawImage(CRect(0, 0, 10, 10), CString(slide.string()));
    host::app::uiDriver().setPrinter(nullptr);
    const std::string svg = dc.toSvg();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(svg.find("alert"), std::string::npos);
    EXPECT_NE(svg.find("<line x2=\"1\"/>"), std::string::npos);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Tief.sld holds a script; it is left out."), std::string::npos)
        << said[0];
}
