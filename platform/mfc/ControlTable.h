// ControlTable: a dialog's controls declared in one list, each with the member it exchanges.
#pragma once

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <cassert>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace mfc {

// What one control exchanges with its dialog: a DDX_ call on a member and the DDV_ check that
// follows it. Empty for a control that exchanges nothing.
template <typename Dialog>
using ControlExchange = std::function<void(Dialog& dialog, CDataExchange* dx, int id)>;

// The most characters a text member may take (DDV_MaxChars).
struct MaxChars {
    int count;
};

// Exchanges the member by a DDX_ function that takes the member by reference: DDX_Text (CString,
// int, UINT, long, double, float), DDX_Check, DDX_Radio, DDX_CBIndex, DDX_CBString,
// DDX_CBStringExact, DDX_LBIndex, DDX_LBString, and a library's own of that form
// (DDX_CBNumiString).
template <typename Dialog, typename T>
ControlExchange<Dialog> exchange(void (*ddx)(CDataExchange*, int, T&), T Dialog::*member)
{
    return
        [ddx, member](Dialog& dialog, CDataExchange* dx, int id) { ddx(dx, id, dialog.*member); };
}

// The same, and on saving the value must lie between minValue and maxValue (DDV_MinMaxInt,
// DDV_MinMaxUInt, DDV_MinMaxDouble).
template <typename Dialog, typename T>
ControlExchange<Dialog> exchange(void (*ddx)(CDataExchange*, int, T&), T Dialog::*member,
                                 std::type_identity_t<T> minValue, std::type_identity_t<T> maxValue)
{
    static_assert(std::same_as<T, int> || std::same_as<T, UINT> || std::same_as<T, double>,
                  "the range checks are those of int, UINT and double");
    return [=](Dialog& dialog, CDataExchange* dx, int id) {
        T& value = dialog.*member;
        ddx(dx, id, value);
        if constexpr (std::same_as<T, int>)
            DDV_MinMaxInt(dx, value, minValue, maxValue);
        else if constexpr (std::same_as<T, UINT>)
            DDV_MinMaxUInt(dx, value, minValue, maxValue);
        else
            DDV_MinMaxDouble(dx, value, minValue, maxValue);
    };
}

// The same for a text that may hold at most limit.count characters.
template <typename Dialog>
ControlExchange<Dialog> exchange(void (*ddx)(CDataExchange*, int, CString&),
                                 CString Dialog::*member, MaxChars limit)
{
    return [=](Dialog& dialog, CDataExchange* dx, int id) {
        CString& value = dialog.*member;
        ddx(dx, id, value);
        DDV_MaxChars(dx, value, limit.count);
    };
}

// Exchanges a field of a record the dialog holds as a member (the record it edits).
template <typename Dialog, typename Record, typename T>
ControlExchange<Dialog> exchange(void (*ddx)(CDataExchange*, int, T&), Record Dialog::*record,
                                 T Record::*field)
{
    return [ddx, record, field](Dialog& dialog, CDataExchange* dx, int id) {
        ddx(dx, id, dialog.*record.*field);
    };
}

// One control as a dialog template declares it (AddControl's arguments), and what it exchanges.
template <typename Dialog> struct ControlRow {
    ControlRow(int id, const char* name, ControlKind kind, CString text = "",
               bool groupStart = false, ControlExchange<Dialog> exchange = {})
        : id(id), name(name), kind(kind), text(std::move(text)), groupStart(groupStart),
          exchange(std::move(exchange))
    {
    }
    ControlRow(int id, const char* name, ControlKind kind, ControlExchange<Dialog> exchange)
        : ControlRow(id, name, kind, "", false, std::move(exchange))
    {
    }
    ControlRow(int id, const char* name, ControlKind kind, CString text,
               ControlExchange<Dialog> exchange)
        : ControlRow(id, name, kind, std::move(text), false, std::move(exchange))
    {
    }

    int id;
    const char* name;
    ControlKind kind;
    CString text;
    bool groupStart;
    ControlExchange<Dialog> exchange;
};

// A dialog's controls in one list, so that each is named once: declare() adds them to the
// dialog, exchange() runs the exchanges of those bound to a member. A member of the dialog it
// serves, made with it: `mfc::ControlTable<CDlgX> m_controls{*this};`.
template <typename Dialog> class ControlTable {
public:
    using Row = ControlRow<Dialog>;

    explicit ControlTable(Dialog& dialog) : m_dialog(dialog) {}
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    // Adds the rows' controls to the dialog in the order given, which makes the radio groups and
    // the order scripts see; a later call adds more after them.
    void declare(std::initializer_list<Row> rows)
    {
        for (const Row& row : rows) {
            m_dialog.AddControl(row.id, row.name, row.kind, row.text.GetString(), row.groupStart);
            if (row.exchange)
                m_exchanges.emplace_back(row.id, row.exchange);
        }
    }

    // Makes exchange() run the bound rows in the order of `ids` instead of the order they were
    // declared in, for a dialog whose DDX_ lines do not follow its controls: the order decides
    // which refused value the user is told about and which members a refused save had changed.
    // Each bound row is named once (a control bound twice, twice); an id that no row binds is
    // passed over, so that one order serves the variants of a dialog that leave controls out.
    // Rows declared afterwards run after these.
    void setExchangeOrder(std::initializer_list<int> ids)
    {
        std::vector<Exchange> ordered;
        ordered.reserve(m_exchanges.size());
        for (int id : ids) {
            const auto bound = [id](const Exchange& e) { return e.first == id; };
            const auto row = std::find_if(m_exchanges.begin(), m_exchanges.end(), bound);
            if (row != m_exchanges.end()) {
                ordered.push_back(std::move(*row));
                m_exchanges.erase(row);
                continue;
            }
            assert(std::none_of(ordered.begin(), ordered.end(), bound) &&
                   "the exchange order names a control more often than it is bound");
        }
        assert(m_exchanges.empty() && "the exchange order leaves out a bound control");
        // Should one be left out all the same, it still runs, last.
        std::move(m_exchanges.begin(), m_exchanges.end(), std::back_inserter(ordered));
        m_exchanges = std::move(ordered);
    }

    // Runs the bound rows' exchanges in the order they were declared (or the order set), as the
    // DDX_ and DDV_ lines of a DoDataExchange would run: after a failed one the rest do nothing.
    void exchange(CDataExchange* dx) const
    {
        for (const auto& [id, run] : m_exchanges)
            run(m_dialog, dx, id);
    }

private:
    using Exchange = std::pair<int, ControlExchange<Dialog>>;

    Dialog& m_dialog;
    std::vector<Exchange> m_exchanges;
};

} // namespace mfc
