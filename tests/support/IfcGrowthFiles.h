// IFC files that grow with a count, made for the tests and the benchmarks of the import's cost:
// doors standing in no wall, and storeys whose walls stand over one another.
#pragma once

#include <cstdio>
#include <string>

namespace tvxtest {

// The head of a project in millimetres with its site and building, ready for storeys.
inline constexpr const char* kIfcGrowthHead =
    "ISO-10303-21;\nHEADER;\nFILE_NAME('bench','');\nENDSEC;\nDATA;\n"
    "#1=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
    "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n"
    "#4=IFCSITE('s',$,'S',$,$,$,$,$,.ELEMENT.,$,$,$,$,$);\n"
    "#5=IFCBUILDING('b',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
    "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
    "#20=IFCCARTESIANPOINT((0.,0.,0.));\n#21=IFCAXIS2PLACEMENT3D(#20,$,$);\n"
    "#22=IFCDIRECTION((0.,0.,1.));\n";

// One storey holding `doors` doors that stand in no wall (each left out and named in the report).
inline std::string ifcStandaloneDoorsFile(int doors)
{
    std::string out = kIfcGrowthHead;
    out += "#10=IFCLOCALPLACEMENT($,#21);\n"
           "#11=IFCBUILDINGSTOREY('g0',$,'EG',$,$,#10,$,$,.ELEMENT.,0.);\n"
           "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#11));\n";
    std::string list;
    char line[160];
    for (int k = 0; k < doors; ++k) {
        std::snprintf(line, sizeof line, "#%d=IFCDOOR('d%d',$,'Tuer %d',$,$,#10,$,$,2100.,900.);\n",
                      1000 + k, k, k);
        out += line;
        list += (k ? ",#" : "#") + std::to_string(1000 + k);
    }
    out += "#12=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(" + list + "),#11);\n";
    out += "ENDSEC;\nEND-ISO-10303-21;\n";
    return out;
}

// `storeys` storeys 3000 apart, each with four walls round the same 5000 x 5000 square: the walls
// of every storey stand over those of the others.
inline std::string ifcStackedStoreysFile(int storeys)
{
    std::string out = kIfcGrowthHead;
    // The wall's body and axis along its x, and the four corners with the wall's direction there.
    out += "#23=IFCCARTESIANPOINT((2500.,0.));\n#24=IFCAXIS2PLACEMENT2D(#23,$);\n"
           "#25=IFCRECTANGLEPROFILEDEF(.AREA.,$,#24,5000.,240.);\n"
           "#26=IFCEXTRUDEDAREASOLID(#25,#21,#22,2800.);\n"
           "#27=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#26));\n"
           "#28=IFCCARTESIANPOINT((0.,0.));\n#29=IFCCARTESIANPOINT((5000.,0.));\n"
           "#30=IFCPOLYLINE((#28,#29));\n#31=IFCSHAPEREPRESENTATION($,'Axis','Curve2D',(#30));\n"
           "#32=IFCPRODUCTDEFINITIONSHAPE($,$,(#31,#27));\n"
           "#40=IFCDIRECTION((1.,0.,0.));\n#41=IFCDIRECTION((0.,1.,0.));\n"
           "#42=IFCDIRECTION((-1.,0.,0.));\n#43=IFCDIRECTION((0.,-1.,0.));\n"
           "#44=IFCCARTESIANPOINT((5000.,0.,0.));\n#45=IFCCARTESIANPOINT((5000.,5000.,0.));\n"
           "#46=IFCCARTESIANPOINT((0.,5000.,0.));\n"
           "#50=IFCAXIS2PLACEMENT3D(#20,#22,#40);\n#51=IFCAXIS2PLACEMENT3D(#44,#22,#41);\n"
           "#52=IFCAXIS2PLACEMENT3D(#45,#22,#42);\n#53=IFCAXIS2PLACEMENT3D(#46,#22,#43);\n";
    std::string storeyList;
    char line[400];
    long next = 1000;
    for (int s = 0; s < storeys; ++s) {
        const long point = next++, axes = next++, placement = next++, storey = next++;
        std::snprintf(line, sizeof line,
                      "#%ld=IFCCARTESIANPOINT((0.,0.,%d.));\n#%ld=IFCAXIS2PLACEMENT3D(#%ld,$,$);\n"
                      "#%ld=IFCLOCALPLACEMENT($,#%ld);\n"
                      "#%ld=IFCBUILDINGSTOREY('g%d',$,'G%d',$,$,#%ld,$,$,.ELEMENT.,%d.);\n",
                      point, s * 3000, axes, point, placement, axes, storey, s, s, placement,
                      s * 3000);
        out += line;
        storeyList += (s ? ",#" : "#") + std::to_string(storey);
        std::string walls;
        for (int w = 0; w < 4; ++w) {
            const long wallPlacement = next++, wall = next++;
            std::snprintf(line, sizeof line,
                          "#%ld=IFCLOCALPLACEMENT(#%ld,#%d);\n"
                          "#%ld=IFCWALLSTANDARDCASE('w%d_%d',$,'W',$,$,#%ld,#32,$);\n",
                          wallPlacement, placement, 50 + w, wall, s, w, wallPlacement);
            out += line;
            walls += (w ? ",#" : "#") + std::to_string(wall);
        }
        std::snprintf(line, sizeof line, "#%ld=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(",
                      next++);
        out += line + walls + "),#" + std::to_string(storey) + ");\n";
    }
    out += "#9=IFCRELAGGREGATES('r',$,$,$,#5,(" + storeyList + "));\n";
    out += "ENDSEC;\nEND-ISO-10303-21;\n";
    return out;
}

} // namespace tvxtest
