// The translation of drawing texts by a two-column dictionary workbook: single-line and multiline
// texts, attributes and block definitions, in place or as copies above or below, in the current
// drawing or in every drawing file of a folder tree.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::db {
class BlockTableRecord;
class DbObject;
class Database;
class Entity;
} // namespace host::db

namespace plantools::drafting {

using TranslationDictionary = std::unordered_map<std::string, std::string>;

// The A1 name of a cell by 1-based column and row: "A1", "Z3", "AA7", "AZ2".
CString excelCellName(int column, int row);

// Reads the dictionary from the first sheet of the workbook: source in column A, target in C,
// from row 1 to the first empty A; rows whose A or C holds no text are skipped; "\n" in a cell
// is a line break. False (and an empty dictionary) when the workbook cannot be read or a text
// is longer than kMaxDictionaryText; `why` then says what (the workbook's reason, or the row).
inline constexpr std::size_t kMaxDictionaryText = 65536;
bool readDictionaryExcel(const CString& path, TranslationDictionary& dictionary,
                         std::string* why = nullptr);

// Where a translation goes: over the text, or a copy above or below it.
enum TranslationPlacement : int { kOverwrite = 0, kCopyAbove = 2, kCopyBelow = 4 };

// The process-wide state of the translation and its operations.
class CTextTranslator {
public:
    CTextTranslator();
    ~CTextTranslator();

    TranslationDictionary dictionary;
    // The file time of the dictionary at its last successful load.
    std::optional<std::filesystem::file_time_type> dictionaryTime;
    CString templatePath;
    // The text style translated texts get; empty for none.
    CString styleName;
    int placement = kOverwrite;
    // Block definitions handled in the current pass.
    std::unordered_set<host::db::ObjectId> translatedDefinitions;
    // Where the batch's messages go; the command line when not set.
    std::function<void(const std::string&)> print;

    // Loads the dictionary unless the one loaded came from the file as it is now. False when
    // the file cannot be read; the dictionary is then empty and `loadError` says why.
    bool loadDictionary(const CString& path, bool* reread = nullptr);
    std::string loadError;

    // Translates one text, attribute, attribute definition or multiline text (the entity is not
    // changed while it is opened). With `copy` the translation is a new entity not yet in a
    // drawing; without, the entity itself is changed. False for another kind or a failure.
    bool translateText(host::db::ObjectId entity, bool copy, bool& changed,
                       std::unique_ptr<host::db::Entity>& newEntity);
    // Translates a text or multiline text that is in no drawing (a copy the user drags) in
    // place; false when its text is no key.
    bool translateDetached(host::db::Entity& entity);
    // Translates top-level entities of one drawing.
    bool translateEntities(const std::vector<host::db::ObjectId>& ids, bool& changed);
    bool translateBlockReference(host::db::ObjectId reference, host::db::ObjectId owner,
                                 bool& changed);
    bool translateBlockDefinition(host::db::ObjectId definition, host::db::Database& db,
                                  bool& changed);
    // Every drawing of the folder, then of its subfolders.
    void translateFolder(const std::filesystem::path& folder);
    void translateDrawingFile(const std::filesystem::path& path);

    // The style to give translated texts in the drawing: its own of that name, else one copied
    // from the template drawing.
    bool getTranslationStyle(host::db::Database& db, host::db::ObjectId& style);
    // A new text style record copied from the template drawing's style of the style name.
    std::unique_ptr<host::db::DbObject> copyTemplateTextStyle();

    // The template drawing, read on first need and again when the path changed; null when it
    // cannot be read.
    host::db::Database* templateDrawing();

    // How many drawings the batch walked (files tried), for the tests and the benchmark.
    std::size_t filesTried() const { return m_filesTried; }

private:
    // The per-pass style: looked up once, a failure not tried again in the pass.
    struct PassStyle {
        bool fetched = false;
        host::db::ObjectId id;
    };
    bool styleFor(host::db::Database& db, PassStyle& pass, host::db::ObjectId& style);
    // Translates a text or multiline text held by `owner`, placing a copy into it.
    bool translateOwnedText(host::db::ObjectId id, host::db::ObjectId owner, PassStyle& pass,
                            bool& changed);
    // Block definitions waiting to be translated in this pass.
    void queueDefinition(host::db::ObjectId definition);
    bool drainDefinitions(host::db::Database& db, bool& changed);
    void say(const std::string& text) const;

    std::vector<host::db::ObjectId> m_pendingDefinitions;
    std::unique_ptr<host::db::Database> m_template;
    CString m_templateReadFrom;
    std::size_t m_filesTried = 0;
};

// The module's one translator, made on first use.
CTextTranslator& textTranslator();

// Whether a file of the batches is a drawing: ".dwg" or ".dxf", case ignored.
bool isDrawingFileName(const std::string& name);

// The current space of the working drawing: model space when TILEMODE is 1, else paper space.
host::db::ObjectId openCurrentSpace();

} // namespace plantools::drafting
