// Data exchange between dialog controls and settings variables.
#include "platform/cadkitdb/DDX_TvxVars.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"

namespace {

template <typename T, typename Exchange, typename Check>
void exchange(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store, Exchange ddx,
              Check check)
{
    if (!dx || dx->failed())
        return;
    TARVEXVARS* vars = store ? store : GetTarvexVarsPtr();
    // The control's value passes through storage of the exchange, never a local: the DDX_ call
    // remembers it for the undo of a failed save, which runs after this function has returned.
    T& value = dx->scratch<T>();
    if (!dx->m_bSaveAndValidate) {
        if (vars->get(name, value, 2))
            ddx(dx, id, value);
        return;
    }
    ddx(dx, id, value);
    if (!dx->failed())
        check(dx, value);
    if (dx->failed())
        return;
    // A later field refused puts the setting back as the dialog was opened with it.
    T old{};
    if (vars->get(name, old, 2))
        dx->onUndo([vars, name, old] { vars->set(name, old, 2); });
    vars->set(name, value, 2);
}

constexpr auto kAnyValue = [](CDataExchange*, const auto&) {};

} // namespace

void DDX_TvxVarsCheck(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store)
{
    exchange<int>(
        dx, id, name, store, [](CDataExchange* d, int i, int& v) { DDX_Check(d, i, v); },
        kAnyValue);
}

void DDX_TvxVarsRadio(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store)
{
    exchange<int>(
        dx, id, name, store, [](CDataExchange* d, int i, int& v) { DDX_Radio(d, i, v); },
        kAnyValue);
}

void DDX_TvxVarsInt(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store)
{
    exchange<int>(
        dx, id, name, store, [](CDataExchange* d, int i, int& v) { DDX_Text(d, i, v); }, kAnyValue);
}

void DDX_TvxVarsInt(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store, int minValue,
                    int maxValue)
{
    exchange<int>(
        dx, id, name, store, [](CDataExchange* d, int i, int& v) { DDX_Text(d, i, v); },
        [=](CDataExchange* d, int v) { DDV_MinMaxInt(d, v, minValue, maxValue); });
}

void DDX_TvxVarsDouble(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store)
{
    exchange<double>(
        dx, id, name, store, [](CDataExchange* d, int i, double& v) { DDX_Text(d, i, v); },
        kAnyValue);
}

void DDX_TvxVarsDouble(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store,
                       double minValue, double maxValue)
{
    exchange<double>(
        dx, id, name, store, [](CDataExchange* d, int i, double& v) { DDX_Text(d, i, v); },
        [=](CDataExchange* d, double v) { DDV_MinMaxDouble(d, v, minValue, maxValue); });
}

void DDX_TvxVarsString(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store)
{
    exchange<CString>(
        dx, id, name, store, [](CDataExchange* d, int i, CString& v) { DDX_Text(d, i, v); },
        kAnyValue);
}
