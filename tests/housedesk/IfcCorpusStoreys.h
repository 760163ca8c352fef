// The storeys of the IFC test corpus: their elevations in millimetres, as its SOURCES.md gives
// them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace housedesk::test {

inline const std::map<std::string, std::vector<double>>& ifcCorpusStoreyElevations()
{
    static const std::map<std::string, std::vector<double>> elevations{
        {"IfcOpenHouse_IFC4.ifc", {0.0}},
        {"NewlinesInStrings.ifc", {}},
        {"P1_cm.ifc", {0.0}},
        {"Roof-01_BCAD.ifc", {0.0, 4000.0}},
        {"acad2010_objects.ifc", {}},
        {"building_element_configuration_wall.ifc", {0.0}},
        {"project0-openings.ifc", {0.0}},
        {"revit2011_wall1.ifc", {0.0}},
        {"tested_sample_project.ifc", {0.0, 3000.0}},
    };
    return elevations;
}

} // namespace housedesk::test
