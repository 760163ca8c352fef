// GETSETVAR: a scoped keeper of one host system variable.
#include "platform/cadkitarx/GETSETVAR.h"

#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using host::editor::SysVarValue;

SysVarValue toSysVar(const std::variant<int, double, CString, host::geom::Point3d>& v)
{
    switch (v.index()) {
    case 0:
        return std::get<int>(v);
    case 1:
        return std::get<double>(v);
    case 2:
        return std::get<CString>(v).str();
    default:
        return std::get<host::geom::Point3d>(v);
    }
}

} // namespace

GETSETVAR::GETSETVAR(const CString& name, int type, int saveOld, int restore)
    : m_name(name), m_type(type), m_restore(saveOld != 0 && restore != 0)
{
    // The holder's value starts as the empty value of its type.
    switch (type) {
    case 5001:
        m_current = 0.0;
        break;
    case 5005:
        m_current = CString();
        break;
    case 5002:
    case 5009:
        m_current = host::geom::Point3d();
        break;
    default:
        m_current = 0;
        break;
    }
    auto value = host::editor::editor().sysVars().get(name.str());
    if (value) {
        m_known = true;
        switch (value->index()) {
        case 0:
            if (type == 5001)
                m_current = static_cast<double>(std::get<int>(*value));
            else
                m_current = std::get<int>(*value);
            break;
        case 1:
            m_current = std::get<double>(*value);
            break;
        case 2:
            m_current = CString(std::get<std::string>(*value));
            break;
        default:
            m_current = std::get<host::geom::Point3d>(*value);
            break;
        }
    }
    m_old = m_current;
}

GETSETVAR::~GETSETVAR()
{
    // Restored whoever changed the variable meanwhile (the holder or a host command it ran).
    // The old value was the host's own, so the host takes it back.
    if (m_restore && m_known)
        (void)host::editor::editor().sysVars().set(m_name.str(), toSysVar(m_old));
}

int GETSETVAR::apply(const Value& value)
{
    m_current = value;
    if (!m_known)
        return -5001;
    auto status = host::editor::editor().sysVars().set(m_name.str(), toSysVar(value));
    if (!status) {
        host::editor::editor().commandLine().print("\n" + status.error().message);
        return -5001;
    }
    return 5100;
}

int GETSETVAR::set(int value)
{
    if (m_type == 5001)
        return apply(static_cast<double>(value));
    return apply(value);
}

int GETSETVAR::set(double value)
{
    return apply(value);
}

int GETSETVAR::set(const CString& value)
{
    return apply(value);
}

int GETSETVAR::set(const host::geom::Point3d& value)
{
    return apply(value);
}

int GETSETVAR::getInt() const
{
    if (const int* v = std::get_if<int>(&m_current))
        return *v;
    // A real variable may hold any double (a drawing's header, a typed value): one that is no
    // number reads as 0, one beyond an int's range as the nearest int, where the plain
    // conversion would be undefined.
    if (const double* d = std::get_if<double>(&m_current)) {
        if (std::isnan(*d))
            return 0;
        constexpr double kLow = std::numeric_limits<int>::min();
        constexpr double kHigh = std::numeric_limits<int>::max();
        return static_cast<int>(std::clamp(*d, kLow, kHigh));
    }
    return 0;
}

double GETSETVAR::getDouble() const
{
    if (const double* d = std::get_if<double>(&m_current))
        return *d;
    if (const int* v = std::get_if<int>(&m_current))
        return *v;
    return 0.0;
}

CString GETSETVAR::getString() const
{
    if (const CString* s = std::get_if<CString>(&m_current))
        return *s;
    return {};
}

host::geom::Point3d GETSETVAR::getPoint() const
{
    if (const auto* p = std::get_if<host::geom::Point3d>(&m_current))
        return *p;
    return {};
}
