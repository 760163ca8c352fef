// Number fields: their macros, words and values, and their data exchange.
#include "platform/basekit/CNumString.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace basekit {
namespace {

std::map<std::string, CNumString::MacroFn>& macros()
{
    // Never destroyed: modules take their macros out from their own static destructors, which
    // may run at process exit after this library's statics are gone.
    static auto* table = new std::map<std::string, CNumString::MacroFn>;
    return *table;
}

} // namespace

void CNumString::DefineMacro(const CString& name, MacroFn fn)
{
    if (name.IsEmpty() || !fn)
        return;
    macros()[name.str()] = fn;
}

bool CNumString::RemoveMacro(const CString& name)
{
    return macros().erase(name.str()) > 0;
}

bool CNumString::HasMacro(const CString& name)
{
    return macros().count(name.str()) > 0;
}

bool CNumString::ExpandMacro(const CString& name, CString& value)
{
    const auto found = macros().find(name.str());
    if (found == macros().end())
        return false;
    CString answer;
    if (!found->second(name, answer))
        return false;
    value = answer;
    return true;
}

} // namespace basekit

namespace basekit {
namespace {

std::optional<double> parseNumber(const CString& text)
{
    std::string s = text.str();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    if (s.empty())
        return std::nullopt;
    // A decimal comma is how German users type a fraction.
    std::replace(s.begin(), s.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

CNumString::CNumString(const char* format) : m_format(format ? format : "%g") {}

CNumString::~CNumString() = default;

void CNumString::SetValue(double value)
{
    m_text.Format(m_format.GetString(), value);
}

bool CNumString::Evaluate(double& value) const
{
    // An empty field is the number nobody typed: 0.
    if (CString(m_text).Trim().IsEmpty()) {
        value = 0.0;
        return true;
    }
    if (const auto number = parseNumber(m_text)) {
        value = *number;
        return true;
    }
    CString word = m_text;
    word.Trim();
    if (examineVariables(word, value))
        return true;
    CString expanded;
    if (ExpandMacro(word, expanded))
        if (const auto number = parseNumber(expanded)) {
            value = *number;
            return true;
        }
    return false;
}

double CNumString::GetValue() const
{
    double value = 0.0;
    return Evaluate(value) ? value : 0.0;
}

bool CNumString::examineVariables(const CString&, double&) const
{
    return false;
}

namespace {

void exchangeNumString(CDataExchange* dx, int id, basekit::CNumString& field, bool whole)
{
    CWnd* c = dx->PrepareCtrl(id);
    if (!c)
        return;
    auto* list = dynamic_cast<CListModel*>(c);
    if (!dx->m_bSaveAndValidate) {
        if (list) {
            const int index = list->FindStringExact(-1, field.GetString());
            list->SetCurSel(index);
            if (index == CB_ERR)
                c->SetWindowText(field.GetString());
        } else {
            c->SetWindowText(field.GetString());
        }
        return;
    }
    // The field itself evaluates the text: its words belong to its own class.
    const CString before = field.GetString();
    field.SetString(CString(CWnd::controlValue(*c)));
    double value = 0.0;
    if (!field.Evaluate(value)) {
        field.SetString(before);
        dx->Fail("Geben Sie eine Zahl ein.");
        return;
    }
    // A typed number is kept as a number of the field's kind; a word stays the word.
    if (whole && parseNumber(field.GetString()) && std::abs(value - std::round(value)) > 1e-10) {
        CString text;
        text.Format("%.0f", std::round(value));
        field.SetString(text);
    }
    dx->onUndo([&field, before] { field.SetString(before); });
}

} // namespace
} // namespace basekit

void DDX_CBNumiString(CDataExchange* dx, int id, basekit::CNumString& field)
{
    basekit::exchangeNumString(dx, id, field, true);
}

void DDX_CBNumfString(CDataExchange* dx, int id, basekit::CNumString& field)
{
    basekit::exchangeNumString(dx, id, field, false);
}

void DDX_NumiString(CDataExchange* dx, int id, basekit::CNumString& field)
{
    basekit::exchangeNumString(dx, id, field, true);
}
