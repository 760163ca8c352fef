// Tests of the application manager's lists and of running a module's component definitions.
#include "platform/frame3dui/tvxApplicationManager.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

namespace {

host::db::Database* g_seenWorking = nullptr;

void components()
{
    g_seenWorking = host::db::workingDatabase();
    FrameworkHelpers::appendKomponente("Heizkörper", "HEIZKP", "HEIZKP", 7, 25);
}

int prepare(CDC*, CPrintInfo*, const std::vector<host::db::ObjectId>&, int& pages)
{
    pages = 1;
    return 1;
}

class tvxApplicationManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* app : {"plantools19", "bathsuite19"})
            manager().removeEntriesOf(app);
    }
    static tvxApplicationManager& manager() { return tvxApplicationManager::instance(); }
};

TEST_F(tvxApplicationManagerTest, ApplicationInformationIsKeptOncePerApplication)
{
    EXPECT_TRUE(manager().appendAppInfo("plantools19", "Planungs-Modul", 8.01, 0, nullptr, nullptr,
                                        nullptr, nullptr));
    EXPECT_TRUE(manager().appendAppInfo("plantools19", "Planung", 8.02, 0, nullptr, &components,
                                        nullptr, nullptr));
    ASSERT_NE(manager().findAppInfo("plantools19"), nullptr);
    EXPECT_EQ(manager().findAppInfo("plantools19")->display, CString("Planung"));
    EXPECT_DOUBLE_EQ(manager().findAppInfo("plantools19")->version, 8.02);
    EXPECT_FALSE(
        manager().appendAppInfo("", "ohne Namen", 1.0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(manager().removeAppInfo("plantools19"));
    EXPECT_FALSE(manager().removeAppInfo("plantools19"))
        << "removing without an earlier append reports false";
}

TEST_F(tvxApplicationManagerTest, CommandGroupsAndPrintTopics)
{
    manager().addSupportedCmdGroup("plantools19", "Planung Heizung 2D",
                                   AppMan::GetDisplayString("Planung Heizung 2D"));
    manager().addSupportedCmdGroup("plantools19", "Planung Heizung 2D", "Heizung");
    manager().addSupportedCmdGroup("bathsuite19", "Konstruktion Badplanung 3D", "Bad");
    EXPECT_EQ(manager().supportedCmdGroups().size(), 2u);
    EXPECT_EQ(manager().supportedCmdGroups()[0].display, CString("Heizung"));

    manager().appendPrintthema("plantools19", "Planung", "Stückliste", 0, 1, "TXT|ASCII-Ausgabe",
                               &prepare, nullptr, nullptr, nullptr, 0);
    manager().appendPrintthema("bathsuite19", "3D Badgestaltung", "Sägeliste - sortiert", 0, 1,
                               "TXT|ASCII-Ausgabe", nullptr, nullptr, nullptr, nullptr, 0);
    const frame3dui::PrintTopic* topic = manager().findPrintthema("plantools19", "Stückliste");
    ASSERT_NE(topic, nullptr);
    int pages = 0;
    EXPECT_EQ(topic->prepare(nullptr, nullptr, {}, pages), 1);
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(manager().removePrintthema("bathsuite19", "Beplankungsliste")) << "never added";
    EXPECT_TRUE(manager().removePrintthema("plantools19", "Stückliste"));
    EXPECT_EQ(manager().findPrintthema("plantools19", "Stückliste"), nullptr);

    manager().removeEntriesOf("bathsuite19");
    EXPECT_EQ(manager().supportedCmdGroups().size(), 1u);
    EXPECT_TRUE(manager().printThemen().empty());
}

TEST_F(tvxApplicationManagerTest, ComponentsAreDefinedInTheDrawingGiven)
{
    host::db::Database working;
    host::db::Database other;
    host::db::setWorkingDatabase(&working);
    manager().appendAppInfo("plantools19", "Planung", 8.01, 0, nullptr, &components, nullptr,
                            nullptr);
    manager().defineComponents("plantools19", &other);
    EXPECT_EQ(g_seenWorking, &other);
    EXPECT_EQ(host::db::workingDatabase(), &working) << "the working drawing is put back";
    EXPECT_TRUE(tvxKomponentenManager::instance().getAtDictkuerzel("HEIZKP", &other));
    EXPECT_FALSE(tvxKomponentenManager::instance().getAtDictkuerzel("HEIZKP", &working));
    host::db::setWorkingDatabase(nullptr);
}

} // namespace
