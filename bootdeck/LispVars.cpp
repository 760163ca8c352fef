// The LISP functions tvxgetvar and tvxsetvar: settings variables read and written from drawings.
#include "bootdeck/LispVars.h"

#include "bootdeck/Translate.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <cmath>

namespace bootdeck {
namespace {

using host::editor::LispAtom;
using host::editor::LispList;

// Gives LISP code access to the variables of a settings store without its knowing their types.
// Both functions first take the name from the argument list, then try the store's typed overloads
// in turn until one accepts that name, and the atom returned carries the type that accepted.
// Failure has two forms: a malformed argument list gives no result, while a name or value that no
// tried overload takes gives nil; each prints a message.
constexpr int kDefinedStore = 2;
// Longer names are cut, as the store's name buffer holds no more.
constexpr int kMaxNameLength = 255;

// The first argument when it is a text: the variable's name.
std::optional<CString> nameArgument(const LispList& args)
{
    // The emptiness test has to come first, as front() on an empty list is undefined.
    if (args.empty() || args.front().kind != LispAtom::Kind::String)
        return std::nullopt;
    return CString(args.front().text).Left(kMaxNameLength);
}

void printInvalidArguments(const LispPrinter& print)
{
    print(translate("\nUngültige Argumentenliste!\n"));
}
void printInvalidName(const LispPrinter& print)
{
    print(translate("\nUngültiger Variablenname!\n"));
}

} // namespace

std::optional<LispList> tvxgetvar(TARVEXVARS& store, const LispList& args, const LispPrinter& print)
{
    const std::optional<CString> name = nameArgument(args);
    if (!name) {
        printInvalidArguments(print);
        return std::nullopt;
    }
    // A false from one overload only means "try the next type", so the message waits until all
    // three have refused.
    int i = 0;
    if (store.get(*name, i, kDefinedStore))
        return LispList{LispAtom::ofInt(i)};
    double d = 0.0;
    if (store.get(*name, d, kDefinedStore))
        return LispList{LispAtom::ofReal(d)};
    CString s;
    if (store.get(*name, s, kDefinedStore))
        return LispList{LispAtom::ofString(s.str())};
    printInvalidName(print);
    return LispList{LispAtom::nil()};
}

std::optional<LispList> tvxsetvar(TARVEXVARS& store, const LispList& args, const LispPrinter& print)
{
    const std::optional<CString> name = nameArgument(args);
    if (!name) {
        printInvalidArguments(print);
        return std::nullopt;
    }
    if (args.size() < 2) {
        print(translate("\nUngültige Argumentenliste.\n"));
        return std::nullopt;
    }
    const LispAtom& value = args[1];
    switch (value.kind) {
    case LispAtom::Kind::Int: {
        const int i = static_cast<int>(value.integer);
        if (store.set(*name, i, kDefinedStore))
            return LispList{LispAtom::ofInt(i)};
        // The store refused an integer, so 5 is offered as 5.0; the answer is then a real, showing
        // the type that was stored.
        if (store.set(*name, static_cast<double>(i), kDefinedStore))
            return LispList{LispAtom::ofReal(static_cast<double>(i))};
        break;
    }
    case LispAtom::Kind::Real: {
        if (store.set(*name, value.real, kDefinedStore))
            return LispList{LispAtom::ofReal(value.real)};
        // Truncating before the range test lets 2147483647.5 pass as 2147483647, while NaN fails
        // both comparisons. The test must stay ahead of the cast, which is undefined for values an
        // int cannot hold. 2.9 is stored as 2, -2.9 as -2.
        const double truncated = std::trunc(value.real);
        // A real beyond the integers' range has no integer form to store.
        if (truncated >= -2147483648.0 && truncated <= 2147483647.0) {
            const int i = static_cast<int>(truncated);
            if (store.set(*name, i, kDefinedStore))
                return LispList{LispAtom::ofInt(i)};
        }
        break;
    }
    case LispAtom::Kind::String:
        if (store.set(*name, CString(value.text), kDefinedStore, 0))
            return LispList{LispAtom::ofString(value.text)};
        break;
    // Other kinds are never offered to the store and end in the same message as an unknown name.
    default:
        break;
    }
    printInvalidName(print);
    return LispList{LispAtom::nil()};
}

} // namespace bootdeck
