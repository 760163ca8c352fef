// LISP functions that modules define by name and code, their arguments and results.
#pragma once

#include "platform/Result.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host::editor {

// One item of a flat argument or result list; nested lists are bracketed by ListBegin/ListEnd.
struct LispAtom {
    enum class Kind { Nil, T, Int, Real, String, Point, ListBegin, ListEnd };
    Kind kind = Kind::Nil;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
    host::geom::Point3d point;

    static LispAtom of(Kind kind)
    {
        LispAtom a;
        a.kind = kind;
        return a;
    }
    static LispAtom nil() { return {}; }
    static LispAtom t() { return of(Kind::T); }
    static LispAtom ofInt(std::int64_t v)
    {
        LispAtom a = of(Kind::Int);
        a.integer = v;
        return a;
    }
    static LispAtom ofReal(double v)
    {
        LispAtom a = of(Kind::Real);
        a.real = v;
        return a;
    }
    static LispAtom ofString(std::string v)
    {
        LispAtom a = of(Kind::String);
        a.text = std::move(v);
        return a;
    }
    static LispAtom ofPoint(const host::geom::Point3d& p)
    {
        LispAtom a = of(Kind::Point);
        a.point = p;
        return a;
    }
    bool operator==(const LispAtom&) const = default;
};
using LispList = std::vector<LispAtom>;

// A call typed on the command line: "(name arg ...)".
struct LispCall {
    std::string name;
    LispList args;
};

class LispFunctions {
public:
    struct Definition {
        std::string name;
        int code = 0;
        void* module = nullptr; // the module's handle; the host sends it the invoke message
    };

    // Defines (or redefines) a function; names compare without regard to case. Empty names and
    // negative codes are refused.
    bool define(std::string_view name, int code, void* module);
    bool undefine(std::string_view name);
    void removeModule(void* module);
    const Definition* find(std::string_view name) const;
    std::vector<std::string> names() const;

    // What the invoked function sees and returns.
    void beginCall(int code, LispList args);
    int currentCode() const { return m_code; }
    const LispList& args() const { return m_args; }
    void setResult(LispList result);
    bool hasResult() const { return m_hasResult; }
    const LispList& result() const { return m_result; }

    // "(name 1 2.5 \"text\" nil T '(1 2))"; fails with a message on anything else.
    static tvx::Result<LispCall> parseCall(std::string_view expression);
    // A result as the command line prints it: 5, 2.5, "text", nil, T, (1 2 3).
    static std::string format(const LispList& value);

private:
    std::map<std::string, Definition> m_defs;
    int m_code = -1;
    LispList m_args;
    LispList m_result;
    bool m_hasResult = false;
};

} // namespace host::editor
