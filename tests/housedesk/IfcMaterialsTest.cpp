// Material layers of an element and the name of its wall style, on small entity tables.
#include "housedesk/ifc/CIfcImporter.h"
#include "tests/housedesk/IfcTestTables.h"

#include <gtest/gtest.h>

namespace housedesk::ifc {
namespace {

// What one call of materialLayers leaves in its output arguments. The style name starts as a
// marker that no table can yield, so a name left untouched differs from an empty one or from
// "Standard".
struct IfcMaterialsResult {
    std::string styleName = "(unset)";
    std::vector<std::string> names;
    std::vector<double> thicknesses;
    std::vector<double> offsets;
};

// The wall #10 with the associations of `relations`; a metre file when `metres` is set.
IfcMaterialsResult ifcMaterialsOf(const std::string& entities, bool metres = false)
{
    // The wall #11 is there so that an association can name another element than the queried #10.
    // Ids 1, 2, 10 and 11 are taken here, and 90 and 91 in a metre file, so `entities` has to use
    // others.
    std::string table = "#1=IFCMATERIAL('Putz')\n"
                        "#2=IFCMATERIAL('Mauerwerk')\n"
                        "#10=IFCWALLSTANDARDCASE('w',$,'Wand',$,$,$,$,$)\n"
                        "#11=IFCWALLSTANDARDCASE('x',$,'Wand',$,$,$,$,$)\n" +
                        entities;
    // The entity strings end without a newline, so the units have to bring their own or they would
    // run into the last entity.
    if (metres)
        table += "\n#90=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)\n#91=IFCUNITASSIGNMENT((#90))";
    auto importer = ifcTestImporter(table);
    importer->scanStructure();
    // The scale is set only after the unit assignment has been read. A table without units has its
    // thicknesses taken as millimetres: 115. appears as 115 in the style name.
    if (metres) {
        EXPECT_TRUE(importer->readUnitAssignment("#91"));
        importer->setLengthScale();
    }
    IfcMaterialsResult result;
    importer->materialLayers("#10", result.styleName, result.names, result.thicknesses,
                             result.offsets);
    return result;
}

// Layers of 15 (plaster) and 240 (masonry) in the set "Aussenwand", used with the sense `sense`.
std::string ifcMaterialsUsage(const char* sense)
{
    // The association lists #11 before #10, so the wall has to be found at a later place in the
    // list too.
    return std::string("#3=IFCMATERIALLAYER(#1,15.,$)\n"
                       "#4=IFCMATERIALLAYER(#2,240.,$)\n"
                       "#5=IFCMATERIALLAYERSET((#3,#4),'Aussenwand')\n"
                       "#6=IFCMATERIALLAYERSETUSAGE(#5,.AXIS2.,") +
           sense +
           ",0.)\n"
           "#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#11,#10),#6)";
}

} // namespace

TEST(IfcMaterials, AUsageGivesTheLayersBoundariesOnItsSenseAndTheStyleName)
{
    struct Row {
        const char* sense;
        std::vector<double> offsets;
    };
    // A positive sense gives the near side of each layer, 0 and 0 + 15 = 15. A negative sense
    // gives the far side with a minus, -15 and -15 - 240 = -255.
    const Row rows[] = {{".POSITIVE.", {0, 15}}, {".NEGATIVE.", {-15, -255}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sense);
        const IfcMaterialsResult result = ifcMaterialsOf(ifcMaterialsUsage(r.sense));
        EXPECT_EQ(result.names, (std::vector<std::string>{"Putz", "Mauerwerk"}));
        EXPECT_EQ(result.thicknesses, (std::vector<double>{15, 240}));
        EXPECT_EQ(result.offsets, r.offsets);
        EXPECT_EQ(result.styleName, "Aussenwand_15_240");
    }
}

TEST(IfcMaterials, TheStyleNameComesFromTheSetOrTheOneMaterialWithTheThicknessesInMillimetres)
{
    struct Row {
        const char* name;
        std::string entities;
        bool metres;
        std::string styleName;
        std::vector<double> offsets;
    };
    // Without a usage the offsets are the running sums of the thicknesses in file units: 115, then
    // 115 + 240 = 355. Only the style name is scaled, so 0.24 in a metre file gives
    // "Mauerwerk_240" beside the offset 0.24. In the last row one layer is left once the set is
    // cut short, and the name comes from its material, not from the set name 'Wand'.
    const Row rows[] = {
        {"one named layer in a metre file",
         "#3=IFCMATERIALLAYER(#2,0.24,$)\n#5=IFCMATERIALLAYERSET((#3),'Wand')\n"
         "#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#5)",
         true,
         "Mauerwerk_240",
         {0.24}},
        {"a set without a name",
         "#3=IFCMATERIALLAYER(#1,115.,$)\n#4=IFCMATERIALLAYER(#2,240.,$)\n"
         "#5=IFCMATERIALLAYERSET((#3,#4),$)\n#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#5)",
         false,
         "MultiLayerWall_115_240",
         {115, 355}},
        {"one layer, empty set name",
         "#3=IFCMATERIALLAYER(#1,175.,$)\n#5=IFCMATERIALLAYERSET((#3),'')\n"
         "#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#5)",
         false,
         "Standard",
         {175}},
        {"decimals kept, zeros dropped",
         "#3=IFCMATERIALLAYER(#1,17.5,$)\n#4=IFCMATERIALLAYER(#2,175.0,$)\n"
         "#5=IFCMATERIALLAYERSET((#3,#4),'Leicht')\n#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#"
         "5)",
         false,
         "Leicht_17.5_175",
         {17.5, 192.5}},
        {"only a material: no style",
         "#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#1)\n"
         "#8=IFCMATERIALLIST((#1,#2))\n#9=IFCRELASSOCIATESMATERIAL('s',$,$,$,(#10),#8)",
         false,
         "(unset)",
         {}},
        {"another element's layers",
         "#3=IFCMATERIALLAYER(#1,115.,$)\n#5=IFCMATERIALLAYERSET((#3),'Wand')\n"
         "#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#11),#5)",
         false,
         "(unset)",
         {}},
        {"a layer without material ends the set",
         "#3=IFCMATERIALLAYER(#1,15.,$)\n#4=IFCMATERIALLAYER($,240.,$)\n"
         "#5=IFCMATERIALLAYERSET((#3,#4),'Wand')\n#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#5)",
         false,
         "Putz_15",
         {15}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const IfcMaterialsResult result = ifcMaterialsOf(r.entities, r.metres);
        // For the "(unset)" rows this shows that materialLayers did not write the name at all.
        EXPECT_EQ(result.styleName, r.styleName);
        EXPECT_EQ(result.offsets, r.offsets);
    }
    // A single material association gives its name and nothing else.
    const IfcMaterialsResult single =
        ifcMaterialsOf("#7=IFCRELASSOCIATESMATERIAL('r',$,$,$,(#10),#1)");
    // The name arrives even though no layer exists, so names can be longer than thicknesses.
    EXPECT_EQ(single.names, std::vector<std::string>{"Putz"});
    EXPECT_TRUE(single.thicknesses.empty());
}

} // namespace housedesk::ifc
