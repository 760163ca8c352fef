// The IFC files of other programs the tests read (the corpus, and the two files kept apart from
// it until their expectations were written), and the storeys their drawings get: the elevations
// in millimetres of the file's storeys (as its SOURCES.md gives them) that lie below the
// building's top.
#pragma once

#include "tests/support/Prerequisites.h"

#include <algorithm>
#include <filesystem>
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
        // Its ground floor lies at -600, the walls standing on its slab at -450 reach up to
        // the next storey; the roof storey at 3350 holds the roof up to 8983.
        {"House.ifc", {-600.0, 2850.0, 3350.0}},
        // In metres: "0 - Piano Terra" at 0, "1 - Piano Primo" at 3.1.
        {"CPM.ifc", {0.0, 3100.0}},
    };
    return elevations;
}

inline const std::filesystem::path& ifcCorpusFolder()
{
    static const std::filesystem::path folder = tvxtest::testdataDir() / "ifc";
    return folder;
}

// Every file of the corpus and of its neighbour folder "ifc-more", by name within each folder;
// empty when the corpus is absent.
inline std::vector<std::filesystem::path> ifcCorpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder :
         {ifcCorpusFolder(), tvxtest::testdataDir() / "ifc-more"}) {
        if (!std::filesystem::is_directory(folder))
            continue;
        std::vector<std::filesystem::path> here;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".ifc")
                here.push_back(entry.path());
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}

} // namespace housedesk::test
