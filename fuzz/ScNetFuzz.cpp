// Fuzz target: the calculated net a calculation module hands the scheme converter as tree text,
// and the converter's configuration record and mapping tree read from the same bytes. A net
// refused is left empty with its reason; a net taken links only to its own components, keeps
// every section in its lists and has no ring of sections for a walk along a flow to go round.
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "plantools/converter/ScNet.h"
#include "platform/basekit/CNode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

// The message goes out before the abort, since nothing runs after it.
void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// The sets hold the addresses of the net's own records, so every link is tested by pointer and a
// null part in a section fails too. The net must not change while they are in use, or the
// addresses go stale.
void checkNet(const SC::tNet& net)
{
    std::unordered_set<const SC::tvxNetBauteil*> components;
    for (const SC::tvxNetBauteil& component : net.components)
        components.insert(&component);
    std::unordered_set<const SC::tvxNetTeilstrecke*> sections;
    for (const auto& section : net.sections)
        sections.insert(section.get());
    for (const SC::tvxNetBauteil& component : net.components) {
        expect(component.id.isNull() && component.kind == SC::tvxNetBauteil::kOther,
               "a component without drawing took an entity");
        // A connection with a null link is open and passes.
        for (const SC::tvxNetAnschluss& connection : component.connections)
            expect(!connection.connected || components.count(connection.connected),
                   "a connection links outside the net");
    }
    for (const auto& section : net.sections) {
        for (const SC::tvxNetBauteil* part : section->components)
            expect(components.count(part) == 1, "a section holds a component outside the net");
        // A chain without a ring meets each section at most once, so it has no more steps than the
        // net has sections: with 3 sections, a fourth step proves a ring. Membership is tested
        // before the loop reads the next pointer, so a link out of the net is reported rather than
        // followed.
        std::size_t steps = 0;
        for (const SC::tvxNetTeilstrecke* at = section.get(); at; at = at->next) {
            expect(sections.count(at) == 1, "a section follows one outside the net");
            expect(++steps <= net.sections.size(), "the sections follow one another in a ring");
        }
    }
    for (const auto& plant : net.plants) {
        for (const auto& path : plant->flowPaths)
            for (const SC::tvxNetTeilstrecke* section : path->sections)
                expect(sections.count(section) == 1, "a flow path holds a section outside the net");
        for (const auto& [part, section] : plant->graph.sectionOfComponent)
            expect(components.count(part) == 1 && sections.count(section) == 1,
                   "the graph maps outside the net");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString text(std::string(reinterpret_cast<const char*>(data), size));

    SC::tNet net;
    SC::tNetReport report;
    if (SC::readNetText(text, net, report)) {
        expect(report.failure.IsEmpty(), "a net taken carries a failure");
        expect(report.notes.size() <= SC::tNetReport::kMaxNotes, "the report grew without bound");
        checkNet(net);
    } else {
        expect(!report.failure.IsEmpty(), "a net refused says nothing");
        expect(net.components.empty() && net.sections.empty() && net.plants.empty(),
               "a net refused left records behind");
    }

    // The same text is tried as each net type from 0 to 3. Every round starts with a fresh record,
    // so the -1 expected after a refusal can't be hidden by a type taken in an earlier round.
    for (int netType = 0; netType < 4; ++netType) {
        CScConfig config;
        if (config.fromString(text, netType)) {
            expect(config.getNetType() == netType, "a record of another net type was taken");
            CString written;
            config.toString(written);
            CScConfig again;
            // Only that the written text is taken again under the same net type is tested; the two
            // records are not compared.
            expect(again.fromString(written, netType), "a record taken does not read back");
        } else {
            expect(config.getNetType() == -1, "a record refused set a net type");
        }
    }

    if (const std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text)); tree) {
        std::map<CString, SC::tSymbolProps> table;
        const int taken = SC::readSymbolMapping(*tree, table);
        // The map keeps one entry per key, so the count may exceed its size: 3 taken with 2
        // entries passes, 3 taken with 4 entries aborts.
        expect(table.size() <= static_cast<std::size_t>(taken), "mapping entries from nowhere");
    }
    return 0;
}
