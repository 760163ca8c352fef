// Loading libzip and libxlsxwriter and looking up the functions the workbooks use.
#include "platform/basekit/excel/SheetLibraries.h"

#include <dlfcn.h>

#include <cstring>
#include <initializer_list>

namespace basekit::excel {

namespace {

// One function to look up: its exported name and how its address reaches the table.
struct Wanted {
    // The slot's type is erased so that functions of different signatures fit into one list;
    // `assign` still knows the type and stores the address correctly.
    const char* name;
    void* slot;
    void (*assign)(void* slot, void* address);
};

template <typename F> void assignFunction(void* slot, void* address)
{
    // The loader hands out functions as object pointers; POSIX makes the two the same size.
    static_assert(sizeof(F) == sizeof(void*));
    // Copying the bytes avoids a direct cast from an object pointer to a function pointer.
    F function;
    std::memcpy(&function, &address, sizeof function);
    *static_cast<F*>(slot) = function;
}

// F is deduced from the table's member, so slot and assigner match. The entry points into that
// table, which must outlive the lookup.
template <typename F> Wanted want(F& function, const char* name)
{
    return {name, &function, &assignFunction<F>};
}

// The library, or its load failure, with every wanted function filled in.
bool loadInto(const char* library, std::initializer_list<Wanted> wanted, std::string& why)
{
    // RTLD_NOW reports unresolved symbols here and not at a later call, and RTLD_LOCAL keeps the
    // library's symbols out of the global lookup. The handle is not closed, so the addresses stay
    // usable.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror may return null, and its text may be overwritten by later calls, so it is copied
        // at once.
        const char* error = ::dlerror();
        why = error ? error : std::string(library) + " kann nicht geladen werden";
        return false;
    }
    for (const Wanted& w : wanted) {
        void* address = ::dlsym(handle, w.name);
        // Stops at the first missing function, with the table only partly filled; `ok` then stays
        // false and handOut withholds the table.
        if (!address) {
            why = std::string(library) + " enthält keine Funktion " + w.name;
            return false;
        }
        w.assign(w.slot, address);
    }
    return true;
}

// A load attempt with its outcome, so that a failure can be remembered along with its reason.
template <typename Api> struct Loaded {
    Api api;
    bool ok = false;
    std::string why;
};

// The slots point into the local `l`, and returning it is fine because the table holds plain
// function addresses, not pointers into itself.
Loaded<ZipApi> loadZip()
{
    Loaded<ZipApi> l;
    ZipApi& a = l.api;
    l.ok = loadInto("libzip.so.4",
                    {want(a.discard, "zip_discard"), want(a.error_fini, "zip_error_fini"),
                     want(a.error_init, "zip_error_init"), want(a.fclose, "zip_fclose"),
                     want(a.fopen_index, "zip_fopen_index"), want(a.fread, "zip_fread"),
                     want(a.name_locate, "zip_name_locate"),
                     want(a.open_from_source, "zip_open_from_source"),
                     want(a.source_buffer_create, "zip_source_buffer_create"),
                     want(a.source_free, "zip_source_free"), want(a.stat_index, "zip_stat_index"),
                     want(a.stat_init, "zip_stat_init")},
                    l.why);
    return l;
}

Loaded<XlsxWriterApi> loadXlsxWriter()
{
    Loaded<XlsxWriterApi> l;
    XlsxWriterApi& a = l.api;
    l.ok = loadInto(
        "libxlsxwriter.so.4",
        {want(a.format_set_bg_color, "format_set_bg_color"),
         want(a.format_set_pattern, "format_set_pattern"), want(a.lxw_strerror, "lxw_strerror"),
         want(a.lxw_workbook_free, "lxw_workbook_free"),
         want(a.workbook_add_format, "workbook_add_format"),
         want(a.workbook_add_worksheet, "workbook_add_worksheet"),
         want(a.workbook_close, "workbook_close"), want(a.workbook_new_opt, "workbook_new_opt"),
         want(a.workbook_set_properties, "workbook_set_properties"),
         want(a.worksheet_set_column, "worksheet_set_column"),
         want(a.worksheet_write_blank, "worksheet_write_blank"),
         want(a.worksheet_write_number, "worksheet_write_number"),
         want(a.worksheet_write_string, "worksheet_write_string")},
        l.why);
    return l;
}

// Returns a pointer into `loaded`, so it must be given an object that lasts, as the statics below
// do. `why` is written only on failure.
template <typename Api> const Api* handOut(const Loaded<Api>& loaded, std::string* why)
{
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace

const ZipApi* zipApi(std::string* why)
{
    // A local static is initialised once, even with several threads calling. A failed load is kept
    // as well: later calls give the same reason without trying again.
    static const Loaded<ZipApi> loaded = loadZip();
    return handOut(loaded, why);
}

const XlsxWriterApi* xlsxWriterApi(std::string* why)
{
    // Separate from the static for libzip, so reading workbooks does not depend on the writer
    // library being present.
    static const Loaded<XlsxWriterApi> loaded = loadXlsxWriter();
    return handOut(loaded, why);
}

} // namespace basekit::excel
