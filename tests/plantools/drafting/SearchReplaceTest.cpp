// Tests of ERSETZEN: the replacement rule over a table of texts, and the command over a drawing
// as a user runs it: whole drawing or selection, attributes and block contents left alone, a
// long multiline text replaced throughout, texts taken from the drawing, and what it says.
#include "plantools/drafting/commands/SearchReplace.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using plantools::drafting::replaceAllOccurrences;

namespace {

TEST(ReplaceAllOccurrences, TableOfTexts)
{
    struct Case {
        std::string text, search, replacement;
        bool matchCase;
        std::string expected;
        int count;
    } cases[] = {
        {"Dn 20", "DN", "dn", false, "dn 20", 1},
        {"Dn 20", "DN", "dn", true, "Dn 20", 0},
        {"axbx", "x", "xx", true, "axxbxx", 2}, // the inserted text is not searched again
        {"DN 20 / DN 25", "DN ", "", true, "20 / 25", 2},
        {"größe Größe", "GRÖSSE", "x", false, "größe Größe", 0},
        {"Größe größe", "GRÖßE", "Maß", false, "Maß Maß", 2},
        {"aaa", "aa", "b", true, "ba", 1},
        {"abc", "", "x", true, "abc", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(replaceAllOccurrences(text, c.search, c.replacement, c.matchCase), c.count)
            << c.text << " / " << c.search;
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
    }
}

class SearchReplaceTest : public StoreHostFixture {
protected:
    SearchReplaceTest() : StoreHostFixture("tvx_ersetzen") {}

    static void run(const std::vector<std::string>& lines)
    {
        host::editor::Editor& editor = host::editor::editor();
        editor.commandStack().addCommand("ERSTEST", "ERSTEST", "ERSTEST", 0,
                                         [] { plantools::drafting::ersetzenCommand(); });
        std::vector<std::string> script = {"ERSTEST"};
        script.insert(script.end(), lines.begin(), lines.end());
        editor.commandLine().appendScript(script, "test");
        editor.runInput();
        editor.commandStack().removeGroup("ERSTEST");
    }

    ObjectId add(std::unique_ptr<host::db::Entity> e, ObjectId owner = {})
    {
        ObjectPtr<host::db::BlockTableRecord> space(owner.isNull() ? m_db->modelSpaceId() : owner,
                                                    OpenMode::ForWrite);
        e->setDatabaseDefaults(*m_db);
        return *space->appendEntity(std::move(e));
    }

    ObjectId text(const Point3d& at, const std::string& s, ObjectId owner = {})
    {
        return add(std::make_unique<host::db::Text>(at, s, 10), owner);
    }

    std::string textOf(ObjectId id) const
    {
        ObjectPtr<host::db::Entity> e(id);
        if (const auto* m = dynamic_cast<const host::db::MText*>(e.get()))
            return m->contents();
        return dynamic_cast<const host::db::Text*>(e.get())->textString();
    }

    void settings(const std::string& search, const std::string& replacement, int select = 0)
    {
        m_store->make_set("SEARCHSTRING", CString(search), 2);
        m_store->make_set("REPLACESTRING", CString(replacement), 2);
        m_store->make_set("REPLACESELECT", select, 2);
    }
};

TEST_F(SearchReplaceTest, WholeDrawingLeavesAttributesAndBlockContentsAlone)
{
    const ObjectId a = text({0, 0, 0}, "Dn 20");
    const ObjectId b = text({0, 100, 0}, "DN 25 und dn 32");
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SCHILD"));
    }
    const ObjectId inside = text({0, 0, 0}, "DN 40", block);
    const ObjectId ref = add(std::make_unique<host::db::BlockReference>(Point3d(500, 0, 0), block));
    ObjectId attribute;
    {
        ObjectPtr<host::db::BlockReference> r(ref, OpenMode::ForWrite);
        attribute = *r->appendAttribute(
            std::make_unique<host::db::Attribute>(Point3d(500, 0, 0), "DN 50", "NENN", 10));
    }
    settings("DN", "dn");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({""});
    EXPECT_EQ(textOf(a), "dn 20");
    EXPECT_EQ(textOf(b), "dn 25 und dn 32");
    EXPECT_EQ(textOf(inside), "DN 40");
    EXPECT_EQ(textOf(attribute), "DN 50");
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "2 Element(e) ersetzt.");
}

TEST_F(SearchReplaceTest, LongMultilineTextIsReplacedThroughout)
{
    std::string contents;
    while (contents.size() < 600)
        contents += "Rohr DN 20\\P";
    auto note = std::make_unique<host::db::MText>();
    note->setLocation({0, 0, 0});
    note->setTextHeight(10);
    note->setContents(contents);
    const ObjectId id = add(std::move(note));
    settings("DN 20", "DN 25");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({""});
    std::string expected = contents;
    replaceAllOccurrences(expected, "DN 20", "DN 25", true);
    EXPECT_EQ(textOf(id), expected);
    EXPECT_EQ(textOf(id).find("DN 20"), std::string::npos);
    EXPECT_GE(textOf(id).size(), 600u);
}

TEST_F(SearchReplaceTest, NothingMatchingSaysSoAndChangesNothing)
{
    const ObjectId a = text({0, 0, 0}, "Heizung");
    settings("Kaelte", "Wärme");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({""});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Kein passendes Element gefunden!");
    EXPECT_EQ(textOf(a), "Heizung");
}

TEST_F(SearchReplaceTest, EmptySearchTextIsRefused)
{
    const ObjectId a = text({0, 0, 0}, "Heizung");
    settings("", "x");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({""});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Kein Suchtext angegeben!");
    EXPECT_EQ(textOf(a), "Heizung");
}

TEST_F(SearchReplaceTest, SelectionModeChangesOnlyTheChosenTexts)
{
    const ObjectId a = text({0, 0, 0}, "x1");
    const ObjectId b = text({0, 1000, 0}, "x2");
    settings("x", "y", 1);
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({"", "2,0", ""});
    EXPECT_EQ(textOf(a), "y1");
    EXPECT_EQ(textOf(b), "x2");
}

TEST_F(SearchReplaceTest, TextsAreTakenFromTheDrawingAndOverlongOnesRefused)
{
    text({0, 0, 0}, "Vorlauf");
    text({0, 100, 0}, std::string(300, 'a'));
    settings("", "");
    run({"Suche", "2,0"});
    EXPECT_EQ(m_store->getString("SEARCHSTRING", 2).str(), "Vorlauf");
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    run({"Ersetze", "2,100"});
    EXPECT_EQ(m_store->getString("REPLACESTRING", 2).str(), "");
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("zu lang"), std::string::npos);
}

} // namespace
