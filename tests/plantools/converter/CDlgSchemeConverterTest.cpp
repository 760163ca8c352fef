// The command SchemeConverter and its dialog: 3D drawings only, the net type from the active
// trade, the configuration loaded from and written into the drawing, the status line and
// "Berechnen" through the calculation module, and "Erstellen" on a net read through it.
#include "plantools/converter/CDlgSchemeConverter.h"

#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "tests/plantools/converter/ConverterFixture.h"

#include <gtest/gtest.h>

namespace {

using plantools::converter::converterNetType;

class CDlgSchemeConverterTest : public ConverterFixture {
protected:
    void SetUp() override
    {
        ConverterFixture::SetUp();
        host::app::uiDriver().reset();
        m_store->make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    }
    void TearDown() override
    {
        converterNetType() = -1;
        host::app::uiDriver().reset();
        ConverterFixture::TearDown();
    }
    static void activateTrade(const char* key)
    {
        tvxGewerkRecord trade;
        trade.dictKey = trade.layerKey = trade.designation = key;
        ASSERT_TRUE(tvxGewerkeManager::instance().appendRec(trade).ok());
        ASSERT_TRUE(tvxGewerkeManager::instance().setActSelection(key).ok());
    }
    CString stored(int netType)
    {
        CString text;
        m_store->get(getScConfigKey(netType), text, 0);
        return text;
    }
    // The dialog run modally for the net type on the queued answers; its result.
    INT_PTR run(int netType, std::vector<std::string> buttons)
    {
        converterNetType() = netType;
        for (const std::string& button : buttons)
            host::app::uiDriver().queueDialogAnswer({"DlgSchemeConverter", {}, button});
        m_config.getEngine()->setStandardDataFolder(CString(shippedData().string() + "/"));
        m_dialog = std::make_unique<CDlgSchemeConverter>(&m_config, nullptr);
        return m_dialog->DoModal();
    }
    CString status() const
    {
        return m_dialog->GetDlgItem(CDlgSchemeConverter::kStatus)->GetWindowText();
    }

    CScConfig m_config;
    std::unique_ptr<CDlgSchemeConverter> m_dialog;
};

TEST_F(CDlgSchemeConverterTest, TheCommandRunsOnlyIn3dDrawingsOfAKnownTrade)
{
    host::app::UiDriver& ui = host::app::uiDriver();
    // Plan and scheme drawings: the message, no dialog.
    for (int type : {0, 1}) {
        m_store->make_set("FR3D_ZEICHNUNGSTYP", type, 0);
        ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Schliessen"});
        plantools::converter::schemeConverterCommand();
        EXPECT_EQ(ui.lastMessageBoxText(), "Der Schemakonverter funktioniert nur in "
                                           "3D-Zeichnungen.\nBitte stellen Sie zunächst den "
                                           "Zeichnungstyp um.");
        EXPECT_EQ(ui.pendingDialogAnswers(), 1u);
        ui.reset();
    }
    // A trade key beginning with A: the sewerage net. Without its calculation module "Erstellen"
    // says why and changes nothing; the dialog stays open.
    m_store->make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    activateTrade("A");
    ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Erstellen"});
    ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Schliessen"});
    plantools::converter::schemeConverterCommand();
    EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    EXPECT_EQ(ui.lastMessageBoxText(), "Für das Rohrnetz Abwasser ist kein Berechnungsmodul "
                                       "geladen: ohne berechnetes Rohrnetz entsteht kein Schema.");
    EXPECT_TRUE(stored(3).IsEmpty());
    EXPECT_TRUE(stored(1).IsEmpty());
    EXPECT_EQ(converterNetType(), -1);
    // With the module the configuration is written even though the conversion then fails.
    publish(3);
    ui.reset();
    ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Erstellen"});
    ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Schliessen"});
    plantools::converter::schemeConverterCommand();
    CScConfig read;
    EXPECT_TRUE(read.fromString(stored(3), 3)) << stored(3).GetString();

    // A trade without a net: nothing happens.
    activateTrade("X");
    ui.queueDialogAnswer({"DlgSchemeConverter", {}, "Schliessen"});
    plantools::converter::schemeConverterCommand();
    EXPECT_EQ(ui.pendingDialogAnswers(), 1u);
}

TEST_F(CDlgSchemeConverterTest, AStoredConfigurationIsTakenOrRefusedWithItsReason)
{
    host::app::UiDriver& ui = host::app::uiDriver();
    // A record of a newer program: the reason, then a new configuration.
    m_store->make_set(getScConfigKey(1), "<Root>\nVersion#i=1\nNetType#i=1\n</Root>\n", 0);
    EXPECT_EQ(run(1, {"Schliessen"}), 1);
    EXPECT_EQ(ui.lastMessageBoxText(), "Dieses Schema wurde mit einer höheren Programmversion "
                                       "erstellt.");
    EXPECT_EQ(m_config.getNetType(), 1);
    EXPECT_FALSE(m_config.isChanged());
    // The gas record in a heating drawing's key: refused as well.
    ui.reset();
    m_store->make_set(getScConfigKey(1), "<Root>\nVersion#i=0\nNetType#i=2\n</Root>\n", 0);
    EXPECT_EQ(run(1, {"Schliessen"}), 1);
    EXPECT_EQ(ui.lastMessageBoxText(), "Diese Datei enthält ein unpassendes Strangschema.");
    // Its own record: taken without a word; the Test button is hidden.
    ui.reset();
    m_store->make_set(getScConfigKey(1), "<Root>\nVersion#i=0\nNetType#i=1\n</Root>\n", 0);
    EXPECT_EQ(run(1, {"Schliessen"}), 1);
    EXPECT_TRUE(ui.lastMessageBoxText().empty());
    EXPECT_FALSE(m_dialog->GetDlgItem(CDlgSchemeConverter::kTest)->IsWindowVisible());
    EXPECT_EQ(m_dialog->GetWindowText(), "Schemagenerator");
}

TEST_F(CDlgSchemeConverterTest, TheStatusLineAndTheCalculation)
{
    host::app::UiDriver& ui = host::app::uiDriver();
    // Without a module the status keeps its text and "Berechnen" says why it does nothing.
    EXPECT_EQ(run(1, {"Berechnen", "Schliessen"}), 1);
    EXPECT_EQ(status(), "Static");
    EXPECT_EQ(ui.lastMessageBoxText(), "Für das Rohrnetz Heizung ist kein Berechnungsmodul "
                                       "geladen: das Rohrnetz kann nicht berechnet werden.");
    ui.reset();

    publish(1);
    EXPECT_EQ(run(1, {"Schliessen"}), 1);
    EXPECT_EQ(status(), "Rohrnetz muss berechnet werden.");
    EXPECT_EQ(run(1, {"Berechnen", "Schliessen"}), 1);
    EXPECT_EQ(m_module.resets, 1);
    EXPECT_EQ(m_module.calculations, 1);
    EXPECT_EQ(status(), "Rohrnetz ist berechnet worden.");
    EXPECT_TRUE(ui.lastMessageBoxText().empty());

    m_module.calculationWorks = false;
    EXPECT_EQ(run(1, {"Berechnen", "Schliessen"}), 1);
    EXPECT_EQ(ui.lastMessageBoxText(), "CalcNet Failed.");
    EXPECT_EQ(status(), "Rohrnetz muss berechnet werden.");
}

TEST_F(CDlgSchemeConverterTest, ErstellenReadsTheNetAndNeedsTheDrawingSaved)
{
    host::app::UiDriver& ui = host::app::uiDriver();
    publish(1);
    m_module.net = "<N>\n<Bauteile>\n<Bt>\nPtr=1\n<Ans>\nConnId=77\n</Ans>\n</Bt>\n</Bauteile>\n"
                   "<Anlagen>\n<Anl>\n<Fl>\n<Ts>\nPtr=5\n<Bt>\nPtr=1\n</Bt>\n</Ts>\n</Fl>\n</Anl>\n"
                   "</Anlagen>\n</N>\n";
    EXPECT_EQ(run(1, {"Erstellen", "Schliessen"}), 1);
    EXPECT_TRUE(said("ConnId '77' nennt kein Bauteil des Rohrnetzes."));
    EXPECT_TRUE(said("Rohrnetz gelesen: 1 Bauteile, 1 Anschlüsse, 1 Anlagen, 1 Fließwege, "
                     "1 Teilstrecken."));
    // A drawing that has no file yet has nothing to copy: the user is told, the dialog stays.
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Die Zeichnung muss gespeichert sein, bevor ihr Schema erstellt werden kann.");
    EXPECT_EQ(stored(1), [] {
        CScConfig heating;
        heating.startNew(1);
        CString text;
        heating.toString(text);
        return text;
    }());

    // A net without components: its reason in a message; the dialog stays open.
    m_module.net = "<N>\n<Anlagen>\n</Anlagen>\n</N>\n";
    EXPECT_EQ(run(1, {"Erstellen", "Schliessen"}), 1);
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Das Rohrnetz kann nicht gelesen werden:\nDas Rohrnetz enthält keine \"Bauteile\".");
    // "Test" ends the dialog with 2.
    EXPECT_EQ(run(1, {"Test"}), 2);
}

} // namespace
