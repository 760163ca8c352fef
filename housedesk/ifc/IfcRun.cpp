// The run of the IFC import: the new drawing from the template, its settings, the stages over the
// file, the report entries and the save into the target's place.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/archlink/AecInit.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

namespace housedesk::ifc {
namespace {

namespace fs = std::filesystem;

// Drawings of this suite are DXF files; the new drawing takes the source's name with it.
constexpr const char* kIfcDrawingExtension = "dxf";
constexpr const char* kIfcReportCategory = "IFC-Import";

std::string ifcFormat(const char* format, const std::string& a, const std::string& b = {})
{
    char text[2048];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// The file name as the log names it: characters a log viewer or a later path could misread
// become underscores.
std::string ifcLogName(const std::string& sourcePath)
{
    return ifcSafeName(fs::path(sourcePath).filename().string());
}

} // namespace

std::string ifcSafeName(std::string name)
{
    for (char& c : name)
        if (std::string_view("|*\\:;<>?\",=`%").find(c) != std::string_view::npos)
            c = '_';
    return name;
}

CIfcImporter::CIfcImporter() = default;

CIfcImporter::~CIfcImporter()
{
    releaseDrawing();
}

void CIfcImporter::releaseDrawing()
{
    if (m_modelSpace != nullptr && m_database)
        m_database->closeObject(m_modelSpace, host::db::OpenMode::ForWrite);
    m_modelSpace = nullptr;
    m_settings.reset();
    m_database.reset();
}

void CIfcImporter::attachDatabase(std::unique_ptr<host::db::Database> database)
{
    releaseDrawing();
    m_database = std::move(database);
}

std::string CIfcImporter::targetOfSource(const std::string& sourcePath)
{
    if (sourcePath.empty())
        return {};
    CFilePath path(sourcePath);
    path.SetFileExt(kIfcDrawingExtension);
    return path.Get().str();
}

std::string CIfcImporter::templatePath() const
{
    if (!m_templatePath.empty())
        return m_templatePath;
    const app::CApp* app = app::application();
    if (app == nullptr)
        return {};
    const CString folder =
        CLocalizer::GetLocalizedFile(app->Get(DllModule::eTemplates) + "Templates", 0);
    return CLocalizer::GetLocalizedFileEx(folder + "/Default.dwt", 1, 0, 1, 1,
                                          CLocalizer::GetVersionName())
        .str();
}

void CIfcImporter::log(const std::string& category, const std::string& text)
{
    m_logLines.push_back(category.empty() ? text : category + ": " + text);
    CLogger::Write(category.c_str(), "%s", text.c_str());
}

void CIfcImporter::addReport(const std::string& text, int kind, double x, double y, double z)
{
    // Without a drawing of its own the importer must not fall back to the working drawing.
    std::unique_ptr<TvxReportDict> report =
        m_database ? TvxReportDict::getInstance(m_database.get(), true) : nullptr;
    if (!report)
        return;
    (void)report->addReport(kIfcReportCategory, text.c_str(), kind, host::db::ObjectId(),
                            host::db::ObjectId(), host::geom::Point3d(x, y, z));
    if (kind == 2)
        ++m_infoCount;
    else if (kind == 1)
        ++m_warningCount;
    else if (kind == 0)
        ++m_errorCount;
}

std::vector<CIfcImporter::ReportEntry> CIfcImporter::report() const
{
    std::vector<ReportEntry> out;
    if (!m_database)
        return out;
    std::unique_ptr<TvxReportDict> dict = TvxReportDict::getInstance(m_database.get(), false);
    if (!dict)
        return out;
    for (const tvxReport& entry : dict->reports())
        out.push_back({entry.category.str(), entry.text.str(), entry.type, entry.point.x,
                       entry.point.y, entry.point.z});
    return out;
}

bool CIfcImporter::run(const std::string& sourcePath, const std::string& targetPath)
{
    CWaitCursor wait;
    m_message.clear();
    const std::string target = targetPath.empty() ? targetOfSource(sourcePath) : targetPath;
    bool done = false;
    try {
        done = runStages(sourcePath, target);
    } catch (const std::exception& failure) {
        // A reader's failure ends the import like any other: nothing of it is kept. The
        // library's own words go to the log; the user reads them in the program's language.
        log("FEHLER", failure.what());
        const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
        m_message = std::string("IFC-File parsing Error: ") +
                    app::translate(memory ? "Der Speicher reicht für die IFC-Datei nicht aus."
                                          : "Die IFC-Datei konnte nicht gelesen werden.")
                        .str();
        done = false;
        if (CLogger::IsStarted())
            CLogger::Stop();
    }
    releaseDrawing();
    return done;
}

bool CIfcImporter::runStages(const std::string& sourcePath, const std::string& target)
{
    m_logName = ifcLogName(sourcePath);
    log("Start", "Starte Logging für Import von " + m_logName);

    std::string readMessage;
    if (!loadFile(sourcePath, readMessage)) {
        m_message = readMessage;
        return false;
    }

    const std::string templateFile = templatePath();
    std::error_code ec;
    if (templateFile.empty() || !fs::is_regular_file(templateFile, ec)) {
        m_message = ifcFormat("Template File missing (%s)", templateFile);
        return false;
    }
    // The drawing is built in memory from the template and written only when it is complete,
    // in one step that replaces the user's file at the target: nothing is put beside it before,
    // so that an import that fails or is killed leaves the folder as it was.
    const fs::path targetFolder =
        fs::path(target).has_parent_path() ? fs::path(target).parent_path() : fs::path(".");
    if (target.empty() || !fs::is_directory(targetFolder, ec)) {
        m_message = ifcFormat("File copy error (%s -> %s)", templateFile, target);
        return false;
    }

    auto read = host::dxf::readDxfFile(templateFile);
    if (!read) {
        m_message = ifcFormat("File open error (%s)", target);
        return false;
    }
    attachDatabase(std::move(*read));
    auto space = m_database->openObject(m_database->modelSpaceId(), host::db::OpenMode::ForWrite);
    if (!space || (m_modelSpace = dynamic_cast<host::db::BlockTableRecord*>(*space)) == nullptr) {
        if (space)
            m_database->closeObject(*space, host::db::OpenMode::ForWrite);
        m_message = ifcFormat("Model Space open error (%s)", target);
        return false;
    }
    prepareDrawingSettings();

    if (!scanStructure()) {
        for (const std::string& text : m_messages)
            AfxMessageBox(text.c_str(), 0x30);
        m_message = "IFC-File parsing Error";
        return false;
    }
    if (const std::string unitMessage = setLengthScale(); !unitMessage.empty()) {
        log("WARNUNG", unitMessage);
        addReport(unitMessage, 1);
    }
    nameFirstStorey();

    // A conversion stopped on the way still gives a drawing: what was made so far is saved, and
    // the message says why it stopped. A run that made nothing of the file, neither an object
    // nor a storey, or found nothing in it to import, gives none: the template, or its storeys
    // alone, beside the file would pass for an import.
    (void)convertModel();
    (void)checkBuildingSize();
    // A conversion the user stopped gives what it made so far, nothing included.
    const bool nothingMade = m_objectsMade == 0 && (!m_storeyTableBuilt || m_noArchitecture);
    // What went wrong follows what the run said so far, and the elements left out follow it.
    const auto sayWhy = [this](const char* text) {
        std::string why = app::translate(text).str();
        if (!m_message.empty())
            why = m_message + "\n" + why;
        for (const std::string& left : m_notImportedTexts)
            why += "\n" + left;
        m_message = why;
    };
    if (!m_stoppedByUser && nothingMade) {
        sayWhy("Aus der IFC-Datei wurde nichts importiert. Es wurde keine Zeichnung erstellt.");
        log("FEHLER", "Nichts importiert, keine Zeichnung erstellt.");
        return false;
    }
    // One that made not one of the file's walls keeps what it converted (storeys, rooms, roofs)
    // in the drawing, and says plainly that the walls are missing from it.
    if (!m_stoppedByUser && m_noWallMade) {
        sayWhy("Es wurde keine Wand importiert. Die Zeichnung enthält nur, was sonst aus der "
               "IFC-Datei übernommen wurde.");
        log("FEHLER", "Keine Wand importiert; die Zeichnung enthält den Rest.");
    }

    m_settings->make_set("FR3D_LAST_ASSISTENT_PROFILE", app::translate("Gebäude-Manager"), 0);

    m_database->closeObject(m_modelSpace, host::db::OpenMode::ForWrite);
    m_modelSpace = nullptr;
    // The previous file at the target is kept as the backup; the drawing then replaces it
    // whole (a save that fails keeps it as it was).
    if (fs::exists(target, ec)) {
        CFilePath backup(target);
        backup.SetFileExt("bak");
        if (!host::dxf::copyFileAtomically(target, backup.Get().str())) {
            m_message = ifcFormat("File saving error (%s)", target);
            return false;
        }
    }
    if (!host::dxf::writeDxfFile(*m_database, target).ok()) {
        m_message = ifcFormat("File saving error (%s)", target);
        return false;
    }
    releaseDrawing();

    log("Stop", "Beende Logging für Import von " + m_logName);
    log("", "|||||||||||||");
    if (CLogger::IsStarted())
        CLogger::Stop();
    return true;
}

bool CIfcImporter::checkBuildingSize()
{
    if (!m_database || m_modelSpace == nullptr)
        return true;
    host::geom::Extents3d extents;
    bool any = false;
    for (const host::db::ObjectId id : m_modelSpace->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        const tvx::Result<host::geom::Extents3d> own = entity->getGeomExtents();
        if (!own)
            continue;
        extents.addExt(*own);
        any = true;
    }
    if (!any)
        return true;
    // The longest buildings reach about a kilometre, the tallest not much more; a house is
    // metres long. A building beyond 2 km, or all of it within a metre, has its lengths in
    // another unit than the file declares.
    constexpr double kLargest = 2'000'000.0;
    constexpr double kSmallest = 1'000.0;
    const host::geom::Vector3d size = extents.maxPoint() - extents.minPoint();
    const double longest = std::max({size.x, size.y, size.z});
    if (!std::isfinite(longest) || (longest <= kLargest && longest >= kSmallest))
        return true;
    char text[512];
    std::snprintf(text, sizeof text,
                  app::translate("Das importierte Gebäude misst %.2f m × %.2f m × %.2f m und ist "
                                 "damit %s als ein Gebäude sein kann. Bitte die Längeneinheit der "
                                 "IFC-Datei prüfen.")
                      .GetString(),
                  size.x / 1000.0, size.y / 1000.0, size.z / 1000.0,
                  app::translate(longest > kLargest ? "weit größer" : "weit kleiner").GetString());
    log("WARNUNG", text);
    addReport(text, 1);
    return false;
}

void CIfcImporter::prepareDrawingSettings()
{
    m_settings = std::make_unique<TARVEXVARS>(m_database.get());
    m_settings->make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    m_settings->make_set("GM_DRAWING_MODE", 1, 0);
    // One millimetre per drawing unit: every length of the import is written in millimetres.
    m_settings->make_set("ZEICHNUNGSEINHEIT", 1.0, 0);
    (void)archlink::InitAec(m_database.get(), m_settings.get());
    defineImportComponents();

    // The storey slot of layer names gets three characters: storeys of an IFC file are named
    // G00, G01 and so on.
    CString mask = m_settings->getString("FR3D_LAYERMASKE", 2);
    if (mask.IsEmpty())
        mask = tvxFrameworkManager::instance().getLayerMask(m_database.get());
    if (mask.Find("<E") < 0)
        mask = CString("<<EEE>>_") + mask;
    else
        mask.Replace("<<EE>>", "<<EEE>>");
    m_settings->make_set("FR3D_LAYERMASKE", mask, 0);
    (void)tvxFrameworkManager::instance().setLayerMask(mask, m_database.get());
}

void CIfcImporter::defineImportComponents()
{
    // The layers the storey pass puts the objects on: the building manager's own components
    // (room, roof and label layers) and those of the architecture objects, which a template
    // without them would leave on layer 0. A component the template has is kept as it is.
    host::db::Database* db = m_database.get();
    host::db::Database* previous = host::db::workingDatabase();
    host::db::setWorkingDatabase(db);
    app::defineFrameworkComponents();
    host::db::setWorkingDatabase(previous);
    static constexpr struct {
        const char* display;
        const char* key;
        const char* layerKey;
        int colour;
    } components[] = {
        {"Fenster", "FENSTER", "FENSTER", 4},
        {"Türen", "TÜREN", "TUEREN", 3},
        {"Durchbrüche", "DURCHBR", "DURCHBR", 6},
        {"Zeichnen", "ZEICHNEN", "ZEICHNEN", 8},
    };
    app::defineWallComponent(db);
    for (const auto& c : components)
        (void)FrameworkHelpers::appendKomponente(app::translate(c.display), c.key, c.layerKey,
                                                 c.colour, 25, db);
}

void CIfcImporter::nameFirstStorey()
{
    CString name;
    name.Format("%s%02i", app::translate("@Geschoss@G").GetString(), 0);
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    std::optional<tvxGeschossRecord> first = storeys.getAtNummer(0, m_database.get());
    if (!first)
        return;
    first->designation = name;
    (void)storeys.updateRec(*first, m_database.get());
}

} // namespace housedesk::ifc
