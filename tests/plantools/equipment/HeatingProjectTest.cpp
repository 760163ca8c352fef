// Heating projects: the values of a radiator node by position, the valve settings handed to the
// heating calculation, and whole project files read into the project lists.
#include "plantools/equipment/HeatingProject.h"

#include "platform/basekit/CNode.h"
#include "platform/host/app/UiDriver.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using basekit::CNode;

TEST(HeatingProject, RadiatorValuesFollowTheirPositions)
{
    struct Case {
        const char* gd;
        const char* code;
        int length;
        double water;
    } cases[] = {
        // A two-letter code gets "U"; a shorter one becomes "ABU".
        {"0:0:1:1:600:1000::::::0:::::::::::::AB", "ABU", 1000, 0},
        {"0:0:1:1:600:1000::::::0:::::::::::::A", "ABU", 1000, 0},
        {"0:0:1:1:600:1000::::::0:::::::::::::VKO", "VKO", 1000, 0},
        // Water per metre: 1200 mm at 2.5 l/m; the 18th value adds to the length.
        {"0:0:1:1:600:1000::::::2.5::::::200::::M", "ABU", 1200, 3.0},
        // Per section: 1000 mm of 60 mm sections are 16 sections of 0.3 l.
        {"0:0:1:1:600:1000::::::0.3:::60:::::::S", "ABU", 1000, 4.8},
        // A section width of 0 counts no sections.
        {"0:0:1:1:600:1000::::::0.3:::0:::::::S", "ABU", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gd);
        CNode node("HEIZFLAECHE");
        node.AddLeaf("GD", c.gd);
        CHeizkoerper record;
        readHeizkoerperFromPro(node, record);
        EXPECT_EQ(record.connectionCode, c.code);
        EXPECT_EQ(record.length, c.length);
        EXPECT_NEAR(record.waterVolume, c.water, 1e-9);
        EXPECT_EQ(record.count, 1);
        EXPECT_EQ(record.height, 600);
    }
    // Without a "GD" leaf the code stays empty; "Room" fills the room fields.
    CNode node("HEIZFLAECHE");
    node.AddLeaf("Room", "2.04:Küche:21");
    node.AddLeaf("hkVentil", "V:1:2");
    CHeizkoerper record;
    readHeizkoerperFromPro(node, record);
    EXPECT_TRUE(record.connectionCode.IsEmpty());
    EXPECT_EQ(record.roomName, "Küche");
    EXPECT_EQ(record.roomTemperature, 21);
    EXPECT_EQ(record.valveText, "V:1:2");
}

namespace {

// The heating calculation as far as the valve settings go: it keeps what it was handed.
class ArmatureKeepingHeating : public CQxRnHeizung2 {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    void resetValveSettings() override { ++resets; }
    void setGlobalArmatures(const CNode& armatures) override
    {
        armatureCount = armatures.GetChildCount();
        firstArmature = armatures.GetChildCount() > 0 ? armatures.GetChild(0)->GetName() : "";
    }
    int resets = 0;
    int armatureCount = -1;
    CString firstArmature;
};

} // namespace

TEST(HeatingProject, ValveSettingsOutliveTheProjectTree)
{
    auto building = std::make_unique<CNode>("GEBAEUDE");
    CNode* armatures = building->AddChild("HKAUSLEGUNG")->AddChild("GlobalArmatures");
    armatures->AddChild("Thermostatventil");
    armatures->AddChild("Ruecklaufverschraubung");
    ASSERT_TRUE(readProGlobalArmatures(*building));
    // The project tree goes before the settings are handed on.
    building.reset();

    ArmatureKeepingHeating module;
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR",
                                           static_cast<CQxRnModuleExports*>(&module));
    passProGlobalArmaturesToHeating();
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", nullptr);
    EXPECT_EQ(module.resets, 1);
    EXPECT_EQ(module.armatureCount, 2);
    EXPECT_EQ(module.firstArmature, "Thermostatventil");
}

namespace {

// A project file written for one test, removed after it.
class ProjectFile {
public:
    explicit ProjectFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path() /
                 ("tvx-project-" + std::to_string(::getpid()) + ".pro"))
    {
        std::ofstream(m_path) << text;
    }
    ~ProjectFile() { std::filesystem::remove(m_path); }
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;
    CString path() const { return CString(m_path.string()); }

private:
    std::filesystem::path m_path;
};

const char* const kProjectBody = R"(
	<GEBAEUDE>
		<RootWarm>
			<STRANG>
				<FBHVERTEILER>
					ProEl=3:301::HKV Ost
					Exp=120.5:250:6:4800::::12.5
				</FBHVERTEILER>
			</STRANG>
		</RootWarm>
		<BAUABSCHNITT>
			Exp=BA1
			<GESCHOSS>
				Exp=EG
				<WOHNUNG>
					Exp=W1
					<RAUM>
						ProEl=0.01:0:0:Wohnen
						Exp=0.01:22
						<HEIZFLAECHE>
							ProEl=HK:1001
							Exp=Kermi:FKO:22
							GD=0:0:101:3:600:1200:100:::::2.5::::::::::M:::AB
							Room=9.99:Falsch:5
						</HEIZFLAECHE>
					</RAUM>
					<RAUM>
						ProEl=0.02:0:0:Flur
						<HEIZFLAECHE>
							GD=0:0:101:0:600:1000:100
						</HEIZFLAECHE>
						<HEIZFLAECHE>
							GD=0:0:101:1:500:1000:60:::::0.3:::60:::::::S
						</HEIZFLAECHE>
					</RAUM>
				</WOHNUNG>
				<RAUM>
					<HEIZFLAECHE>
						GD=0:0:101:1:600:1000:100
					</HEIZFLAECHE>
				</RAUM>
			</GESCHOSS>
		</BAUABSCHNITT>
	</GEBAEUDE>
	<KESSEL>
		<STRANG>
			<FBHVERTEILER>
				ProEl=4:401::HKV Keller
				Exp=80:120:4:2500
			</FBHVERTEILER>
		</STRANG>
	</KESSEL>
)";

std::string project(int version)
{
    return "<PROJEKT>\n\tVERSION=" + std::to_string(version) + kProjectBody + "</PROJEKT>\n";
}

} // namespace

TEST(HeatingProject, FilesBeforeVersionFiveAreRefusedWithTheirMessage)
{
    host::app::uiDriver().reset();
    projectRadiators().resize(2);
    ProjectFile old(project(4));
    EXPECT_FALSE(readProFile(old.path()));
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Unbekanntes Dateiformat!\nPRO-Dateien werden ab Version 4.0 erkannt.");
    EXPECT_TRUE(projectRadiators().empty());
    EXPECT_TRUE(projectManifolds().empty());
    // Not a tree at all: refused without a message.
    host::app::uiDriver().reset();
    ProjectFile broken("<PROJEKT>\n\t<GEBAEUDE>\n");
    EXPECT_FALSE(readProFile(broken.path()));
    EXPECT_TRUE(host::app::uiDriver().lastMessageBoxText().empty());
    host::app::uiDriver().reset();
}

TEST(HeatingProject, AProjectFillsTheRadiatorAndManifoldLists)
{
    ProjectFile file(project(5));
    ASSERT_TRUE(readProFile(file.path()));
    const std::vector<CHeizkoerper>& radiators = projectRadiators();
    // Three like radiators of the first surface, none of the count-0 surface, one of the last;
    // the room outside a flat gives none.
    ASSERT_EQ(radiators.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(radiators[i].count, 1);
        EXPECT_EQ(radiators[i].elementNumber, 1001);
        EXPECT_EQ(radiators[i].connectionCode, "ABU");
        EXPECT_NEAR(radiators[i].waterVolume, 3.0, 1e-9); // 1200 mm at 2.5 l/m
        // The room's values win over the surface's own.
        EXPECT_EQ(radiators[i].roomNumber, "0.01");
        EXPECT_EQ(radiators[i].roomName, "Wohnen");
        EXPECT_EQ(radiators[i].roomTemperature, 22);
        EXPECT_EQ(radiators[i].sectionNumber, "BA1");
        EXPECT_EQ(radiators[i].storeyNumber, "EG");
        EXPECT_EQ(radiators[i].flatNumber, "W1");
    }
    // 1000 mm of 60 mm sections: 16 of 0.3 l. A room without values keeps the temperature before.
    EXPECT_NEAR(radiators[3].waterVolume, 4.8, 1e-9);
    EXPECT_EQ(radiators[3].roomName, "Flur");
    EXPECT_EQ(radiators[3].roomTemperature, 22);

    const std::vector<CFBHVerteiler>& manifolds = projectManifolds();
    ASSERT_EQ(manifolds.size(), 2u);
    EXPECT_EQ(manifolds[0].name, "HKV Ost");
    EXPECT_DOUBLE_EQ(manifolds[0].pressureLoss, 25000); // 250 mbar
    EXPECT_EQ(manifolds[0].circuits, 6);
    EXPECT_DOUBLE_EQ(manifolds[0].waterVolume, 12.5);
    EXPECT_EQ(manifolds[1].name, "HKV Keller"); // under a boiler
    EXPECT_EQ(manifolds[1].number, 4);

    // The shipped project reads as well.
    const std::filesystem::path shipped =
        std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
    ASSERT_TRUE(readProFile(CString(shipped.string())));
    EXPECT_FALSE(projectRadiators().empty());
    clearProjectLists();
    EXPECT_TRUE(projectRadiators().empty());
}

TEST(HeatingProject, AProjectOfMoreRadiatorsThanAnyoneDrawsIsRefused)
{
    host::app::uiDriver().reset();
    std::string text = project(5);
    // The first surface's count of 3 becomes one beyond the bound.
    text.replace(text.find("GD=0:0:101:3:"), 13, "GD=0:0:101:100000:");
    ProjectFile file(text);
    EXPECT_FALSE(readProFile(file.path()));
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Das Projekt hat mehr als 100000 Heizkörper.");
    EXPECT_TRUE(projectRadiators().empty());
    EXPECT_TRUE(projectManifolds().empty());
    host::app::uiDriver().reset();
}
