// The calculation modules' stand-in: a host module that publishes one calculation interface per
// trade in the named-value store ("QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR", "QXRNGAS_PTR",
// "QXRNABWASSER_PTR"). Its calculation reads the drawn plan of the trade (pipes, blocks and
// fittings with their connection points) into the net that the scheme converter imports: the
// topology from each plant's start to its consumers and what the drawing tells (lengths,
// heights, storeys, media, block names). It sizes nothing.
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "platform/pipenet/PipeNet.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* kKeys[4] = {"QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR", "QXRNGAS_PTR",
                                  "QXRNABWASSER_PTR"};

class PipeNetCalculation : public CQxRnModuleExports {
public:
    explicit PipeNetCalculation(int netType) : m_netType(netType) {}

    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }

    void reset() override
    {
        m_net = pipenet::tNet();
        m_drawing = nullptr;
    }

    void calculate() override
    {
        reset();
        host::db::Database* db = host::db::workingDatabase();
        const pipenet::tTrade* trade = pipenet::tradeOf(m_netType);
        if (!db || !trade)
            return;
        // Points closer than half the drawing's unit are one point.
        double unit = TARVEXVARS(db).getDouble("ZEICHNUNGSEINHEIT", 0, 1.0);
        if (!(unit > 0.0) || !std::isfinite(unit))
            unit = 1.0;
        m_net = pipenet::readNet(*db, m_netType, 0.5 * unit);
        m_drawing = db;
        const std::string title = std::string("Rohrnetz ") + trade->name;
        // What the calculation leaves out, before its result: the user sees which radiator is
        // missing and why.
        for (const std::string& note : m_net.notes)
            host::editor::acutPrintf("\n%s", note.c_str());
        if (m_net.moreNotes > 0)
            host::editor::acutPrintf("\n... und %zu weitere ausgelassene Teile.", m_net.moreNotes);
        if (!m_net.calculated()) {
            host::editor::acutPrintf("\n%s: %s\n", title.c_str(), m_net.failure.c_str());
            return;
        }
        host::editor::acutPrintf("\n%s berechnet: %zu Anlagen, %zu Verbraucher, %zu "
                                 "Teilstrecken, %zu Leitungen, %zu Blöcke.\n",
                                 title.c_str(), m_net.plants, m_net.consumers, m_net.sections,
                                 m_net.pipes, m_net.blocks);
    }

    // A calculation belongs to the drawing it was made in.
    int isCalculated() override
    {
        return m_net.calculated() && m_drawing && m_drawing == host::db::workingDatabase() ? 1 : 0;
    }

    int getNetTree(CString& tree) override
    {
        if (!isCalculated())
            return 0;
        tree = CString(m_net.tree);
        return 1;
    }

    int isComponentOfKind(std::uint64_t key, int kind) override
    {
        return isCalculated() && m_net.kindOf(key) == kind ? 1 : 0;
    }

private:
    int m_netType;
    pipenet::tNet m_net;
    host::db::Database* m_drawing = nullptr;
};

PipeNetCalculation& calculation(int netType)
{
    static PipeNetCalculation modules[4] = {PipeNetCalculation(0), PipeNetCalculation(1),
                                            PipeNetCalculation(2), PipeNetCalculation(3)};
    return modules[netType];
}

} // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* /*pkt*/)
{
    switch (static_cast<host::app::AppMsg>(msg)) {
    case host::app::AppMsg::InitApp:
        for (int netType = 0; netType < 4; ++netType)
            NamedValueStore::instance().setPointer(kKeys[netType], &calculation(netType));
        break;
    case host::app::AppMsg::UnloadApp:
        // Only the pointers this module set: another module may have taken a name over.
        for (int netType = 0; netType < 4; ++netType)
            if (NamedValueStore::instance().getPointer(kKeys[netType]) == &calculation(netType))
                NamedValueStore::instance().remove(kKeys[netType]);
        for (int netType = 0; netType < 4; ++netType)
            calculation(netType).reset();
        break;
    default:
        break;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}
