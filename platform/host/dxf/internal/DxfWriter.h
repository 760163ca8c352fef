// Writes a whole drawing database as an AC1015 DXF text.
#pragma once

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/GroupWriter.h"
#include "platform/host/dxf/internal/SubclassMarkers.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace host::db {
class Spline;
}

namespace host::dxf::detail {

// Keys of the records the database keeps no object for, whose handles it keeps for the writer.
inline constexpr const char* kVportTable = "VPORT";
inline constexpr const char* kViewTable = "VIEW";
inline constexpr const char* kUcsTable = "UCS";
inline constexpr const char* kDimstyleTable = "DIMSTYLE";
inline constexpr const char* kActiveVport = "VPORT*Active";
inline constexpr const char* kStandardDimstyle = "DIMSTYLEStandard";

class DxfWriter {
public:
    // `folder` is where the drawing is written: files it names, such as images, are named from
    // there, so that the drawing can move with them to another machine.
    explicit DxfWriter(const db::Database& db, std::filesystem::path folder = {});
    ~DxfWriter();

    std::string write();
    // Writes the drawing in pieces of about a megabyte, each handed to `sink` as it is full, so
    // that a large drawing is never held as a whole text; false when the sink refused a piece
    // (nothing is handed to it after that).
    bool writeTo(const std::function<bool(std::string_view)>& sink);

private:
    bool hasNonAsciiNames() const;
    void writeHeader();
    void writeClasses();
    void writeTables();
    void writeBlocks();
    void writeEntities();
    void writeObjects();

    // The head of a table; `head` is its object where the database has one.
    void beginTable(const char* name, db::Handle handle, size_t count,
                    const db::DbObject* head = nullptr);
    void writeKeptSections();
    void writeRawGroups(const db::RawGroups& groups);
    const db::KeptTable* keptTable(std::string_view name) const;
    void writeKeptTable(const db::KeptTable& table);
    void writeOldDimstyleGroups(const db::RawGroups& groups);
    void writeDefaultViewport();
    // $EXTMIN and $EXTMAX: model space's extents, or the inside-out box of a drawing without.
    void writeExtents();
    // The view the "*Active" viewport records: the drawing's own, else one that frames its
    // extents, else a sheet at the origin.
    db::DrawingView activeView() const;
    // The groups of a kept "*Active" viewport record with the drawing's view in place of the one
    // read, where it changed.
    void writeActiveViewGroups(const db::RawGroups& groups);
    void writeDefaultDimstyles();
    bool hasStandardRecord(const db::KeptTable& table) const;
    void writeStandardDimstyle(db::Handle owner);
    void writeRecordHead(const char* type, const db::DbObject& record, const char* subclass);
    void writeLinetype(const db::LinetypeTableRecord& lt);
    void writeLayer(const db::LayerTableRecord& layer);
    void writeTextStyle(const db::TextStyleTableRecord& style);

    void writeEntity(const db::Entity& entity, bool paperSpace);
    void writeOwnEntity(const db::Entity& entity, bool paperSpace);
    // The plain entities that show objects their libraries draw themselves, made and given
    // handles before the header names the seed.
    void settleShownParts();
    // Whether the APPID table needs a record of its own for layers' transparency.
    void settleTransparencyApp();
    void writeShownParts(const db::Entity& shown, bool paperSpace);
    void writeEntityHead(const db::Entity& entity, std::string_view type, bool paperSpace);
    void writeSubEntities(const std::vector<db::ObjectId>& ids, db::ObjectId seqend,
                          bool paperSpace);
    void writeObjectHead(const db::DbObject& object, std::string_view type);
    void writeOwnership(const db::DbObject& object);
    void writeXData(const db::DbObject& object);
    void writeTypedValues(const db::ResultBuffer& values);
    // `ownerKey`: the key the object's owner lists it under, when the caller knows it.
    void writeObject(const db::DbObject& object,
                     std::optional<std::string_view> ownerKey = std::nullopt);
    void writeObjectTree(db::ObjectId id, std::optional<std::string_view> ownerKey = std::nullopt);
    // Raster images: a reactor object per image ties it to its definition; made while writing.
    void settleImageReactors();
    void writeImage(const db::RasterImage& image, bool paperSpace);
    void writeSpline(const db::Spline& spline, bool paperSpace);
    void writeViewport(const db::Viewport& vp, bool paperSpace);
    void writeLayout(const db::Layout& layout);
    void writeHatchEdge(const db::HatchEdge& edge);
    void writeImageDef(const db::RasterImageDef& def);
    void writeImageReactors();

    // The whole text into m_out, or into the sink piece by piece.
    void writeAll();
    // Hands the text written so far to the sink once it is a piece's worth.
    void spill()
    {
        if (m_sink && m_out.size() >= kPiece)
            handOver();
    }
    void handOver();
    // Waits until the piece handed over last is in the sink.
    void waitForSink();

    const std::string& nameOf(db::ObjectId record) const;
    db::Handle extraHandle(const char* key);

    const db::Database& m_db;
    std::filesystem::path m_folder;
    std::string m_version = "AC1015";
    static constexpr size_t kPiece = size_t{1} << 20;
    std::string m_out;
    GroupWriter m_w;
    const std::function<bool(std::string_view)>* m_sink = nullptr;
    bool m_sinkFailed = false;
    // A piece goes into the sink on a thread of its own while the next is formatted.
    struct SinkThread;
    std::unique_ptr<SinkThread> m_sinkThread;
    std::uint64_t m_nextExtra = 0;
    // Model space's extents as this save found them.
    std::optional<geom::Extents3d> m_extents;
    // Handles of records the database keeps no object for, by key: the file's, then new ones.
    std::unordered_map<std::string, db::Handle> m_extraHandles;
    bool m_fileRecordHandlesTaken = false;
    std::vector<db::ObjectId> m_extensionDictionaries;
    std::unordered_set<std::uint64_t> m_writtenObjects;
    // The kind of the kept polyline whose vertices are being written.
    KeptPolyline m_keptPolyline = KeptPolyline::None;
    // (image, handle of its reactor object), in the order they are written; found by image and
    // by definition through the maps, so that a save stays linear in the number of images.
    std::vector<std::pair<db::ObjectId, db::Handle>> m_imageReactors;
    // The parts that show an object (a wall's first one stands in its outline's place), each
    // with its handle; the marker's APPID record when the drawing lacks one of its own.
    struct ShownPart {
        std::unique_ptr<db::Entity> entity;
        db::Handle handle;
    };
    std::unordered_map<const db::Entity*, std::vector<ShownPart>> m_shownParts;
    db::Handle m_shownAppRecord;
    // The record registering the application of layers' transparency, where the drawing has a
    // transparent layer and no such record; null otherwise.
    db::Handle m_transparencyAppRecord;
    // While a part is written: its handle and its owner's, in place of an object's own.
    std::optional<std::pair<db::Handle, db::Handle>> m_partHead;
    // Whether the drawing holds a live draw-order table (found with the images).
    bool m_hasSortentsTable = false;
    std::unordered_map<db::ObjectId, db::Handle> m_reactorOfImage;
    std::unordered_map<db::ObjectId, std::vector<db::Handle>> m_reactorsOfDefinition;
};

} // namespace host::dxf::detail
