// InsertText: the picked point, line breaks, height and layer.
#include "platform/cadkitarx/InsertText.h"

#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

// Feeds InsertText a typed point and reads the new MText back by its id; an empty text or a
// missing answer gives a null id.
TEST(InsertText, PlacesTheTextWhereTheUserPicks)
{
    TestDrawing drawing;
    auto& ed = host::editor::editor();
    ed.reset();
    // The height of 3.5 checked below comes from this variable.
    ASSERT_TRUE(ed.sysVars().set("TEXTSIZE", 3.5));
    ed.commandLine().paste("10,20\n");
    host::db::ObjectId id = InsertText("Zeile 1||Zeile 2", "TEXTE", 0, 0);
    ASSERT_FALSE(id.isNull());
    host::db::ObjectPtr<host::db::MText> text(id);
    ASSERT_TRUE(text);
    // Each "||" becomes \P, the paragraph break in MText contents.
    EXPECT_EQ(text->contents(), "Zeile 1\\PZeile 2");
    EXPECT_EQ(text->location(), host::geom::Point3d(10, 20, 0));
    EXPECT_EQ(text->textHeight(), 3.5);
    EXPECT_EQ(text->layer(), "TEXTE");
    text.close();

    // The first call used up the only queued point, so this prompt finds no answer.
    EXPECT_TRUE(InsertText("abgebrochen").isNull()); // no input: cancelled
    EXPECT_TRUE(InsertText("").isNull());
    ed.reset();
}
