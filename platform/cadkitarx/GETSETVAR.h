// GETSETVAR: holds one host system variable for a scope, restoring it at the end unless kept.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <variant>

// Made with the variable's name and its result type (5003 short, 5010 long, 5001 real,
// 5005 text, 5002 2D point, 5009 3D point). The value in force at construction is remembered;
// it returns when the keeper ends only when both flags are set: `saveOld` 0 takes no note of
// the old value, `restore` 0 keeps the new value (a pasted command that runs later needs it).
// A name the host does not know still holds a value for its holder, which only the keeper sees.
class GETSETVAR {
public:
    GETSETVAR(const CString& name, int type, int saveOld = 1, int restore = 1);
    ~GETSETVAR();
    GETSETVAR(const GETSETVAR&) = delete;
    GETSETVAR& operator=(const GETSETVAR&) = delete;

    // 5100 when the host took the value, -5001 when it refused it (the keeper still holds it).
    int set(int value);
    int set(double value);
    int set(const CString& value);
    int set(const char* value) { return set(CString(value)); }
    int set(const host::geom::Point3d& value);

    int getInt() const;
    double getDouble() const;
    CString getString() const;
    host::geom::Point3d getPoint() const;

    const CString& name() const { return m_name; }
    // Whether the host knows the variable.
    bool isKnown() const { return m_known; }

private:
    using Value = std::variant<int, double, CString, host::geom::Point3d>;
    int apply(const Value& value);

    CString m_name;
    int m_type;
    bool m_restore;
    bool m_known = false;
    Value m_old;
    Value m_current;
};
