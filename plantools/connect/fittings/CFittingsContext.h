// CFittingsContext: the working object of one automatic-fittings run over the lines of chosen
// layers: work lists, clean-up, detection of bends and tees at meeting line ends and their
// insertion, and the points where a fitting failed or was doubtful.
#pragma once

#include "plantools/connect/engine/SpatialGrid.h"
#include "plantools/connect/fittings/FittingCleanup.h"
#include "plantools/connect/fittings/FittingRules.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host::db {
class Database;
}
class TARVEXVARS;

// Draws the marker circle of one fitting block when markers are shown; for fittings that other
// tools place.
void drawMarkersForFitting(host::db::ObjectId id);
// The report of a run with that many error and warning points; empty without any.
std::string fittingsReportText(std::size_t errors, std::size_t warnings);
// Marks a line that a tool draws from a pipe of one medium to a pipe of another on purpose (the
// bypass of a hydraulic circuit): every fitting run joins its ends to pipes of media that may
// mix, though each is a circuit of its own. The mark stays on the line in the drawing.
void markMediaJoin(host::db::ObjectId line);

class CFittingsContext {
public:
    // A found fitting: legs are (line index, end code 1 start / 2 end); for tees legs 1 and 2
    // are the through run and leg 3 the branch.
    struct Leg {
        std::size_t line = 0;
        int end = 1;
    };
    struct Fitting {
        host::geom::Point3d point;
        std::string layer;
        double angle = 0.0; // radians
        double legLength = 0.0;
        std::vector<Leg> legs;
        std::size_t circle = 0; // circle connections: the circle record
    };

    // The database's own model space and the given settings store; the working database and
    // the process store when null.
    explicit CFittingsContext(host::db::Database* database = nullptr,
                              TARVEXVARS* settings = nullptr);

    void addLayer(host::db::ObjectId layerId);
    void addLayers(const std::vector<host::db::ObjectId>& layerIds);
    void clearLayers();
    // The layer of a picked entity; with layer management also every layer of the same system,
    // component and medium. A text layer adds nothing.
    void addLayerOfEntity(host::db::ObjectId layerId);

    // Ends the work on the model space: later runs place nothing.
    void closeSpace();
    bool hasSpace() const { return !m_modelSpace.isNull(); }

    // Selects the lines of the listed layers and tidies them; nothing is placed.
    void analyseLines();

    // Sorts the entities into the work lists; the number of block references counted.
    long sortEntities(const std::vector<host::db::ObjectId>& ids, bool removal = false);
    // Merges overlaps, drops zero-length lines and duplicate circles and fitting points; with
    // `report` the counts are printed.
    void tidyLines(bool report);
    // The placement run over the given entities of the listed layers (all when none is listed).
    void insertFittingsForIds(const std::vector<host::db::ObjectId>& ids);
    // The placement run over the lines, circles and fitting blocks of the listed layers, in the
    // whole drawing or in what the user selects.
    void insertFittingsForSelection();
    void placeFittings();
    void clearWorkLists();

    // Removes the fitting blocks of the listed layers and joins their lines again (cross tees
    // stay when cross tees are off).
    void removeFittings();
    // Erases all marker circles and, with `show`, draws them anew on the fittings of the model
    // space (only on tees with `teesOnly`).
    void refreshFittingMarkers(bool show, bool teesOnly = false);
    // A marker circle on each of the given fitting blocks.
    void drawFittingMarkers(const std::vector<host::db::ObjectId>& ids);
    // Points at the shortest line of the listed layers with a temporary arrow.
    void showShortestLine();
    // What the user is told about the problems of the last run; empty without any.
    std::string reportText() const;

    // Whether two layers belong to one network. Decisions are kept for the run.
    bool sameNetwork(const std::string& layerA, const std::string& layerB, bool mixedAllowed);
    // Whether a fitting may join the two lines where mixed media are allowed: lines of one
    // network, or a line marked as a join of media (`markMediaJoin`) with a pipe of a medium
    // that may mix with its own. `atEndOfFirst`: only the first line's end is at the join (it
    // ends on the other's course), so only its mark counts.
    bool linesJoin(std::size_t first, std::size_t second, bool atEndOfFirst = false);
    // Fills the gas and water tables from the drawing's media.
    void prepareMediumTables();

    // Splits a line at P unless P lies at one of its ends or the split filter refuses; true
    // when split (the new line from P to the old end is the last line record).
    bool splitLine(std::size_t line, const host::geom::Point3d& p);
    // Cuts lines where a line end lies on another line away from its ends.
    void splitAtJunctions();
    // Cuts crossing lines of one network at their crossing.
    void splitAtCrossings();

    // Switches and values callers set after construction.
    int (*m_splitFilter)(host::db::ObjectId* line) = nullptr;
    void (*m_splitNotification)(host::db::ObjectId* line, host::db::ObjectId* newLine) = nullptr;
    std::vector<host::db::ObjectId> m_layers;
    int m_crossTees = 0;
    int m_reserveCrossings = 0;
    int m_bends = 1;
    int m_selectObjects = 0;
    int m_tidyLines = 1;
    int m_printMessages = 1;
    int m_placeFittings = 1;
    int m_mediumRules = 1;
    int m_recordWarnings = 1;
    double m_snapTolerance = 0.0;
    int m_layerManagement = 0;
    double m_fittingScale = 20.0;
    double m_drawingUnit = 1.0;
    std::string m_fittingsFolder;
    int m_mediumKeyInLayerMask = 0;
    // The storeys' plans are drawings of their own (the building manager's drawing mode: side by
    // side): lines of two storeys never join there.
    int m_storeysApart = 0;

    // Layer code -> medium key of gas and of the water media; decisions per layer name, each
    // entry listing the other layer names, each followed by ";".
    std::map<std::string, std::string> m_gasCodes;
    std::map<std::string, std::string> m_waterCodes;
    std::map<std::string, std::string> m_mixedAllowed;
    std::map<std::string, std::string> m_mixedRefused;
    std::map<std::string, std::string> m_sameMedium;
    std::map<std::string, std::string> m_differentMedium;

    // Work lists.
    std::vector<FittingCleanup::LineRecord> m_lines;
    std::vector<FittingCleanup::CircleRecord> m_circles;
    std::vector<FittingCleanup::PointRecord> m_points;

    // Problems of the last run.
    std::vector<host::geom::Point3d> m_errorPoints;
    std::vector<host::geom::Point3d> m_warningPoints;

    // Found fittings of the run.
    std::vector<Fitting> m_foundBends;
    std::vector<Fitting> m_foundTees;
    std::vector<Fitting> m_foundCrossTees;
    std::vector<Fitting> m_foundCircles;

private:
    bool endFree(const FittingCleanup::LineRecord& line, int end) const;
    bool endsMeet(std::size_t a, int endA, std::size_t b, int endB) const;
    void findBends();
    void findTees();
    void findCrossTees();
    void findCircleConnections();
    void insertCircleBend(const Fitting& connection);
    void markEndsAtFittings();
    void insertCrossTee(const Fitting& cross);
    bool recordFitting(std::vector<Fitting>& list, Fitting fitting, bool bend);
    void insertBend(const Fitting& bend);
    void insertTee(const Fitting& tee);
    // The fitting block's definition, loaded from the fittings folder when the drawing lacks
    // it; null when it cannot be had.
    host::db::ObjectId fittingDefinition(const std::string& name);
    host::db::ObjectId insertBlock(const std::string& name, const Fitting& fitting, double scale,
                                   const host::geom::Vector3d& x, const host::geom::Vector3d& y,
                                   const host::geom::Vector3d& z);
    void print(const char* format, long count, bool trim = false) const;
    void printText(const char* text) const;
    // The entities of the listed layers that the filter admits, from the whole drawing or the
    // user's selection; empty without listed layers.
    std::vector<host::db::ObjectId>
    selectOnLayers(const std::vector<std::pair<int, std::string>>& filter);
    // The lines of the listed layers sorted into the work lists and tidied.
    void selectAndTidyLines();
    std::string mediumCodeOfLayer(const std::string& layer) const;
    FittingRules::LayerMedium layerMediumOf(const std::string& layer) const;
    // The gas and water rules of mixed media for two layers of different media.
    bool mixedMediaMayJoin(const std::string& layerA, const std::string& layerB) const;
    // The storey dictionary key a framework layer name carries; empty for any other name.
    std::string storeyOfLayer(const std::string& layer) const;
    // Whether the two layers name two different storeys.
    bool onOtherStoreys(const std::string& layerA, const std::string& layerB) const;
    bool crossMixedAllowed() const;

    // The lines of the work list by where they lie: each walk over pairs of lines looks only at
    // the lines near the first one, in the order of the list. Built for each walk and kept
    // current as splits shorten and add lines.
    void indexLines();
    void reindexLine(std::size_t line);
    // The lines whose box reaches into the box, ascending.
    std::vector<std::size_t> linesNear(const plantools::connect::PlanBox& box) const;
    // The lines near either end of the line within the distance, ascending.
    std::vector<std::size_t> linesNearEnds(std::size_t line, double distance) const;
    // Visits the lines `near` names in ascending order, as a walk over every line would reach
    // them: after a split changed the lines, `near` is asked anew for the lines past the last.
    void forEachNear(const std::function<std::vector<std::size_t>()>& near,
                     const std::function<void(std::size_t)>& visit);
    plantools::connect::SpatialGrid m_lineGrid;
    bool m_linesIndexed = false;

    host::db::Database* m_database = nullptr;
    host::db::ObjectId m_modelSpace;
    TARVEXVARS* m_settings = nullptr;
};
