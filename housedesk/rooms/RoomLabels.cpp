// The labels and names of captured rooms: the label candidates of the drawing, the name found in
// a room, and new room labels for rooms that have none.
#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/RoomLabelInsert.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/RoomCapture.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/FilePaths.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/BlockFile.h"

#include <array>
#include <string>

namespace housedesk::rooms {

using building::CContour;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// Characters, not bytes: a name like "Küche" is five long.
int roomLabelsCharCount(const CString& text)
{
    int count = 0;
    // In UTF-8 the following bytes of a character have the top bits 10 and are not counted: "ü" is
    // 0xC3 0xBC, and 0xBC & 0xC0 gives 0x80, so only 0xC3 counts.
    for (unsigned char c : text.str())
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

const std::vector<CString>& roomLabelsKeywords()
{
    // Built on the first call and kept, so the translations in force at that moment stay for the
    // rest of the run.
    static const std::vector<CString> keywords = [] {
        static constexpr std::array<const char*, 25> kSources{
            "@Raumsuchtext@wohnen",      "@Raumsuchtext@zimmer", "@Raumsuchtext@küche",
            "@Raumsuchtext@kochen",      "@Raumsuchtext@büro",   "@Raumsuchtext@arbeits",
            "@Raumsuchtext@halle",       "@Raumsuchtext@keller", "@Raumsuchtext@bügel",
            "@Raumsuchtext@heizungs",    "@Raumsuchtext@vorrat", "@Raumsuchtext@abstell",
            "@Raumsuchtext@kammer",      "@Raumsuchtext@schlaf", "@Raumsuchtext@kinder",
            "@Raumsuchtext@spiel",       "@Raumsuchtext@musik",  "@Raumsuchtext@fernseh",
            "@Raumsuchtext@flügel",      "@Raumsuchtext@flur",   "@Raumsuchtext@verkauf",
            "@Raumsuchtext@ausstellung", "@Raumsuchtext@lager",  "@Raumsuchtext@buchhaltung",
            "@Raumsuchtext@empfang"};
        std::vector<CString> words;
        for (const char* source : kSources) {
            CString word = app::translate(source);
            // Lowered here because isRoomKeyword lowers the text as well, and Find tells upper
            // from lower case.
            words.push_back(word.MakeLower());
        }
        return words;
    }();
    return keywords;
}

CString roomLabelsLayerOf(const host::db::Entity& entity)
{
    return CString(entity.layer().c_str());
}

// The name by the rules: a single text on room-number layers, a single other text, the first
// keyword text of either list, the first room-number text of 3 to 15 characters, the first
// other one of that length without a degree sign.
CString roomLabelsChooseName(const std::vector<CString>& numberTexts,
                             const std::vector<CString>& otherTexts)
{
    // A lone text wins whatever it says and however long it is; the keyword and length rules only
    // choose among several.
    if (numberTexts.size() == 1)
        return numberTexts[0];
    if (otherTexts.size() == 1)
        return otherTexts[0];
    // The room-number texts are gone through in full before the others, so a keyword among them
    // beats one found on another layer.
    for (const auto* list : {&numberTexts, &otherTexts})
        for (const CString& text : *list)
            if (isRoomKeyword(text))
                return text;
    for (const CString& text : numberTexts) {
        const int n = roomLabelsCharCount(text);
        if (n >= 3 && n <= 15)
            return text;
    }
    for (const CString& text : otherTexts) {
        const int n = roomLabelsCharCount(text);
        // The two bytes are the degree sign in UTF-8, so a text such as "20 °C" is not taken for a
        // name.
        if (n >= 3 && n <= 15 && text.Find("\xC2\xB0") < 0)
            return text;
    }
    return {};
}

} // namespace

CString captureRoomLabelBlockPath()
{
    // A new user has no block of their own yet and gets the block the module ships; without
    // either, the configured name, so that loading it says what is missing.
    const CString file = building::roomLabelBlockFile();
    return file.IsEmpty() ? building::getRoomLabelBlockPath() : file;
}

bool isRoomKeyword(const CString& text)
{
    if (text.IsEmpty())
        return false;
    CString lower = text;
    lower.MakeLower();
    // A word counts anywhere in the text, so "flur" is also found in "Kellerflur 2". An empty word
    // would be found in every text and is therefore passed over.
    for (const CString& word : roomLabelsKeywords())
        if (!word.IsEmpty() && lower.Find(word.GetString()) >= 0)
            return true;
    return false;
}

bool CRoomAnalysis::isRoomNumberLayer(const CString& layer) const
{
    // Once the layer key is known, a layer name only has to contain it; without a key the name
    // must equal roomNumberLayerName in full. findLabels therefore reads the key before the first
    // room.
    if (!roomNumberLayerKey.IsEmpty())
        return layer.Find(roomNumberLayerKey.GetString()) >= 0;
    return layer == roomNumberLayerName;
}

int CRoomAnalysis::collectLabelCandidates()
{
    building::tvxExtents x;
    bool any = false;
    for (const CContour& contour : contours) {
        // The first contour sets the box, so that whatever the box held at the start does not
        // enter the minimum and maximum.
        if (!any) {
            x.min = contour.extMin();
            x.max = contour.extMax();
            any = true;
            continue;
        }
        x.min =
            Point3d(std::min(x.min.x, contour.extMin().x), std::min(x.min.y, contour.extMin().y),
                    std::min(x.min.z, contour.extMin().z));
        x.max =
            Point3d(std::max(x.max.x, contour.extMax().x), std::max(x.max.y, contour.extMax().y),
                    std::max(x.max.z, contour.extMax().z));
    }
    // Cleared ahead of the exits below, so the candidates of an earlier run do not survive an
    // empty one.
    labelCandidateIds.clear();
    labelCandidatePoints.clear();
    if (!any || x.min == x.max)
        return 0;
    // Only the top is raised, for texts that stand above the highest contour: at drawingUnit 1 a
    // top of 0 becomes 500, while the bottom stays.
    x.max.z += 500.0 * drawingUnit;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForRead);
    if (!space)
        return 0;
    // The ids are copied and the record is closed before the entities are opened one by one.
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    labelCandidateIds.reserve(ids.size());
    labelCandidatePoints.reserve(ids.size());
    for (ObjectId id : ids) {
        Point3d position;
        if (ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForRead); ref) {
            // The insert of an external reference stands for a whole drawing, not for a label.
            if (building::isXrefInsert(*ref))
                continue;
            position = ref->position();
        } else if (ObjectPtr<host::db::Text> text(id, OpenMode::ForRead); text) {
            position = text->position();
        } else if (ObjectPtr<host::db::MText> mtext(id, OpenMode::ForRead); mtext) {
            position = mtext->location();
        } else {
            continue;
        }
        if (building::pointInExtents(x, position)) {
            // Both lists grow together, because labelCandidatesInRoom uses one index for the point
            // and its id.
            labelCandidateIds.push_back(id);
            labelCandidatePoints.push_back(position);
        }
    }
    return static_cast<int>(labelCandidateIds.size());
}

bool CRoomAnalysis::findLabelText(tRaumInfo& room, CString& name)
{
    std::vector<ObjectId> inside;
    if (labelCandidatesInRoom(room, inside) == 0)
        return false;
    // The index needs no test here: labelCandidatesInRoom returns 0 for a contourIndex outside the
    // list.
    CContour& contour = contours[static_cast<std::size_t>(room.contourIndex)];
    if (contour.segments().empty())
        return false;
    const double e = contour.segments()[0].edge.startPoint().z;
    const double l = 10.0 * drawingUnit;
    const CString labelBlock = building::getRoomLabelBlockName();
    std::vector<CString> numberTexts;
    std::vector<CString> otherTexts;
    const auto add = [&](const CString& layer, const CString& text) {
        (isRoomNumberLayer(layer) ? numberTexts : otherTexts).push_back(text);
    };
    for (ObjectId id : inside) {
        Point3d position;
        if (ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForRead); ref) {
            position = ref->position();
            if (!(position.z > e - l && position.z < e + l))
                continue;
            const CString layer = roomLabelsLayerOf(*ref);
            // A block that is itself a room label ends the search. The contour takes it over and
            // `name` stays as it was, so after a true result the caller has to look at getLabelId,
            // not just at the name.
            if (isRoomNumberLayer(layer) || CString(ref->blockName().c_str()) == labelBlock) {
                ref.close();
                contour.setLabelId(id);
                return true;
            }
            // The attributes are filed under the layer of the block insert, not under their own.
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a, OpenMode::ForRead); attribute)
                    add(layer, CString(attribute->textString().c_str()));
        } else if (ObjectPtr<host::db::Text> text(id, OpenMode::ForRead); text) {
            position = text->position();
            if (position.z > e - l && position.z < e + l)
                add(roomLabelsLayerOf(*text), CString(text->textString().c_str()));
        } else if (ObjectPtr<host::db::MText> mtext(id, OpenMode::ForRead); mtext) {
            position = mtext->location();
            if (position.z > e - l && position.z < e + l)
                add(roomLabelsLayerOf(*mtext), CString(mtext->contents().c_str()));
        }
    }
    name = roomLabelsChooseName(numberTexts, otherTexts);
    return !name.IsEmpty();
}

ObjectId insertCaptureRoomLabel(ObjectId blockDef, const Point3d& point, const CString& layer,
                                double drawingUnit)
{
    if (blockDef.isNull())
        return {};
    // The scale follows the drawing unit: 1 gives 100, and 0.001 gives 0.1.
    const double scale = 100.0 * drawingUnit;
    return TarvexInsert(blockDef, point, 0.0, host::geom::Scale3d{scale, scale, scale},
                        host::geom::Vector3d::kZAxis, layer, "*Model_Space");
}

void CRoomAnalysis::findLabels()
{
    // Both calls have to come before the rooms: findLabelText draws on the candidates and sorts
    // their texts by the layer key.
    collectLabelCandidates();
    readRoomNumberLayerKey();
    // Loaded once for all storeys. With a null id insertCaptureRoomLabel returns null as well, so
    // rooms get no new label, while the search and the classification still run.
    const ObjectId blockDef = BlockDefLoad(captureRoomLabelBlockPath(), CString());
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    for (const std::vector<int>& section : sections) {
        for (int s : section) {
            tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
            LayerNameParts parts;
            frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey.storeyKey;
            frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
            frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "RAUMNR";
            frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
            const tvx::Result<CString> composed = framework.getLayername(parts, true);
            const CString labelLayer = composed ? *composed : CString();
            if (!labelLayer.IsEmpty())
                (void)tvxLayerUtil::getLayerId(labelLayer, 7);
            std::vector<int>& indices = storey.roomIndices.items;
            // j is not advanced here, because a shaft is erased from the list and the next room
            // moves into its place.
            for (std::size_t j = 0; j < indices.size();) {
                if (cancelled)
                    return;
                tRaumInfo& room = rooms[static_cast<std::size_t>(indices[j])];
                if (room.contourIndex < 0) {
                    ++j;
                    continue;
                }
                CContour& contour = contours[static_cast<std::size_t>(room.contourIndex)];
                if (contour.type() == 2 || !contour.getLabelId().isNull()) {
                    ++j;
                    continue;
                }
                CString name;
                // This has to run before the classification, since classifyRoomOrShaft reads the
                // label that may be put on the contour here. The return value is not needed: the
                // name or the contour's label id tells the outcome.
                findLabelText(room, name);
                if (contour.type() == -1) {
                    classifyRoomOrShaft(contour, false);
                    if (contour.type() == 2) {
                        // The room itself stays in `rooms`, so the indices held elsewhere remain
                        // valid; only its contour link and its entry in the storey go.
                        room.contourIndex = -1;
                        indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(j));
                        continue;
                    }
                }
                // A label found in the drawing is taken over together with its data, and no second
                // one is inserted.
                const ObjectId taken = contour.getLabelId();
                if (!taken.isNull()) {
                    room.roomData.readFromLabel(taken);
                    ++j;
                    continue;
                }
                tvxDbContourArea area;
                if (!area.open(contour.areaId())) {
                    ++j;
                    continue;
                }
                const tvxFlaecheMitPunkten outline = area.flaeche();
                Point3d p = outline.getCenterPoint(true);
                // A centre at the origin is refused only together with a zero area, because a real
                // room may well lie around the origin.
                if (p == Point3d(0, 0, 0) && outline.getArea(true) == 0.0) {
                    ++j;
                    continue;
                }
                // The lift of 5 times drawingUnit is smaller than the 10 times that findLabelText
                // allows around the contour's height, which leaves room for the label to be found
                // again.
                p.z += 5.0 * drawingUnit;
                const ObjectId label = insertCaptureRoomLabel(blockDef, p, labelLayer, drawingUnit);
                if (!label.isNull()) {
                    contour.setLabelId(label);
                    if (name.IsEmpty()) {
                        // The number is the room's place in the storey's list after the shafts
                        // before it have gone: when the entry at index 2 is erased, the next room
                        // takes index 2 and becomes "Raum 3".
                        name = app::translate("Raum %d");
                        name.Replace("%d", std::to_string(j + 1).c_str());
                    }
                    room.roomData.m_roomName = name;
                    room.roomData.writeToLabel(label);
                }
                ++j;
            }
        }
    }
}

} // namespace housedesk::rooms
