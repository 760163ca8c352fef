// The drainage document: two drainage systems of two nets each, their pipe lines and symbols,
// the roofs, and each entity's draw state on the canvas.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/GdiplusTypes.h"

#include <cfloat>
#include <memory>
#include <vector>

namespace basekit {
class CNode;
}
class TARVEXVARS;

namespace DG {

using Point2d = host::geom::Point2d;
using PointList = std::vector<Point2d>;

// The largest magnitude a stored number may have (millimetres for places and sizes); a document
// holding a number beyond it, or one that is no number, is refused.
constexpr double kMaxDrainageValue = 1e10;
// The most a document may hold: each point is drawn as at most a line and a fitting, so these
// bound the drawing a document can make. A plan drawn by hand stays far below them.
constexpr std::size_t kMaxDrainageLinePoints = 1000; // points of one pipe or roof outline
constexpr std::size_t kMaxDrainageEntities = 5000;   // pipes and symbols of all nets
constexpr std::size_t kMaxDrainageRoofs = 500;
constexpr std::size_t kMaxDrainagePoints = 20000; // points of all pipes and roofs

enum EDrainageType { kPressureDrainage = 0, kGravityDrainage = 1 };
enum ENetType { kDrainageNet = 0, kEmergencyNet = 1 };
enum EEntityType { kSymbol = 1, kPipeline = 2, kRoof = 3, kTPeace = 4 };
enum EPipeType { kPipeNone = 0, kGroundPipe = 1, kCollectingPipe = 2, kConnectingPipe = 3 };
enum ESymbolType {
    kSymbolNone = 0,
    kRoofDrainSymbol = 10,
    kPipeEndSymbol = 11,
    kReliefSymbol = 12,
    kServiceOpeningSymbol = 13
};
enum EConnEnd { kConnStart = 1, kConnInner = 2, kConnEnd = 3 };

// The symbol type a block name stands for (case-sensitive "DACHABLAUF_" prefix: roof drain).
int symbolTypeOfBlock(const CString& blockName);

struct tEntity;

// One end of a link between two entities.
struct tEntityConn {
    int end = 0;
    int otherEnd = 0;
    tEntity* self = nullptr;
    tEntity* other = nullptr;
    Point2d pos;
    host::db::ObjectId drawnIds[2];

    void set(int end, tEntity* self, const Point2d& pos);
    void link(int otherEnd, tEntity* other);
    void setDrawnIds(host::db::ObjectId id, bool setFirst, bool setSecond);
    // Unlinks both sides; returns the former partner.
    tEntity* disconnect();
};

struct tSettings {
    int roofDrainConnMode = 0;
    int roofInfoAvailable = 0;
    int drawServiceOpening = 1;
    int drawServiceOpeningEmergency = 0;
    int drawLabels = 0;
    int serviceOpeningAngle = 0;
    int drawGrid = 1;
    int gridStep = 500;
    Point2d gridStartPnt;
    int useViewPoint = 0;
    Point2d viewPoint;
    int useZoomScale = 0;
    double zoomScale = 0.1;
    double regenspende = 300.0;
    double jahrhundertregen = 500.0;
};

struct tEntity {
    // The entity's shape on the canvas, selection and part in the net.
    struct tDrawBase {
        virtual ~tDrawBase() = default;
        virtual Gdiplus::Rect getBounds() const = 0;
        virtual bool hitTest(const Gdiplus::Point& p) const = 0;
        virtual bool intersects(const Gdiplus::Rect& r) const = 0;

        int selected = 0;
        int active = 1;
    };

    explicit tEntity(int type) : entityType(type) {}
    tEntity(const tEntity&) = delete;
    tEntity& operator=(const tEntity&) = delete;
    tEntity(tEntity&&) = default;
    tEntity& operator=(tEntity&&) = default;
    virtual ~tEntity();
    virtual bool isValid() const = 0;
    virtual void disconnectAll() = 0;

    bool isKind(int kind) const { return entityType == kind; }

    int entityType;
    std::unique_ptr<tDrawBase> draw;
};

// Bounds of screen points (grown by 3 pixels when selected), hits closer than 5 pixels to a
// segment, and points inside a rectangle: shared by pipe lines and roofs.
struct tPolyDraw : tEntity::tDrawBase {
    Gdiplus::Rect getBounds() const override;
    bool hitTest(const Gdiplus::Point& p) const override;
    bool intersects(const Gdiplus::Rect& r) const override;

    std::vector<Gdiplus::Point> screenPoints;
};

struct tRoof : tEntity {
    struct tDraw : tPolyDraw {
        int getGripPoints(std::vector<Gdiplus::Point>& out) const;
        int hitGripPoint(const Gdiplus::Point&, int& kind) const
        {
            kind = 0;
            return -1;
        }
        double area = 0.0;
    };

    tRoof() : tEntity(kRoof) { reset(); }
    tRoof(const tRoof& other) : tEntity(kRoof) { *this = other; }
    tRoof& operator=(const tRoof& other);
    tRoof(tRoof&&) noexcept = default;
    tRoof& operator=(tRoof&&) noexcept = default;
    bool isValid() const override { return coord.size() >= 3; }
    void disconnectAll() override {}
    void reset();
    tDraw* getDraw();
    double getPipeHeight(int netType, int pipeType, int connMode) const;
    double getReliefHeight(int netType) const;

    int useRectSize = 0;
    Point2d rectSize;
    PointList coord;
    CString name;
    double storageLevel = 100.0;
    double overflowEdgeHeight = 0.0;
    double abflussbeiwert = 1.0;
    double heights[7] = {0, 0, 0, 0, 0, 0, 500.0};
};

struct tPipeline : tEntity {
    struct tDraw : tPolyDraw {
        int getGripPoints(std::vector<Gdiplus::Point>& out) const;
        // Index of the first grip closer than 5 pixels (kind 1 vertex, 2 segment midpoint),
        // or -1.
        int hitGripPoint(const Gdiplus::Point& p, int& kind) const;
        int findConnByEnd(int end) const;
        int findConn(int otherEnd, const tEntity* other) const;
        int addConnSorted(const tEntityConn& conn);

        double drawnHeight = DBL_MAX;
        // The pipe's lines in the drawing, once it is drawn.
        std::vector<host::db::ObjectId> drawnSegments;
        std::vector<tEntityConn> conns;
        tEntityConn flowLink;
        tRoof* roof = nullptr;
    };

    tPipeline() : tEntity(kPipeline) {}
    bool isValid() const override { return pipeType != kPipeNone && coord.size() >= 2; }
    void disconnectAll() override;
    tDraw* getDraw();
    // When exactly one end has no connection: the flow link's end, self and position are set
    // to that end and 1 is returned; 0 when both or neither end are connected.
    int findFreeEnd();

    int pipeType = kPipeNone;
    PointList coord;
};

// The payload of a symbol.
struct tSymbolData {
    virtual ~tSymbolData() = default;
    virtual bool read(const basekit::CNode& node) = 0;
    virtual void write(basekit::CNode& node) const = 0;
    virtual std::unique_ptr<tSymbolData> clone() const = 0;
};

struct tRoofDrain : tSymbolData {
    bool read(const basekit::CNode& node) override;
    void write(basekit::CNode& node) const override;
    std::unique_ptr<tSymbolData> clone() const override;
    // Nominal capacity (item 2) and first performance curve key (item 8).
    bool getCapacityData(double& capacity, CString& curveKey) const;
    // Installation type and raising element (items 5 and 7).
    void getTexts(CString& installation, CString& raising) const;
    // The second text of code 1000 (item 4), or empty.
    CString getManufacturerKey() const;

    RESBUFCLASS xData;
    double volumenstrom = 0.0;
};

struct tSymbol : tEntity {
    struct tDraw : tEntity::tDrawBase {
        Gdiplus::Rect getBounds() const override { return screenRect; }
        bool hitTest(const Gdiplus::Point& p) const override
        {
            return screenRect.Contains(p.X, p.Y);
        }
        bool intersects(const Gdiplus::Rect& r) const override
        {
            return screenRect.IntersectsWith(r);
        }

        host::db::ObjectId blockRef;
        host::db::ObjectId layerId;
        host::geom::Point3d insertPoint;
        host::geom::Extents3d extents;
        Gdiplus::Rect screenRect;
        tEntityConn conn;
        tRoof* roof = nullptr;
    };

    tSymbol() : tEntity(kSymbol) {}
    tSymbol(int type, const CString& block, const Point2d& position)
        : tEntity(kSymbol), symbolType(type), blockName(block), pos(position)
    {
    }
    bool isValid() const override { return symbolType != kSymbolNone && !blockName.IsEmpty(); }
    void disconnectAll() override;
    tDraw* getDraw();
    int getSymbolType() const { return symbolType; }
    void setSymbolType(int type) { symbolType = type; }
    bool isSymbolType(int type) const { return symbolType == type; }
    // The payload; a roof drain without one gets a new one.
    tSymbolData* getData();

    int symbolType = kSymbolNone;
    CString blockName;
    CString fileName;
    CString displayName;
    Point2d pos;
    std::unique_ptr<tSymbolData> data;
};

struct tTPeace : tEntity {
    struct tDraw : tEntity::tDrawBase {
        Gdiplus::Rect getBounds() const override { return {}; }
        bool hitTest(const Gdiplus::Point&) const override { return false; }
        bool intersects(const Gdiplus::Rect&) const override { return false; }
        int findConn(int otherEnd, const tEntity* other) const;

        std::vector<tEntityConn> conns;
    };

    tTPeace() : tEntity(kTPeace) {}
    bool isValid() const override { return false; }
    void disconnectAll() override;
    tDraw* getDraw();

    Point2d pos;
    int crossing = 0;
    int manyBranches = 0;
    int outflowIndex = -1;
};

tSymbol* asSymbol(tEntity* e);
tPipeline* asPipeline(tEntity* e);
tRoof* asRoof(tEntity* e);
tTPeace* asTPeace(tEntity* e);

struct tNet {
    tNet() = default;
    tNet(const tNet&) = delete;
    tNet& operator=(const tNet&) = delete;
    // Copies the entities (never their draw states); the net type stays.
    void copyFrom(const tNet& other);

    tEntity* addEntity(int kind);
    tSymbol* addSymbol() { return asSymbol(addEntity(kSymbol)); }
    tPipeline* addPipeline() { return asPipeline(addEntity(kPipeline)); }
    tEntity* append(std::unique_ptr<tEntity> entity);
    bool isEmpty() const;
    void clear() { entities.clear(); }

    int netType = 0;
    std::vector<std::unique_ptr<tEntity>> entities;
};

struct tSystem {
    bool isEmpty() const { return nets[0].isEmpty() && nets[1].isEmpty(); }
    void clear()
    {
        nets[0].clear();
        nets[1].clear();
    }

    int drainageType = 0;
    tNet nets[2];
};

// A point as the document's text keeps a symbol's position (six decimals). A drain is placed
// there, so that the pipes snapped onto it still meet it after the document is stored and read.
Point2d asStoredPosition(const Point2d& p);

} // namespace DG

class CDgFiler {
public:
    CDgFiler();
    CDgFiler(const CDgFiler& other);
    // Copies the contents; the target's version and active drainage type and net stay, so
    // undo and redo never switch the net the user works on.
    CDgFiler& operator=(const CDgFiler& other);
    ~CDgFiler();

    void reset();
    void clear() { reset(); }
    DG::tSystem& getActiveSystem();
    DG::tNet& getActiveNet();
    DG::tRoof* getSelectedRoof(bool allowOnly);
    bool isEmpty() const;

    // A new tree "Root" owned by the caller.
    basekit::CNode* write() const;
    bool writeToFile(const CString& path) const;
    void writeToString(CString& text, bool compact = false) const;
    // Fills the document from a tree. A refused tree leaves the document as it was.
    bool read(const basekit::CNode* root);
    bool readFromFile(const CString& path);
    bool readFromString(const CString& text);
    // The document as text in the drawing variable "DrainageDefinition" of the drawing the
    // store belongs to. Loading fails, leaving the document as it was, when the drawing has
    // no such text or it is refused.
    bool saveToDrawing(TARVEXVARS& store) const;
    bool loadFromDrawing(TARVEXVARS& store);

    // Why the last read refused its tree, empty when it did not.
    static CString lastErrorText;
    // Why the base library's reader could not make a tree of the last file or text read (with
    // the file's name); empty when it could.
    static CString lastReadReason;
    // What the last read that succeeded left out of roof drains' payloads, as a message; empty
    // when it took everything.
    static CString lastLeftOut;

    int version = 2;
    int fileVersion = 0;
    int modified = 0;
    int actDrainageType = 0;
    int actNetType = 0;
    DG::tSettings settings;
    DG::tSystem systems[2];
    std::vector<DG::tRoof> roofs;

private:
    void swapContents(CDgFiler& other);
};
