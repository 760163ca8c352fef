// The IFC file's entity table and the argument reader every import stage reads entities through.
// The file is lexed as a STEP physical file: strings keep their blanks, semicolons and
// parentheses, comments are dropped, and a file that ends inside an entity is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::geom {
class CircArc3d;
class Curve3d;
class Line3d;
class Matrix3d;
class Plane;
struct Point2d;
struct Point3d;
struct Vector3d;
} // namespace host::geom

namespace housedesk::ifc {

class CIfcImporter;
struct IfcSpaceArgs;

// One entity's text: a view into the entity table's text, which converts to a string for a caller
// that keeps a copy.
class IfcEntityText : public std::string_view {
public:
    IfcEntityText() = default;
    IfcEntityText(std::string_view text) : std::string_view(text) {}
    operator std::string() const { return std::string(data(), size()); }
};

// Entity texts in file order: reference, "=", type name and argument list, without the closing
// semicolon; blanks and line ends outside strings are removed, strings stay as written.
// The texts lie back to back in one string (a million entities are not a million allocations);
// an entity's arguments are split once, when first read, and kept. The kept split makes reading
// through a const table unfit for several threads at once.
class IfcEntityList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = IfcEntityText;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = IfcEntityText;

        const_iterator() = default;
        const_iterator(const IfcEntityList* list, std::size_t i) : m_list(list), m_i(i) {}
        IfcEntityText operator*() const { return (*m_list)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }

    private:
        const IfcEntityList* m_list = nullptr;
        std::size_t m_i = 0;
    };

    IfcEntityList() = default;
    // A copy or a moved table splits again: the kept splits are views into the text they were
    // made from.
    IfcEntityList(const IfcEntityList& other) : m_text(other.m_text), m_starts(other.m_starts) {}
    IfcEntityList(IfcEntityList&& other) noexcept
        : m_text(std::move(other.m_text)), m_starts(std::move(other.m_starts))
    {
        other.clear();
    }
    IfcEntityList& operator=(const IfcEntityList& other)
    {
        if (this != &other) {
            clear();
            m_text = other.m_text;
            m_starts = other.m_starts;
        }
        return *this;
    }
    IfcEntityList& operator=(IfcEntityList&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_text = std::move(other.m_text);
            m_starts = std::move(other.m_starts);
            other.clear();
        }
        return *this;
    }
    ~IfcEntityList() = default;

    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    IfcEntityText operator[](std::size_t i) const
    {
        return IfcEntityText(
            std::string_view(m_text).substr(m_starts[i], m_starts[i + 1] - m_starts[i]));
    }
    // As operator[], throwing std::out_of_range past the end.
    IfcEntityText at(std::size_t i) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void clear();
    void push_back(std::string_view entityText);
    // Room for `bytes` of entity text, so that reading a file does not move its text around.
    void reserveText(std::size_t bytes) { m_text.reserve(bytes); }

    // The number of the entity whose text `text` is (a view this table handed out), or npos.
    std::size_t entityOfText(std::string_view text) const;
    // The entity's argument list split at its top-level commas (see splitStepItems), split at the
    // first call and kept; false when the text holds no closed list. The items stay valid until
    // the next entity is split.
    bool arguments(std::size_t i, std::span<const std::string_view>& items) const;

private:
    friend bool splitIfcEntities(std::string_view, IfcEntityList&, std::string&);

    struct Split {
        std::size_t first = 0; // into m_splitItems
        std::size_t count = 0;
        std::uint8_t state = 0; // 0 not split yet, 1 split, 2 no closed list
    };

    std::string m_text;
    std::vector<std::size_t> m_starts; // each entity's start in m_text, and the end of the last
    mutable std::vector<Split> m_splits;
    mutable std::vector<std::string_view> m_splitItems;
};

// Reference text (#n) to entity number; a later entity with the same reference wins. Used as a
// map from reference text to number: find, end, count, contains, at, operator[].
// A plain reference ("#" and digits, no leading zero) below a bound that grows with the entries is
// kept in a vector by its number: a million entities are a million numbers, not a million nodes
// of a hash table, each a string. Any other reference text (a leading zero, a number far past the
// rest) is kept in a map by its text, so "#07" and "#7" stay different references.
class IfcEntityIndex {
public:
    using key_type = std::string;
    using mapped_type = int;
    using value_type = std::pair<std::string, int>;
    using size_type = std::size_t;

    // What find gives: the entry (reference and number) or the end.
    class const_iterator {
    public:
        const_iterator() = default;
        const_iterator(std::string_view ref, int entity)
            : m_entry(std::string(ref), entity), m_found(true)
        {
        }
        const value_type& operator*() const { return m_entry; }
        const value_type* operator->() const { return &m_entry; }
        bool operator==(const const_iterator& other) const
        {
            return m_found == other.m_found && (!m_found || m_entry == other.m_entry);
        }

    private:
        value_type m_entry;
        bool m_found = false;
    };
    using iterator = const_iterator;

    const_iterator find(std::string_view ref) const;
    const_iterator end() const { return {}; }
    size_type count(std::string_view ref) const { return entityOf(ref) == npos ? 0 : 1; }
    bool contains(std::string_view ref) const { return entityOf(ref) != npos; }
    // The number of a reference; std::out_of_range for an unknown one.
    int at(std::string_view ref) const;
    // The number of a reference, made (as 0, as a map makes it) when it is not there yet.
    int& operator[](std::string_view ref);

    size_type size() const { return m_count + m_other.size(); }
    bool empty() const { return size() == 0; }
    void clear();
    void reserve(size_type entries);

    static constexpr std::size_t npos = std::string_view::npos;
    // The number of the entity a reference names, or npos; no string is made.
    std::size_t entityOf(std::string_view ref) const;

private:
    // The number of a plain reference, or npos.
    static std::size_t plainNumber(std::string_view ref);
    bool keptByNumber(std::size_t number) const;
    const int* lookup(std::string_view ref) const;

    static constexpr int kNoEntity = std::numeric_limits<int>::min();
    std::vector<int> m_byNumber; // kNoEntity: no entry of that number
    std::size_t m_count = 0;     // entries of m_byNumber other than kNoEntity
    std::size_t m_reserved = 0;  // the entries announced by reserve
    std::unordered_map<std::string, int> m_other;
};

// Cuts the whole file text into entity texts. False with a message when the text ends inside an
// entity, a string or a comment; the list then holds what was read before.
bool splitIfcEntities(std::string_view fileText, IfcEntityList& entities, std::string& message);
// Indexes every entity by its reference.
void buildIfcEntityIndex(const IfcEntityList& entities, IfcEntityIndex& index);

// The text of a STEP string (between the outer quotes) decoded: doubled quotes, \\, \S\, \X\hh,
// \X2\..\X0\ and \X4\..\X0\ become their characters (UTF-8); page and alphabet marks vanish.
std::string decodeStepString(std::string_view quoted);
// Splits a list's inside at its top-level commas; strings and nested lists stay whole.
std::vector<std::string_view> splitStepItems(std::string_view inside);
// One argument as the import reads it: a string decoded, a list's inside, a typed value's own
// value, anything else (reference, $, *, enumeration, number) as written.
bool readStepValue(std::string_view raw, std::string& value);

class IfcStepReader {
public:
    IfcStepReader() = default;
    IfcStepReader(const IfcEntityList* entities, const IfcEntityIndex* index,
                  CIfcImporter* importer);

    // The entity text of a reference, or the text itself when it already ends with ")";
    // empty for an unknown reference or an empty input.
    std::string getEntityText(std::string_view refOrText) const;
    // Argument n (from 1) of an entity; false when it has fewer arguments.
    bool getArgument(std::string& out, std::string_view refOrText, int n) const;
    // Argument n read as a list: its items read as arguments; returns the number of items.
    int getArgumentList(std::vector<std::string>& out, std::string_view refOrText, int n) const;

    // Geometry, shape and product readers (IfcGeometryReaders.cpp, IfcShapeReaders.cpp,
    // IfcProductReaders.cpp; the types in IfcReaderTypes.h). "entity" is a reference or an
    // entity text; each is true when the entity is of the kind named and reads, and a malformed
    // argument gives false. Coordinates stay in file units. Directions of placements and
    // operators are made unit length and perpendicular (X projected off Z); a direction that
    // cannot be used gives way to the default axis.
    bool readPoint2d(std::string_view entity, host::geom::Point2d& point) const;
    bool readPoint3d(std::string_view entity, host::geom::Point3d& point) const;
    // "$" keeps the caller's vector and is true.
    bool readDirection(std::string_view entity, host::geom::Vector3d& direction) const;
    bool readVector(std::string_view entity, std::string& orientation, double& magnitude) const;
    bool readVectorValue(std::string_view entity, host::geom::Vector3d& vector) const;
    bool readAxis2Placement2d(std::string_view entity, host::geom::Matrix3d& matrix) const;
    bool readAxis2Placement3d(std::string_view entity, host::geom::Matrix3d& matrix) const;
    // The placement's own matrix and the one that takes its coordinates to the drawing, through
    // its parents up to the one without a parent and down by the drawing's zero height.
    bool readLocalPlacement(std::string_view entity, host::geom::Matrix3d& local,
                            host::geom::Matrix3d& absolute) const;
    // The height of the file's world (file units) that the drawing's zero stands at: every
    // placement read through its chain is taken down by it. 0 until the importer sets it.
    void setZeroHeight(double height) { m_zeroHeight = height; }
    double zeroHeight() const { return m_zeroHeight; }
    // The world matrix of a placement chain taken into the drawing's frame.
    host::geom::Matrix3d toDrawingFrame(const host::geom::Matrix3d& world) const;
    bool readTransformationOperator(std::string_view entity, host::geom::Matrix3d& matrix) const;
    bool readPlane(std::string_view entity, host::geom::Plane& plane) const;
    bool readHalfSpace(std::string_view entity, host::geom::Plane& plane, bool& agreement) const;
    bool readPolygonalHalfSpace(std::string_view entity, host::geom::Plane& plane, bool& agreement,
                                std::unique_ptr<host::geom::Curve3d>& boundary) const;
    bool readMappedItem(std::string_view entity, std::string& source,
                        host::geom::Matrix3d& target) const;
    bool readRepresentationMap(std::string_view entity, host::geom::Matrix3d& origin,
                               std::string& representation) const;
    bool readMappedRepresentation(std::string_view entity, std::string& representation,
                                  host::geom::Matrix3d& origin, host::geom::Matrix3d& target) const;

    // Curves: true only with a curve, which the caller then owns; on false the output is left
    // as it was.
    bool readCurve(std::string_view entity, std::unique_ptr<host::geom::Curve3d>& curve,
                   bool reverse = false) const;
    bool readLinePntDir(std::string_view entity, std::string& pnt, std::string& dir) const;
    bool readLine(std::string_view entity, host::geom::Line3d& line) const;
    bool readCircleArgs(std::string_view entity, std::string& position, double& radius) const;
    bool readCircle(std::string_view entity, host::geom::CircArc3d& circle) const;
    bool readPolyline(std::string_view entity, std::unique_ptr<host::geom::Curve3d>& polyline,
                      bool reverse = false) const;
    // The trim lists keep their items as written (a reference or IFCPARAMETERVALUE(t)).
    bool readTrimmedCurveArgs(std::string_view entity, std::string& basisCurve,
                              std::vector<std::string>& trim1, std::vector<std::string>& trim2,
                              bool& sense, std::string& masterRepresentation) const;
    bool readTrimmedCurve(std::string_view entity,
                          std::unique_ptr<host::geom::Curve3d>& curve) const;
    // The number of an IFCPARAMETERVALUE(t) text (not looked up).
    bool readParameterValue(std::string_view text, double& value) const;
    bool readFaceBound(std::string_view entity, std::string& loop, bool& orientation) const;
    bool readFaceBoundCurve(std::string_view entity,
                            std::unique_ptr<host::geom::Curve3d>& curve) const;
    bool readFace(std::string_view entity, std::vector<std::string>& bounds) const;
    bool readClosedShell(std::string_view entity, std::vector<std::string>& faces) const;
    bool readFacetedBrep(std::string_view entity, std::vector<std::string>& faces) const;
    bool readExtrudedAreaSolid(std::string_view entity, std::string& sweptArea,
                               std::string& position, std::string& direction, double& depth) const;
    bool readRectangleProfileArgs(std::string_view entity, std::string& profileType,
                                  std::string& profileName, std::string& position, double& xDim,
                                  double& yDim) const;
    bool readRectangleProfile(std::string_view entity, host::geom::Matrix3d& matrix, double& xDim,
                              double& yDim) const;
    bool readArbitraryProfileArgs(std::string_view entity, std::string& profileType,
                                  std::string& profileName, std::string& outerCurve) const;
    bool readArbitraryProfile(std::string_view entity,
                              std::unique_ptr<host::geom::Curve3d>& outer) const;
    bool readProfileWithVoidsArgs(std::string_view entity, std::string& profileType,
                                  std::string& profileName, std::string& outerCurve,
                                  std::vector<std::string>& innerCurves) const;
    // The inner curves that read are appended to `inner`.
    bool readProfileWithVoids(std::string_view entity, std::unique_ptr<host::geom::Curve3d>& outer,
                              std::vector<std::unique_ptr<host::geom::Curve3d>>& inner) const;
    bool readShapeRepresentation(std::string_view entity, std::string& context,
                                 std::string& identifier, std::string& type,
                                 std::vector<std::string>& items) const;
    bool readProductDefinitionShape(std::string_view entity, std::string& name,
                                    std::string& description,
                                    std::vector<std::string>& representations) const;
    // The last representation of the list with the identifier.
    bool findRepresentation(const std::vector<std::string>& representations,
                            std::string_view identifier, std::string& found) const;
    // The "Axis" curve of a product's Representation argument.
    bool readAxisCurve(std::string_view representation,
                       std::unique_ptr<host::geom::Curve3d>& curve) const;

    // Products and relations; outputs are filled as far as the read gets. An unset size is
    // kIfcNoSize.
    bool readRootArgs(std::string_view entity, std::string& globalId, std::string& ownerHistory,
                      std::string& name, std::string& description) const;
    bool readProductArgs(std::string_view entity, std::string& globalId, std::string& name,
                         std::string& placement, std::string& representation) const;
    bool readDoor(std::string_view entity, std::string& globalId, std::string& name,
                  std::string& placement, std::string& representation, double& height,
                  double& width) const;
    bool readWindow(std::string_view entity, std::string& globalId, std::string& name,
                    std::string& placement, std::string& representation, double& height,
                    double& width) const;
    bool readSpace(std::string_view entity, IfcSpaceArgs& space) const;
    bool readRelFillsElement(std::string_view entity, std::string& globalId, std::string& name,
                             std::string& ownerHistory, std::string& description,
                             std::string& opening, std::string& filling) const;

private:
    bool readSizedProduct(std::string_view entity, std::string_view typeOpen, std::string& globalId,
                          std::string& name, std::string& placement, std::string& representation,
                          double& height, double& width) const;

private:
    // The number of the entity a reference names, or npos.
    std::size_t entityOfRef(std::string_view ref) const;

    const IfcEntityList* m_entities = nullptr;
    const IfcEntityIndex* m_index = nullptr;
    CIfcImporter* m_importer = nullptr;
    double m_zeroHeight = 0.0;
};

// The same reading on entity texts only, without reference lookup.
bool getTextArgument(std::string& out, std::string_view entityText, int n);
int getTextArgumentList(std::vector<std::string>& out, std::string_view entityText, int n);
// The reference of an entity text (text left of "=", blanks removed); empty without "=".
std::string getRefOfText(std::string_view entityText);
// The upper-case type name of an entity text (between "=" and "(").
std::string_view getTypeOfText(std::string_view entityText);
// A number argument in the classic locale; 0 for "$", "*" and text that is not a number.
double stepToDouble(std::string_view text);

} // namespace housedesk::ifc
