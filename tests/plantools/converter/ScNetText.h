// Test helper: the tree text a calculation module hands the scheme converter for a net of
// entities drawn by a test, each connection linked to the component that has a point there.
#pragma once

#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace sctest {

// One component: its entity, its connection points, and its kind for the module (1 end
// component, 2 bend, 3 branch component, 0 none).
struct tNetPart {
    host::db::ObjectId id;
    std::vector<host::geom::Point3d> points;
    int kind = 0;
};

// The net of one plant with one flow path through the sections (indices into `parts`). Part i
// has the key 0x100 + i; with `kinds` each component carries its kind as the leaf "Kind", which
// only the modules' stand-in reads.
inline std::string netTreeText(const std::vector<tNetPart>& parts,
                               const std::vector<std::vector<std::size_t>>& sections, bool kinds)
{
    std::ostringstream out;
    out << "<Rohrnetz>\n<Bauteile>\n";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out << "<Bt>\nId=" << handleStringFromObjId(parts[i].id).GetString() << "\nPtr=" << std::hex
            << (0x100 + i) << std::dec << "\n";
        if (kinds)
            out << "Kind=" << parts[i].kind << "\n";
        for (const host::geom::Point3d& p : parts[i].points) {
            out << "<Ans>\nPos=" << p.x << ":" << p.y << ":" << p.z << "\nConnId=";
            for (std::size_t j = 0; j < parts.size(); ++j)
                for (const host::geom::Point3d& q : parts[j].points)
                    if (j != i && q.isEqualTo(p))
                        out << handleStringFromObjId(parts[j].id).GetString();
            out << "\n</Ans>\n";
        }
        out << "</Bt>\n";
    }
    out << "</Bauteile>\n<Anlagen>\n<Anl>\nPtr=1\n<Fl>\nPtr=2\n";
    for (std::size_t s = 0; s < sections.size(); ++s) {
        out << "<Ts>\nPtr=" << std::hex << (0x10 + s) << std::dec << "\n";
        for (std::size_t part : sections[s])
            out << "<Bt>\nPtr=" << std::hex << (0x100 + part) << std::dec << "\n</Bt>\n";
        out << "</Ts>\n";
    }
    out << "</Fl>\n</Anl>\n</Anlagen>\n</Rohrnetz>\n";
    return out.str();
}

} // namespace sctest
