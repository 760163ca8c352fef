// The translation of drawing texts: dictionary, texts, blocks, drawing files and folders.
#include "plantools/drafting/commands/TextTranslation.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/FilePaths.h"
#include "platform/basekit/excel/CMSExcel2k.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Matrix3d;
using host::geom::Vector3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Folders below the batch's root deeper than this are not walked: a tree of links or a hostile
// share cannot keep the batch going for ever.
constexpr int kMaxFolderDepth = 64;

// Formats in two passes: the first snprintf only measures, the second writes into a string of that
// size, so a long path is not cut. The text must contain exactly one %s; a format error gives size
// -1, which is raised to 0.
std::string translationMessage(const char* text, const std::string& path)
{
    const CString format = translate(text);
    const int size = std::snprintf(nullptr, 0, format.GetString(), path.c_str());
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format.GetString(), path.c_str());
    return out;
}

// "\n" (backslash and n) in a cell stands for a line break.
std::string unescapeLineBreaks(std::string text)
{
    // The search resumes at the line break just written, which cannot match again as it is no
    // backslash. Each replacement shortens the text by one character.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, 1, '\n');
    return text;
}

// Builds the dictionary key of a multiline text: the fragments "Kalt" and "Warm" become one string
// with a line break between them, the same form unescapeLineBreaks gives the cells. No fragments
// give an empty key.
std::string joinFragments(const std::vector<std::string>& fragments)
{
    std::string key;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        if (i > 0)
            key += '\n';
        key += fragments[i];
    }
    return key;
}

// The reverse step for writing: multiline text contents mark a paragraph break with \P, so a line
// break from the dictionary is turned into that code. Other characters pass through unchanged.
std::string mtextContents(const std::string& target)
{
    std::string out;
    for (char c : target) {
        if (c == '\n')
            out += "\\P";
        else
            out += c;
    }
    return out;
}

// An attribute is also a Text, so it has to be excluded by its own cast. Attributes are translated
// through their block reference, which knows their position and where a copy belongs.
bool isPlainText(const host::db::DbObject& object)
{
    return dynamic_cast<const host::db::Text*>(&object) != nullptr &&
           dynamic_cast<const host::db::Attribute*>(&object) == nullptr;
}

bool isTranslatable(const host::db::DbObject& object)
{
    return isPlainText(object) || dynamic_cast<const host::db::MText*>(&object) != nullptr;
}

// The move of a copy above (sign +1) or below (-1) the text that carries the translation.
Vector3d copyOffset(const host::db::Entity& entity, int placement)
{
    // Any placement other than above or below gives sign 0 and therefore no move.
    const double sign = placement == kCopyAbove ? 1.0 : placement == kCopyBelow ? -1.0 : 0.0;
    if (const auto* text = dynamic_cast<const host::db::Text*>(&entity)) {
        const double r = text->rotation();
        // The unit vector at right angles to the baseline, times 1.2 text heights: a text of
        // height 2.5 at rotation 0 moves by 3 along Y, and at 90 degrees by 3 along negative X.
        return Vector3d(-std::sin(r), std::cos(r), 0.0) * (sign * 1.2 * text->height());
    }
    if (const auto* mtext = dynamic_cast<const host::db::MText*>(&entity)) {
        // The step depends on the text's own box, so for a copy it must be measured after the
        // translated contents are set.
        const auto corners = mtext->boundingPoints();
        const Vector3d up = mtext->normal().crossProduct(mtext->direction()).normal();
        return up * (sign * 1.2 * corners[0].distanceTo(corners[2]));
    }
    return Vector3d();
}

// Attributes take the first branch because they are Texts too; entities of other kinds are left as
// they are.
void setStyle(host::db::Entity& entity, ObjectId style)
{
    if (auto* text = dynamic_cast<host::db::Text*>(&entity))
        text->setTextStyle(style);
    else if (auto* mtext = dynamic_cast<host::db::MText*>(&entity))
        mtext->setTextStyle(style);
}

} // namespace

// Columns and rows count from 1. Column 26 gives Z, 27 gives AA, and column 28 in row 5 gives AB5:
// 27 / 26 - 1 is 0 for the first letter, 27 % 26 is 1 for the second. Two letters reach as far as
// column 702, ZZ.
CString excelCellName(int column, int row)
{
    char name[32];
    if (column <= 26)
        std::snprintf(name, sizeof name, "%c%d", 'A' + (column - 1) % 26, row);
    else
        std::snprintf(name, sizeof name, "%c%c%d", 'A' + (column - 1) / 26 - 1,
                      'A' + (column - 1) % 26, row);
    return CString(name);
}

// Reads source texts from column 1 and translations from column 3 of the first worksheet, starting
// at row 1 with no heading row assumed. The dictionary is emptied at the start, and a failed read
// leaves it empty rather than half filled.
bool readDictionaryExcel(const CString& path, TranslationDictionary& dictionary, std::string* why)
{
    dictionary.clear();
    // Returns false so that an error path can store its reason and leave in one statement; `why`
    // may be null.
    const auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    basekit::CMSExcel2k excel;
    if (!excel.RunMSExcel())
        return fail(translate("Die Tabellenkalkulation ist nicht verfügbar.").str());
    auto workbook = excel.GetApplication().GetWorkbooks().Add(path);
    if (!workbook.ok())
        return fail(workbook.error().message);
    const basekit::_Worksheet sheet = workbook->GetWorksheets().GetItem(1);
    if (!sheet.IsValid()) {
        (void)workbook->Close(false);
        return false;
    }
    const long rows = sheet.GetUsedRowCount();
    for (long i = 1; i <= rows; ++i) {
        const int row = static_cast<int>(i);
        const basekit::Range source = sheet.GetRange(excelCellName(1, row));
        const basekit::Range target = sheet.GetRange(excelCellName(3, row));
        using Kind = basekit::Range::ValueKind;
        const Kind sourceKind = source.GetValueKind();
        // The first empty source cell ends the table, even if rows below it are in use. A row
        // whose source or target is not text, such as a number or an empty translation, is merely
        // skipped.
        if (sourceKind == Kind::Empty)
            break;
        if (sourceKind != Kind::Text || target.GetValueKind() != Kind::Text)
            continue;
        // A translation is copied into every text it matches: one huge target would fill the
        // drawing with copies of it. No drawing text is that long.
        std::string from = unescapeLineBreaks(source.GetText().str());
        std::string to = unescapeLineBreaks(target.GetText().str());
        // Measured after unescaping, so a written line break counts as one character. One text
        // over the limit rejects the whole dictionary, and the message names its row.
        if (from.size() > kMaxDictionaryText || to.size() > kMaxDictionaryText) {
            (void)workbook->Close(false);
            dictionary.clear();
            return fail(translate("Zeile").str() + " " + std::to_string(row) + ": " +
                        translate("ein Text ist länger als").str() + " " +
                        std::to_string(kMaxDictionaryText) + " " + translate("Zeichen").str() +
                        ".");
        }
        // If a source text occurs in several rows, the last one wins.
        dictionary[std::move(from)] = std::move(to);
    }
    (void)workbook->Close(false);
    excel.QuitMSExcel();
    return true;
}

// Compares the last four characters without regard to case, so "Plan.DWG" passes. The unsigned
// char parameter matters because tolower is undefined for negative values, which umlauts can have
// in a plain char.
bool isDrawingFileName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".dwg" || ext == ".dxf";
}

// Gives a null id without a working drawing. TILEMODE 1 means the model tab is active; if the
// variable cannot be read, model space is assumed.
ObjectId openCurrentSpace()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    const std::optional<int> tilemode = host::editor::editor().sysVars().getInt("TILEMODE");
    return tilemode.value_or(1) == 1 ? db->modelSpaceId() : db->paperSpaceId();
}

CTextTranslator::CTextTranslator() = default;
CTextTranslator::~CTextTranslator() = default;

// One instance is created at the first call and kept until the program ends, so the loaded
// dictionary, the template and the settings carry over from one command to the next.
CTextTranslator& textTranslator()
{
    static CTextTranslator translator;
    return translator;
}

// The callback `print` takes the message if it is set, otherwise the command line does. The "%s"
// keeps percent signs in a file name from being read as format codes.
void CTextTranslator::say(const std::string& text) const
{
    if (print)
        print(text);
    else
        host::editor::acutPrintf("%s", text.c_str());
}

// `reread` tells whether the workbook was read in this call; it is true even when that read then
// fails.
bool CTextTranslator::loadDictionary(const CString& path, bool* reread)
{
    if (reread)
        *reread = false;
    std::error_code ec;
    // The time is taken before the workbook is read: if the file is saved during the read, the
    // stored time is the older one and the next call reads again.
    const auto time = std::filesystem::last_write_time(basekit::toSlashes(path).str(), ec);
    // The loaded dictionary is reused only if it has entries and the file's time could be read and
    // equals the stored one.
    if (!dictionary.empty() && !ec && dictionaryTime && *dictionaryTime == time)
        return true;
    if (reread)
        *reread = true;
    loadError.clear();
    if (!readDictionaryExcel(path, dictionary, &loadError)) {
        // With the dictionary empty and the time forgotten, the next call tries the file again.
        dictionary.clear();
        dictionaryTime.reset();
        return false;
    }
    if (ec)
        dictionaryTime.reset();
    else
        dictionaryTime = time;
    return true;
}

// Returns false if the object cannot be opened, is no text or cannot be copied or written. A text
// without a dictionary entry is a success with `changed` false, so callers must check both. With
// `copy` the original stays untouched and the translated copy is handed over in `newEntity`, for
// the caller to place and append.
bool CTextTranslator::translateText(ObjectId id, bool copy, bool& changed,
                                    std::unique_ptr<host::db::Entity>& newEntity)
{
    changed = false;
    newEntity.reset();
    // Opened for reading first; write access is requested only after a match, so texts without a
    // translation are not touched.
    ObjectPtr<host::db::Entity> entity(id);
    if (!entity)
        return false;
    if (const auto* mtext = dynamic_cast<const host::db::MText*>(entity.get())) {
        // The whole text must equal a dictionary key; parts of a text are not translated.
        const auto found = dictionary.find(joinFragments(mtext->explodeFragments()));
        if (found == dictionary.end())
            return true;
        const std::string contents = mtextContents(found->second);
        if (copy) {
            auto made = mtext->getTransformedCopy(Matrix3d::kIdentity);
            if (!made.ok())
                return false;
            newEntity = std::move(*made);
            static_cast<host::db::MText&>(*newEntity).setContents(contents);
        } else {
            // The entity is opened anew for writing, and the change goes through `entity` rather
            // than the `mtext` pointer from the read access.
            if (!entity.open(id, OpenMode::ForWrite).ok())
                return false;
            static_cast<host::db::MText&>(*entity).setContents(contents);
        }
        changed = true;
        return true;
    }
    const auto* text = dynamic_cast<const host::db::Text*>(entity.get());
    if (!text)
        return false;
    const auto found = dictionary.find(text->textString());
    if (found == dictionary.end())
        return true;
    if (copy) {
        // An attribute belongs to its block reference, so its copy is built as an ordinary Text.
        // Position and alignment point are not set here; translateBlockReference sets them
        // together with the offset.
        if (const auto* attribute = dynamic_cast<const host::db::Attribute*>(text)) {
            auto made = std::make_unique<host::db::Text>();
            made->setPropertiesFrom(*attribute);
            made->setRotation(attribute->rotation());
            made->setHeight(attribute->height());
            made->setThickness(attribute->thickness());
            made->setWidthFactor(attribute->widthFactor());
            made->setHorizontalMode(attribute->horizontalMode());
            made->setVerticalMode(attribute->verticalMode());
            made->setOblique(attribute->oblique());
            made->setNormal(attribute->normal());
            made->setTextStyle(attribute->textStyle());
            newEntity = std::move(made);
        } else {
            // The identity matrix gives a copy in the same place; translateOwnedText moves it
            // afterwards.
            auto made = text->getTransformedCopy(Matrix3d::kIdentity);
            if (!made.ok())
                return false;
            newEntity = std::move(*made);
        }
        static_cast<host::db::Text&>(*newEntity).setTextString(found->second);
    } else {
        if (!entity.open(id, OpenMode::ForWrite).ok())
            return false;
        static_cast<host::db::Text&>(*entity).setTextString(found->second);
    }
    changed = true;
    return true;
}

// Translates an entity the caller already holds, in place: placement and translation style play no
// part. True means the text was replaced; no entry and no text both give false.
bool CTextTranslator::translateDetached(host::db::Entity& entity)
{
    if (auto* mtext = dynamic_cast<host::db::MText*>(&entity)) {
        const auto found = dictionary.find(joinFragments(mtext->explodeFragments()));
        if (found == dictionary.end())
            return false;
        mtext->setContents(mtextContents(found->second));
        return true;
    }
    auto* text = dynamic_cast<host::db::Text*>(&entity);
    if (!text)
        return false;
    const auto found = dictionary.find(text->textString());
    if (found == dictionary.end())
        return false;
    text->setTextString(found->second);
    return true;
}

// Looks up the style at the first text of a pass that needs it. A failure is remembered as a null
// id, so a missing style does not cause a new search of the template for each text.
bool CTextTranslator::styleFor(host::db::Database& db, PassStyle& pass, ObjectId& style)
{
    if (styleName.IsEmpty())
        return false;
    if (!pass.fetched) {
        pass.fetched = true;
        if (!getTranslationStyle(db, pass.id))
            pass.id = ObjectId();
    }
    style = pass.id;
    return !style.isNull();
}

// False also covers a text with no dictionary entry. `changed` is set to true but not reset, so
// one flag can collect the result of many calls.
bool CTextTranslator::translateOwnedText(ObjectId id, ObjectId owner, PassStyle& pass,
                                         bool& changed)
{
    const bool copy = placement != kOverwrite;
    bool translated = false;
    std::unique_ptr<host::db::Entity> made;
    if (!translateText(id, copy, translated, made) || !translated)
        return false;
    host::db::Database* db = id.database();
    ObjectId style;
    const bool withStyle = db && styleFor(*db, pass, style);
    if (made) {
        // The style comes before the offset, because the box of a multiline text, from which
        // copyOffset takes the distance, depends on the font.
        if (withStyle)
            setStyle(*made, style);
        (void)made->transformBy(Matrix3d::translation(copyOffset(*made, placement)));
        // The copy goes into the same block or space as its original, and the record takes over
        // its ownership.
        ObjectPtr<host::db::BlockTableRecord> space(owner, OpenMode::ForWrite);
        if (!space || !space->appendEntity(std::move(made)).ok())
            return false;
    } else if (withStyle) {
        // The text is already translated here; if this second opening fails, just the style change
        // is lost.
        if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite); entity)
            setStyle(*entity, style);
    }
    changed = true;
    return true;
}

bool CTextTranslator::translateEntities(const std::vector<ObjectId>& ids, bool& changed)
{
    if (ids.empty())
        return true;
    // The style id found for the first translated text serves the whole pass, so the ids must
    // belong to one drawing.
    PassStyle pass;
    host::db::Database* db = nullptr;
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        db = entity->database();
        if (isTranslatable(*entity)) {
            const ObjectId owner = entity->ownerId();
            // Closed before the next call, which opens the same object again by its id and may
            // need it for writing; the owner is therefore read beforehand.
            entity.close();
            (void)translateOwnedText(id, owner, pass, changed);
        } else if (dynamic_cast<const host::db::BlockReference*>(entity.get())) {
            const ObjectId owner = entity->ownerId();
            entity.close();
            bool referenceChanged = false;
            (void)translateBlockReference(id, owner, referenceChanged);
            if (referenceChanged)
                changed = true;
        }
    }
    if (db)
        (void)drainDefinitions(*db, changed);
    return true;
}

// The set outlives the queue: a definition inserted a hundred times is walked once, until
// translatedDefinitions is cleared for the next drawing. Null ids are ignored.
void CTextTranslator::queueDefinition(ObjectId definition)
{
    // A definition joins the set when it is queued, not when it is done: a block that inserts
    // itself, directly or further down, is then walked once instead of for ever.
    if (definition.isNull() || !translatedDefinitions.insert(definition).second)
        return;
    m_pendingDefinitions.push_back(definition);
}

// Works from the end of the list until it is empty. A definition that cannot be opened makes the
// result false but does not stop the others.
bool CTextTranslator::drainDefinitions(host::db::Database& db, bool& changed)
{
    bool ok = true;
    // Nested definitions are queued while their parents are walked: a list instead of recursion
    // keeps a drawing of blocks nested thousands deep from exhausting the stack.
    while (!m_pendingDefinitions.empty()) {
        // Copied and removed before the walk, since translateBlockDefinition may append to this
        // vector and so invalidate a reference to its last element.
        const ObjectId definition = m_pendingDefinitions.back();
        m_pendingDefinitions.pop_back();
        bool definitionChanged = false;
        if (!translateBlockDefinition(definition, db, definitionChanged))
            ok = false;
        if (definitionChanged)
            changed = true;
    }
    return ok;
}

// Handles the shared definition first and then the attributes, which differ from one insertion to
// the next. The attributes are therefore processed even if the definition was already done through
// another reference.
bool CTextTranslator::translateBlockReference(ObjectId referenceId, ObjectId owner, bool& changed)
{
    ObjectPtr<host::db::BlockReference> reference(referenceId);
    if (!reference)
        return false;
    host::db::Database* db = reference->database();
    queueDefinition(reference->blockTableRecord());
    const std::vector<ObjectId> attributes = reference->attributeIds();
    reference.close();
    if (db)
        (void)drainDefinitions(*db, changed);

    const bool copy = placement != kOverwrite;
    PassStyle pass;
    bool attributesChanged = false;
    for (ObjectId attributeId : attributes) {
        ObjectPtr<host::db::Attribute> attribute(attributeId);
        if (!attribute)
            return false;
        // The points are noted here because the Text that translateText makes from an attribute
        // does not carry them.
        const host::geom::Point3d position = attribute->position();
        const host::geom::Point3d alignment = attribute->alignmentPoint();
        attribute.close();
        bool translated = false;
        std::unique_ptr<host::db::Entity> made;
        if (!translateText(attributeId, copy, translated, made) || !translated)
            continue;
        ObjectId style;
        const bool withStyle = db && styleFor(*db, pass, style);
        if (made) {
            auto& text = static_cast<host::db::Text&>(*made);
            const Vector3d offset = copyOffset(text, placement);
            // Both points move by the same offset, since a justified text is placed by its
            // alignment point and not by its position.
            text.setPosition(position + offset);
            text.setAlignmentPoint(alignment + offset);
            if (withStyle)
                text.setTextStyle(style);
            // The copy becomes a free text beside the block reference, in the reference's owner;
            // it is not added to the block definition, where it would show in all insertions.
            ObjectPtr<host::db::BlockTableRecord> space(owner, OpenMode::ForWrite);
            if (!space || !space->appendEntity(std::move(made)).ok())
                continue;
        } else if (withStyle) {
            if (ObjectPtr<host::db::Attribute> written(attributeId, OpenMode::ForWrite); written)
                written->setTextStyle(style);
        }
        attributesChanged = true;
    }
    if (attributesChanged) {
        changed = true;
        // Opening for writing marks the reference's graphics as changed.
        ObjectPtr<host::db::BlockReference> written(referenceId, OpenMode::ForWrite);
    }
    return true;
}

bool CTextTranslator::translateBlockDefinition(ObjectId definition, host::db::Database&,
                                               bool& changed)
{
    // The inner scope closes the definition once the ids are taken, because translateOwnedText
    // opens the same record for writing when it appends a copy.
    std::vector<ObjectId> ids;
    {
        ObjectPtr<host::db::BlockTableRecord> block(definition, OpenMode::ForWrite);
        if (!block)
            return false;
        // Copies appended during the walk are not visited again.
        ids = block->entityIds();
    }
    PassStyle pass;
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity || dynamic_cast<const host::db::Line*>(entity.get()))
            continue;
        if (isTranslatable(*entity)) {
            entity.close();
            (void)translateOwnedText(id, definition, pass, changed);
        } else if (const auto* nested =
                       dynamic_cast<const host::db::BlockReference*>(entity.get())) {
            // Nested blocks are only queued; the loop in drainDefinitions walks them later.
            queueDefinition(nested->blockTableRecord());
        }
    }
    return true;
}

// Keeps the template in memory while its path stays the same. The translator owns the drawing, so
// the pointer is valid until another path is used. After a failed read m_template is null and the
// next call tries again.
host::db::Database* CTextTranslator::templateDrawing()
{
    if (m_template && m_templateReadFrom == templatePath)
        return m_template.get();
    m_template.reset();
    m_templateReadFrom = templatePath;
    if (templatePath.IsEmpty())
        return nullptr;
    auto read = host::dxf::readDxfFile(basekit::toSlashes(templatePath).str());
    if (!read.ok())
        return nullptr;
    m_template = std::move(*read);
    return m_template.get();
}

std::unique_ptr<host::db::DbObject> CTextTranslator::copyTemplateTextStyle()
{
    host::db::Database* source = templateDrawing();
    if (!source)
        return nullptr;
    ObjectPtr<host::db::TextStyleTableRecord> style(source->findTextStyle(styleName.str()));
    if (!style)
        return nullptr;
    // A new record is filled value by value, so it belongs to no drawing yet and can be added to
    // the target's style table.
    auto copy = std::make_unique<host::db::TextStyleTableRecord>(style->name());
    copy->setFileName(style->fileName());
    copy->setBigFontFileName(style->bigFontFileName());
    copy->setTextSize(style->textSize());
    copy->setXScale(style->xScale());
    copy->setObliquingAngle(style->obliquingAngle());
    copy->setPriorSize(style->priorSize());
    copy->setGenerationFlags(style->generationFlags());
    return copy;
}

// A style of this name already in the drawing is used as it is, even if the template defines it
// differently. Otherwise the template's style is added; on failure `style` stays null.
bool CTextTranslator::getTranslationStyle(host::db::Database& db, ObjectId& style)
{
    style = db.findTextStyle(styleName.str());
    if (!style.isNull())
        return true;
    std::unique_ptr<host::db::DbObject> record = copyTemplateTextStyle();
    auto* typed = dynamic_cast<host::db::SymbolTableRecord*>(record.get());
    if (!typed)
        return false;
    // From here until the record is passed to add, no smart pointer owns it, so the early return
    // must delete it.
    record.release();
    ObjectPtr<host::db::SymbolTable> table(db.textStyleTableId(), OpenMode::ForWrite);
    if (!table) {
        delete typed;
        return false;
    }
    auto added = table->add(std::unique_ptr<host::db::SymbolTableRecord>(typed));
    if (!added.ok())
        return false;
    style = *added;
    return true;
}

// Reads, translates and rewrites one file in a database of its own. The outcome is reported
// through say, and exceptions end here so that a folder run goes on with the next file.
void CTextTranslator::translateDrawingFile(const std::filesystem::path& path)
{
    const std::string shown = path.string();
    // Counted before the read, so files that cannot be opened are included.
    ++m_filesTried;
    try {
        auto read = host::dxf::readDxfFile(path);
        if (!read.ok()) {
            say(translationMessage("\n'%s' konnte nicht geöffnet werden.\n", shown));
            return;
        }
        std::unique_ptr<host::db::Database> db = std::move(*read);
        std::vector<ObjectId> ids;
        {
            // The walk starts from the model space; blocks are reached through the references
            // found there.
            ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
            if (!space)
                return;
            ids.reserve(300);
            ids = space->entityIds();
        }
        // Both hold ids from the drawing handled before. Left in place, an old id equal to a new
        // one would make queueDefinition skip a block that has not been translated.
        translatedDefinitions.clear();
        m_pendingDefinitions.clear();
        bool changed = false;
        (void)translateEntities(ids, changed);
        // An unchanged drawing is not written and gets no backup.
        if (!changed) {
            say(translationMessage("\n'%s' wurde nicht verändert\n", shown));
            return;
        }
        // The file as it was stays beside the new one as the backup.
        std::filesystem::path backup = path;
        backup.replace_extension(".bak");
        // The order matters: if the backup cannot be made, && stops before the drawing is
        // overwritten.
        if (host::dxf::copyFileAtomically(path, backup) && host::dxf::writeDxfFile(*db, path).ok())
            say(translationMessage("\n'%s' wurde übersetzt\n", shown));
        else
            say(translationMessage("\n'%s' konnte nicht gespeichert werden\n", shown));
    } catch (const std::exception&) {
        say(translationMessage("\nBeim Übersetzen von '%s' ist ein Fehler aufgetreten\n", shown));
    }
}

namespace {

// Lists the folder completely before translating, so the backups and rewritten files do not appear
// in a running directory walk. Its own files come first, then the subfolders.
void translateFolderAt(CTextTranslator& translator, const std::filesystem::path& folder, int depth)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    // The error code replaces exceptions: an unreadable folder yields no entries, and an error
    // midway ends the listing but keeps what was found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code kind;
        // Linked folders are not followed: a link back up would walk the tree without end.
        if (entry.is_symlink(kind) && entry.is_directory(kind))
            continue;
        if (entry.is_directory(kind))
            folders.push_back(entry.path());
        else if (entry.is_regular_file(kind) && isDrawingFileName(entry.path().filename().string()))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the order of work and messages repeatable.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files)
        translator.translateDrawingFile(file);
    // The root has depth 0, so files in a folder at depth 64 are still translated but its
    // subfolders are not entered.
    if (depth >= kMaxFolderDepth)
        return;
    for (const fs::path& sub : folders)
        translateFolderAt(translator, sub, depth + 1);
}

} // namespace

void CTextTranslator::translateFolder(const std::filesystem::path& folder)
{
    translateFolderAt(*this, folder, 0);
}

} // namespace plantools::drafting
