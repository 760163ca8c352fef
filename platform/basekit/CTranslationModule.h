// CTranslationModule: one module's translations of its German source texts.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <string>

namespace basekit {

class CTranslationManager;

// Source texts are German; a text may begin with a context, "@Dialog-Titel@Etage", that
// tells apart equal words in different places. The table of a language is the file
// "<folder>/<language>/<module>.txt" (UTF-8), one translation a line:
//     @Dialog-Titel@Etage<TAB>Floor
//     Module werden geladen ...<TAB>Loading modules ...
// "\t", "\n" and "\\" stand for tab, line break and backslash; blank lines and lines
// beginning with "#" are ignored. A table with a malformed line is refused whole (the log
// names the line), as is a missing table: the texts then stay German.
class CTranslationModule {
public:
    CTranslationModule(CTranslationManager& manager, const CString& name, const CString& folder);

    const CString& GetName() const { return m_name; }
    const CString& GetFolder() const { return m_folder; }

    // The translation into the manager's current language; without one the source text,
    // its context removed.
    CString TranslateText(const CString& text) const;
    CString TranslateText(const char* text) const { return TranslateText(CString(text)); }
    // Whether the current language's table has the text (context included).
    bool HasTranslation(const CString& text) const;

    // The text without a leading "@context@".
    static CString StripContext(const CString& text);

private:
    using Table = std::map<std::string, std::string>;
    const Table& table(const std::string& language) const;

    CTranslationManager& m_manager;
    CString m_name;
    CString m_folder;
    // Tables read so far, by language; a refused or missing table is kept as empty.
    mutable std::map<std::string, Table> m_tables;
};

} // namespace basekit

using basekit::CTranslationModule;
