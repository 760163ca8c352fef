// The storeys that the drawings of the IFC test corpus get: the elevations in millimetres of the
// file's storeys (as its SOURCES.md gives them) that lie below the building's top.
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
        // Its second storey, at 3000, holds a floor slab only and lies at the top of its walls.
        {"tested_sample_project.ifc", {0.0}},
    };
    return elevations;
}

} // namespace housedesk::test
