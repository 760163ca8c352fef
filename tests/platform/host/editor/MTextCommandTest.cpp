// MTEXT on a drawing: the box from its corners or a width, the justification, height, rotation
// and style options, the typed lines kept as characters, and no text for no line.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/db/MText.h"

#include <cmath>
#include <string>
#include <vector>

using host::db::MText;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

using MTextCommand = HostFixture;

TEST_F(MTextCommand, TheBoxTheOptionsAndTheLinesMakeTheText)
{
    struct Row {
        const char* name;
        std::vector<std::string> answers; // after MTEXT, up to the text's lines
        Point3d location;
        double width;
        MText::Attachment attachment;
        double height;
        Vector3d direction;
    };
    using A = MText::Attachment;
    const Vector3d x = Vector3d::kXAxis;
    const Row rows[] = {
        {"two corners: the text hangs from the top left",
         {"10,100", "210,40"},
         {10, 100, 0},
         200,
         A::TopLeft,
         2.5,
         x},
        {"corners picked the other way round: the same box",
         {"210,40", "10,100"},
         {10, 100, 0},
         200,
         A::TopLeft,
         2.5,
         x},
        {"middle centre: the box's middle",
         {"10,100", "J", "MC", "210,40"},
         {110, 70, 0},
         200,
         A::MiddleCenter,
         2.5,
         x},
        {"bottom right: the box's lower right corner",
         {"10,100", "J", "BR", "210,40"},
         {210, 40, 0},
         200,
         A::BottomRight,
         2.5,
         x},
        {"a width instead of the corner",
         {"10,100", "W", "150"},
         {10, 100, 0},
         150,
         A::TopLeft,
         2.5,
         x},
        // Turned by 90 degrees the box's x runs up and its y to the left: from 0,0 to -50,100 it
        // is 100 wide and its top lies 50 to the left.
        {"turned by 90 degrees",
         {"0,0", "R", "90", "-50,100"},
         {-50, 0, 0},
         100,
         A::TopLeft,
         2.5,
         Vector3d::kYAxis},
        // Last: the height typed stays TEXTSIZE for the texts after it.
        {"a height typed before the corner",
         {"10,100", "H", "5", "210,40"},
         {10, 100, 0},
         200,
         A::TopLeft,
         5,
         x},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines{"MTEXT"};
        lines.insert(lines.end(), row.answers.begin(), row.answers.end());
        lines.insert(lines.end(), {"Erste Zeile", "Zweite Zeile", ""});
        ASSERT_EQ(run(lines), 0);
        ObjectPtr<MText> text(all<MText>().back());
        EXPECT_LT(text->location().distanceTo(row.location), 1e-9)
            << text->location().x << "," << text->location().y;
        EXPECT_NEAR(text->width(), row.width, 1e-9);
        EXPECT_EQ(text->attachment(), row.attachment);
        EXPECT_DOUBLE_EQ(text->textHeight(), row.height);
        EXPECT_TRUE(text->direction().isEqualTo(row.direction));
        EXPECT_EQ(text->contents(), "Erste Zeile\\PZweite Zeile");
        EXPECT_EQ(text->textStyle(), db().textstyle());
    }
    // The height typed is kept for the next text.
    EXPECT_EQ(ed().sysVars().getReal("TEXTSIZE"), 5.0);
}

TEST_F(MTextCommand, AStyleOfItsOwnHeightTheTypedCharactersAndNoLine)
{
    ASSERT_EQ(run({"-STYLE", "NORM", "isocp.shx", "3.5", "1", "0", "", "", ""}), 0);
    ASSERT_EQ(run({"-STYLE", "Standard", "", "0", "", "", "", "", ""}), 0);
    const ObjectId norm = db().findTextStyle("NORM");
    // The style named takes its own height; backslashes and braces typed stay characters.
    ASSERT_EQ(run({"MTEXT", "0,0", "S", "NORM", "100,-20", "70\\55 {max.}", ""}), 0);
    ObjectPtr<MText> text(all<MText>().back());
    EXPECT_EQ(text->textStyle(), norm);
    EXPECT_DOUBLE_EQ(text->textHeight(), 3.5);
    EXPECT_EQ(text->contents(), "70\\\\55 \\{max.\\}");
    text.close();
    // No line typed: no text; a style the drawing lacks is named and the text keeps its own.
    const std::size_t before = all<MText>().size();
    EXPECT_EQ(run({"MTEXT", "0,0", "S", "KURSIV", "100,-20", ""}), 0);
    EXPECT_TRUE(said("Cannot find text style \"KURSIV\"."));
    EXPECT_EQ(all<MText>().size(), before);
}

} // namespace
