// CPipeContext: the pipe-material file (opening, choosing, contents, keyed lookups) and the
// drawing state read from the settings store.
#include "plantools/pipes2d/CPipeContext.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/PipeMaterialFile.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numbers>

using plantools::pipes2d::pipeSettings;
namespace fs = std::filesystem;
namespace pp = plantools::pipes2d;

namespace {

// Opens the pipe-material file, looks up sizes in its sections and keeps the drawing state taken
// from the settings store. Opening or choosing a file leaves one stream in m_file that the lookups
// share: seekSection rewinds it and stops behind the wanted header, and the caller reads on from
// there. No lookup depends on the position an earlier one left, but two of them cannot be
// interleaved. The settings helpers return the caller's fallback when there is no store or the key
// yields nothing.
int contextSettingInt(const char* key, int fallback, int type = 2)
{
    int value = fallback;
    if (TARVEXVARS* store = pipeSettings(); store && store->get(key, value, type))
        return value;
    return fallback;
}

double settingReal(const char* key, double fallback, int type = 2)
{
    double value = fallback;
    if (TARVEXVARS* store = pipeSettings(); store && store->get(key, value, type))
        return value;
    return fallback;
}

CString settingText(const char* key, const CString& fallback, int type = 2)
{
    CString value = fallback;
    if (TARVEXVARS* store = pipeSettings(); store && store->get(key, value, type))
        return value;
    return fallback;
}

void setContextSetting(const char* key, int value, int type = 2)
{
    if (TARVEXVARS* store = pipeSettings())
        store->set(key, value, type);
}

// A Windows-style path ("2D-Rohr\DIN2448.rmd") in the form the file system takes.
std::string nativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string materialFolder()
{
    return nativePath(pp::pipeStandardDataFolder() + "2D-Rohr/");
}

// Returns null for a path that is missing, is not a regular file or cannot be opened, so callers
// need only one test. Binary mode leaves the line ends as they are in the file.
std::unique_ptr<std::ifstream> openText(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return nullptr;
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!file->is_open())
        return nullptr;
    return file;
}

// "DIN2448.rmd" is also shipped as "DIN 2448.rmd": the blank goes behind the first "DIN" of
// the file name; nothing when the name has no "DIN" or has "DIN " already.
std::optional<std::string> withDinBlank(const std::string& path)
{
    // Only the file name is examined and changed; a "DIN" in the name of a folder does not count.
    const fs::path p(path);
    std::string name = p.filename().string();
    const std::size_t at = name.find("DIN");
    if (at == std::string::npos || name.find("DIN ") != std::string::npos)
        return std::nullopt;
    const std::string spaced = name.substr(0, at + 3) + ' ' + name.substr(at + 3);
    return (p.parent_path() / spaced).string();
}

bool readLine(std::ifstream& file, std::string& line)
{
    return pp::readMaterialLine(file, line);
}

// The first number of an opened file the drawing could not use, with the file's name and line;
// the file is read from its start and left there.
std::string numbersProblem(std::ifstream& file, const std::string& name)
{
    // clear() has to come before seekg(), because a stream that has failed at its end refuses to
    // seek.
    file.clear();
    file.seekg(0);
    std::string problem = pp::materialFileProblem(file);
    file.clear();
    file.seekg(0);
    return problem.empty() ? problem : name + ", " + problem;
}

} // namespace

CPipeContext::CPipeContext()
{
    initDrawingState();
    m_runFlag = 0;
}

CPipeContext::~CPipeContext() = default;

// --- the pipe-material file --------------------------------------------------------------------

int CPipeContext::openMaterialFile()
{
    // A path already set in the context wins over the setting. A relative name is looked for in
    // the material folder, so "DIN2448.rmd" becomes that folder plus the name.
    std::string name =
        m_path.IsEmpty() ? settingText("ROHRMATERIALDATEN", "DIN2448.rmd", 1).str() : m_path.str();
    name = nativePath(name);
    if (!fs::path(name).is_absolute())
        name = materialFolder() + name;
    // The old stream is given up before the new file is tried. After a failure m_file is therefore
    // empty and the section lookups find nothing, instead of answering from the earlier file.
    m_file.reset();
    m_fileProblem.clear();
    auto file = openText(name);
    if (!file) {
        auto retry = withDinBlank(name);
        if (!retry)
            return 0;
        file = openText(*retry);
        if (!file)
            return 0;
        // From here on the name is that of the file really opened, so a number problem and m_path
        // both refer to it.
        name = *retry;
    }
    std::string first;
    if (!readLine(*file, first) || !pp::hasMaterialHeader(first)) {
        m_loaded = 0;
        return 0;
    }
    // The text stays in m_fileProblem, where materialFileErrorText picks it up; nothing is
    // reported here.
    if (m_fileProblem = numbersProblem(*file, name); !m_fileProblem.empty()) {
        m_loaded = 0;
        return 0;
    }
    // The number check left the stream at its start, so the header line is read once more to stand
    // behind it.
    readLine(*file, first);
    m_file = std::move(file);
    m_loaded = 1;
    loadMaterialContents();
    std::error_code ec;
    const fs::path full = fs::absolute(name, ec);
    // The absolute path is stored, so a later call with this context opens the same file without
    // searching the material folder.
    m_path = ec ? name : full.lexically_normal().string();
    return m_loaded;
}

// A cancelled or refused choice returns 0 before m_file is replaced, so the file opened earlier
// stays in use. openMaterialFile differs in this: it drops the old file first.
int CPipeContext::chooseMaterialFile()
{
    std::string start = nativePath(settingText("ROHRMATERIALDATEN", "DIN2448.rmd", 1).str());
    if (!fs::path(start).is_absolute())
        start = materialFolder() + start;
    pp::FileDialogRequest request;
    request.title = pp::pipeTranslate("Rohrmaterial laden");
    request.filter = pp::pipeTranslate("Rohrmaterial-Dateien") + " (*.rmd)|*.rmd|";
    request.defaultExtension = "rmd";
    request.initialPath = start;
    auto& dialog = pp::pipeEnvironment().openFileDialog;
    // An environment without a file dialog is treated like a cancelled one.
    const std::optional<std::string> chosen = dialog ? dialog(request) : std::nullopt;
    if (!chosen)
        return 0;
    const std::string path = nativePath(*chosen);
    auto file = openText(path);
    std::string first;
    if (!file || !readLine(*file, first) || !pp::hasMaterialHeader(first))
        return 0;
    // A file with an unusable number is reported at once, since the user has just picked it; a
    // missing header only returns 0.
    if (const std::string problem = numbersProblem(*file, path); !problem.empty()) {
        pp::pipeErrorBox(problem);
        return 0;
    }
    readLine(*file, first);
    m_file = std::move(file);
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    const fs::path folder = fs::path(materialFolder()).lexically_normal();
    // A file from the material folder is stored by its bare name, which openMaterialFile completes
    // with that folder again. Any other file is stored with its full path, and so is one whose
    // folder cannot be compared.
    const bool shipped =
        !materialFolder().empty() && fs::equivalent(full.parent_path(), folder, ec) && !ec;
    const std::string stored = shipped ? full.filename().string() : full.string();
    if (TARVEXVARS* store = pipeSettings())
        store->set("ROHRMATERIALDATEN", CString(stored), 1);
    m_path = full.string();
    m_loaded = 1;
    loadMaterialContents();
    return 1;
}

// Searches from the start of the file on each call. On success the next line read is the first one
// below the header; without an open file, or without the section, the result is false.
bool CPipeContext::seekSection(const char* name)
{
    if (!m_file)
        return false;
    m_file->clear();
    m_file->seekg(0);
    std::string line;
    while (readLine(*m_file, line))
        if (pp::isSectionHeader(line, name))
            return true;
    return false;
}

// Fills the title, the size table and the bend types from m_file, and corrects configured sizes
// the table lacks. The result tells only whether a line of bend types was found; both callers here
// ignore it.
int CPipeContext::loadMaterialContents()
{
    if (!m_file)
        return 0;
    // The tables are emptied first, because a new file may have fewer rows or columns and the rest
    // would otherwise keep sizes of the old one.
    for (auto& row : m_dnPn)
        row.fill(0);
    for (auto& row : m_dnLabels)
        row.fill(CString());
    m_bendTypes.fill(CString());
    const int pnIn = contextSettingInt("ROHR_PNIN", 0), pnOut = contextSettingInt("ROHR_PNOUT", 0);
    const int dnIn = contextSettingInt("ROHR_DNIN", 0), dnOut = contextSettingInt("ROHR_DNOUT", 0);

    std::string line;
    m_file->clear();
    m_file->seekg(0);
    while (readLine(*m_file, line)) {
        // compare() looks at no more than the first 12 characters, so a shorter line is simply
        // unequal and needs no length test.
        if (line.compare(0, 12, "BEZEICHNUNG:") == 0) {
            const auto fields = pp::splitFields(line);
            if (fields.size() >= 2)
                m_title = fields[1];
            break;
        }
    }

    if (seekSection("INHALT")) {
        int row = 0;
        while (row < kRows && readLine(*m_file, line) && !pp::isSectionEnd(line)) {
            const auto fields = pp::splitFields(line);
            if (fields.empty())
                continue;
            // Column 0 of a row holds the PN and the columns from 1 on hold its DNs. fieldInt
            // counts fields from 1, so field 1 is the same as fields[0].
            m_dnPn[row][0] = pp::fieldInt(fields, 1);
            for (std::size_t i = 1; i < fields.size() && i < 40; ++i) {
                const std::string& entry = fields[i];
                // An entry may carry its own label behind an underscore: "65_76" gives DN 65 with
                // the label "76", while plain "65" is labelled "65". A label is cut to 9
                // characters.
                const std::size_t underscore = entry.find('_');
                m_dnPn[row][i] = pp::fieldInt({entry.substr(0, underscore)}, 1);
                m_dnLabels[row][i] = underscore == std::string::npos
                                         ? CString(std::to_string(m_dnPn[row][i]))
                                         : CString(entry.substr(underscore + 1, 9));
            }
            // Only a line with fields uses up a row; empty lines were passed over above.
            ++row;
        }
    }

    // A configured size the table does not hold falls back to the first row.
    auto holdsPn = [&](int pn) {
        // Unused rows are all zero, so a configured PN of 0 never counts as held.
        for (const auto& row : m_dnPn)
            if (row[0] != 0 && row[0] == pn)
                return true;
        return false;
    };
    // The DN is sought in the rows of all PNs, not only in the row of the configured one.
    auto holdsDn = [&](int dn) {
        for (const auto& row : m_dnPn)
            for (int i = 1; i < kColumns && row[0] != 0; ++i)
                if (row[i] != 0 && row[i] == dn)
                    return true;
        return false;
    };
    // If the first row is PN 16 with DN 15 and 20, a PN that no row holds becomes 16 and a DN
    // found nowhere becomes 15. Inlet and outlet are checked separately.
    if (!holdsPn(pnIn))
        setContextSetting("ROHR_PNIN", m_dnPn[0][0]);
    if (!holdsPn(pnOut))
        setContextSetting("ROHR_PNOUT", m_dnPn[0][0]);
    if (!holdsDn(dnIn))
        setContextSetting("ROHR_DNIN", m_dnPn[0][1]);
    if (!holdsDn(dnOut))
        setContextSetting("ROHR_DNOUT", m_dnPn[0][1]);

    int result = 0;
    // Only the first line of the section is used, and each type is cut to 4 characters.
    if (seekSection("BOGENTYPEN") && readLine(*m_file, line) && !pp::isSectionEnd(line)) {
        result = 1;
        const auto fields = pp::splitFields(line);
        for (std::size_t i = 0; i < fields.size() && i < kBendTypes; ++i)
            m_bendTypes[i] = fields[i].substr(0, 4);
    }
    // The first type becomes the current one; it is empty when the section gave none.
    m_bendType = m_bendTypes[0];
    return result;
}

// The comment is appended to what the caller's text already holds. Without the section the text
// stays unchanged.
void CPipeContext::readComment(CString& text)
{
    if (!seekSection("KOMMENTAR"))
        return;
    std::string out = text.str();
    std::string line;
    while (readLine(*m_file, line) && !pp::isSectionEnd(line))
        out += line + "\r\n";
    // Each line was added with a line break, so the breaks at the end are removed, including those
    // of blank last lines.
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n'))
        out.pop_back();
    text = out;
}

// Returns the fields of the first matching row. The search ends with the section, so an equal key
// in another section is not found, and fields stays untouched when there is no match.
bool CPipeContext::findEntry(const char* section, const std::vector<std::string>& key,
                             std::vector<std::string>& fields)
{
    if (!seekSection(section))
        return false;
    std::string line;
    while (readLine(*m_file, line) && !pp::isSectionEnd(line)) {
        if (pp::matchesKey(line, key)) {
            fields = pp::splitFields(line);
            return true;
        }
    }
    return false;
}

// When the DN is not listed, data keeps its earlier contents, so the caller must test the result.
// The other keyed readers below behave the same way.
int CPipeContext::readPipeData(int dn, tRohrDaten& data)
{
    std::vector<std::string> fields;
    if (!findEntry("ROHRE", {std::to_string(dn)}, fields))
        return 0;
    data = pp::toRohrDaten(fields);
    return 1;
}

int CPipeContext::readBendData(int dn, const CString& type, tBogenDaten& data)
{
    std::vector<std::string> fields;
    if (!findEntry("BOGEN", {std::to_string(dn), type.str()}, fields))
        return 0;
    data = pp::toBogenDaten(fields);
    return 1;
}

// A row for the PN asked for comes first. Only PN 10 falls back, and at most once: the second call
// asks for PN 16 and returns 0 if that row is missing too.
int CPipeContext::readFlangeData(int dn, int pn, tFlanschDaten& data)
{
    std::vector<std::string> fields;
    if (findEntry("FLANSCHE", {std::to_string(dn), std::to_string(pn)}, fields)) {
        data = pp::toFlanschDaten(fields);
        return 1;
    }
    // PN 10 flanges up to the middle sizes are those of PN 16.
    if (pn == 10)
        return readFlangeData(dn, 16, data);
    return 0;
}

int CPipeContext::readCapData(int dn, tKappenDaten& data)
{
    std::vector<std::string> fields;
    if (!findEntry("KAPPEN", {std::to_string(dn)}, fields))
        return 0;
    data = pp::toKappenDaten(fields);
    return 1;
}

// Reducers are listed with the larger DN first, so 50 and 80 lead to the key 80, 50 in whichever
// order they are given. The data therefore does not tell which end the caller named first.
int CPipeContext::readReducerData(int dn1, int dn2, tReduzierungDaten& data)
{
    std::vector<std::string> fields;
    if (!findEntry("REDUZIERUNGEN",
                   {std::to_string(std::max(dn1, dn2)), std::to_string(std::min(dn1, dn2))},
                   fields))
        return 0;
    data = pp::toReduzierungDaten(fields);
    return 1;
}

// The order of the key matters here: the main DN comes first and the branch DN second, and they
// are not exchanged.
int CPipeContext::readTeeData(int mainDn, int branchDn, tTStueckDaten& data)
{
    std::vector<std::string> fields;
    if (!findEntry("TSTUECKE", {std::to_string(mainDn), std::to_string(branchDn)}, fields))
        return 0;
    data = pp::toTStueckDaten(fields);
    return 1;
}

// Returns the first pipe in file order whose outer diameter, plus a tolerance of 1.0, reaches the
// width. That is the smallest fitting pipe only if the section is sorted by diameter. With a unit
// of 1, a width of 61 still accepts a pipe of 60.3, since 61.3 is enough, while 62 moves on to the
// next row.
int CPipeContext::findDnForDiameter(double width, int& dn)
{
    // The unit is a divisor below, so 0 is refused along with an unloaded file.
    if (!m_loaded || m_unit == 0.0 || !seekSection("ROHRE"))
        return 0;
    std::string line;
    while (readLine(*m_file, line) && !pp::isSectionEnd(line)) {
        // A comment line holds no pipe and must not be converted and compared as one.
        if (line.compare(0, 2, "//") == 0)
            continue;
        const tRohrDaten pipe = pp::toRohrDaten(pp::splitFields(line));
        if (pipe.outerDiameter + 1.0 >= width / m_unit) {
            dn = pipe.dn;
            return 1;
        }
    }
    return 0;
}

int CPipeContext::readInstallLengths(const CString& name)
{
    if (!m_file)
        return 0;
    const std::string header = name.str();
    // The second character selects the table: "F1:" gives 0, "F4:" gives 1 and "KL:" gives 2.
    // Other names return 0 without a message.
    const int table = header.size() > 1 && header[1] == '1'   ? 0
                      : header.size() > 1 && header[1] == '4' ? 1
                      : header.size() > 1 && header[1] == 'L' ? 2
                                                              : -1;
    if (table < 0 || header.empty() || header.back() != ':')
        return 0;
    auto fail = [] {
        pp::pipeErrorBox(pp::pipeTranslate(kInstallLengthsError));
        return 0;
    };
    // The colon belongs to the name passed in but not to the section, so "F1:" is sought as "F1".
    if (!seekSection(header.substr(0, header.size() - 1).c_str()))
        return fail();
    // Counting starts again at 0, so a repeated call replaces the pairs instead of adding to them.
    m_installCounts[table] = 0;
    std::string line;
    while (readLine(*m_file, line)) {
        if (pp::isSectionEnd(line))
            return 1;
        const auto fields = pp::splitFields(line);
        auto& pair = m_installLengths[table][m_installCounts[table]];
        pair = {pp::fieldInt(fields, 1), pp::fieldInt(fields, 2)};
        // A full table ends the reading as a success and keeps the index within the array. Only a
        // file that stops before the section's end counts as a failure.
        if (++m_installCounts[table] == kInstallPairs)
            return 1;
    }
    return fail();
}

std::string CPipeContext::materialFileErrorText() const
{
    std::string text = pp::pipeTranslate(kMaterialFileError);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, settingText("ROHRMATERIALDATEN", "DIN2448.rmd", 1).str());
    // This detail is present only when openMaterialFile refused a file because of one of its
    // numbers.
    if (!m_fileProblem.empty())
        text += "\n" + m_fileProblem;
    return text;
}

void CPipeContext::reportMaterialFileError()
{
    pp::pipeErrorBox(materialFileErrorText());
}

// --- the drawing state -----------------------------------------------------------------------

void CPipeContext::initDrawingState()
{
    m_isoLine = ADS_LINECLASS();
    m_isoArc = ADS_ARCCLASS();
    m_isoCircle = ADS_CIRCLECLASS();
    // Until readInstallLengths fills a table, its count is 0 and these pairs hold -1.
    for (auto& table : m_installLengths)
        for (int i = 0; i < 5; ++i)
            table[i] = {-1, -1};
    m_installCounts.fill(0);
    m_hatchPattern = "SOLID";
    m_hatchScale = 1.0;
    m_hatchAngle = 0.0;
    m_colorSwitch = 0;
    m_fillSwitch = 0;

    m_scale = settingReal("MASSSTAB", 1.0);
    m_unit = settingReal("ZEICHNUNGSEINHEIT", 1.0);

    // The direction of the user X axis in the world plane.
    host::db::ads_point origin = {0, 0, 0}, xAxis = {1, 0, 0};
    // The conversion may move the origin as well as turn the axis, so both points are converted
    // and the direction is taken from one to the other.
    plantools::app::ucsToWcs(origin);
    plantools::app::ucsToWcs(xAxis);
    m_ucsAngle = host::editor::acutAngle(origin, xAxis);

    const std::string dataFolder = pp::pipeDataFolder();
    CString linFile;
    // Without a data folder the file name stays empty; the linetype names below are then set but
    // not loaded.
    if (!dataFolder.empty())
        linFile = basekit::CLocalizer::GetLocalizedFile(
            CString(nativePath(dataFolder + "acadiso.lin")), 1);

    m_axisColor = contextSettingInt("COLOR_ACHSEN", 7);
    m_axisOvershoot = 5;
    m_insulation = 0.0;
    // The name is cut to 259 characters. The result of loading is ignored here; the dialog's
    // drawing command loads both linetypes again and stops if one is missing.
    m_axisLinetype = CString(settingText("LTYP_ACHSEN", "STRICHPUNKT").str().substr(0, 259));
    if (!linFile.IsEmpty())
        (void)tvxLineTypeUtil::loadLinetype(m_axisLinetype, linFile);
    m_hiddenColor = contextSettingInt("COLOR_VERDECKT", 7);
    m_hiddenLinetype = CString(settingText("LTYP_VERDECKT", "VERDECKT").str().substr(0, 259));
    if (!linFile.IsEmpty())
        (void)tvxLineTypeUtil::loadLinetype(m_hiddenLinetype, linFile);

    // An undefined hidden-line weight takes the axis weight.
    int weight = contextSettingInt("LST_ACHSEN", 25);
    m_axisLineWeight = weight;
    // With LST_ACHSEN at 35 and no LST_VERDECKT both weights are 35; with neither set both are 25.
    weight = contextSettingInt("LST_VERDECKT", weight);
    m_hiddenLineWeight = weight;

    const CString medium = tvxMedienManager::instance().getActDictkuerzel();
    const CString layer = FrameworkHelpers::GetLayerNameFor("", "DÄMMUNG", medium, true);
    // An empty layer name leaves the three insulation classes with the layer they were constructed
    // with.
    if (!layer.IsEmpty()) {
        m_isoLine.m_layer = layer;
        m_isoArc.m_layer = layer;
        m_isoCircle.m_layer = layer;
    }
}

// Sets up the hatch members for filled pipes from the settings. The fill switch is set in any
// case; whether the fill is visible depends on the colour switch.
void CPipeContext::prepareFill()
{
    m_fillSwitch = 1;
    m_colorSwitch = contextSettingInt("ROHR_FUELLEN", 0);
    // Without a selected medium, or when no layer name can be formed, m_hatchLayer keeps its
    // value.
    if (tvxMedienManager::instance().getActSelection()) {
        frame3d::LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "SCHRAFF";
        auto name = tvxFrameworkManager::instance().getLayername(parts, true);
        if (name)
            m_hatchLayer = *name;
    }
    m_hatchPattern = settingText("SCHRAFFUR_NAME", m_hatchPattern);
    // The present pattern and scale serve as fallbacks, so a missing setting keeps them, while a
    // missing angle becomes 0. An angle of 45 is stored as 45 * pi / 180, about 0.785.
    m_hatchScale = settingReal("SCHRAFFUR_FAKTOR", m_hatchScale);
    // The settings page shows the angle in degrees; the hatches take radians.
    m_hatchAngle = settingReal("SCHRAFFUR_WINKEL", 0.0) * std::numbers::pi / 180.0;
    // Without the colour switch the fill is still made, on a hidden layer, the same way the
    // palette's filled display hides it, so that switching that on shows these fills too.
    if (m_colorSwitch == 0 && FrameworkHelpers::IsLayerMgrActive() && !m_hatchLayer.IsEmpty()) {
        host::db::Database* db = host::db::workingDatabase();
        // Without a working database there is no layer to hide, and the members set above remain
        // valid.
        if (db)
            pp::showFillLayer(tvxLayerUtil::getLayerId(m_hatchLayer, 7, db), false);
    }
}
