// CFittingsContext: the working object of one automatic-fittings run over the lines of chosen
// layers: work lists, clean-up, detection of bends and tees at meeting line ends and their
// insertion, and the points where a fitting failed or was doubtful.
#pragma once

#include "plantools/connect/fittings/FittingCleanup.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <string>
#include <vector>

namespace host::db {
class Database;
}
class TARVEXVARS;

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

    // Sorts the entities into the work lists; the number of block references counted.
    long sortEntities(const std::vector<host::db::ObjectId>& ids, bool removal = false);
    // Merges overlaps, drops zero-length lines and duplicate circles and fitting points; with
    // `report` the counts are printed.
    void tidyLines(bool report);
    // The placement run over the given entities of the listed layers (all when none is listed).
    void insertFittingsForIds(const std::vector<host::db::ObjectId>& ids);
    void placeFittings();
    void clearWorkLists();

    // Whether two layers belong to one network.
    bool sameNetwork(const std::string& layerA, const std::string& layerB, bool mixedAllowed) const;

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
    host::db::ObjectId insertBlock(const std::string& name, const Fitting& fitting, double scale,
                                   const host::geom::Vector3d& x, const host::geom::Vector3d& y,
                                   const host::geom::Vector3d& z);
    void print(const char* format, long count, bool trim = false) const;

    host::db::Database* m_database = nullptr;
    TARVEXVARS* m_settings = nullptr;
};
