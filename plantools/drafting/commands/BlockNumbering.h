// NUMERIEREN numbers block references laid out in a grid: every attribute with the chosen tag
// gets prefix, column part and row part, columns counted from the left and rows from the bottom;
// HOLEATTRIBUT takes the tag from a picked block, HOLEBLOCKNAME reads a picked block's name.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <set>
#include <string>
#include <vector>

namespace plantools::drafting {

// The numbering rule, as the NUM_ settings hold it.
struct NumberingRule {
    int columnKind = 1; // 0 none, 1 numbers, 2 letters
    int rowKind = 2;
    int columnStep = 1;
    int rowStep = 1;
    double columnTolerance = 0.0;
    double rowTolerance = 0.0;
    int separator = 1;
    std::string columnStart = "1";
    std::string rowStart = "A";
    std::string tag = "NR";
    std::string prefix;

    // The settings store's values (save type 2); the defaults where one is missing.
    static NumberingRule fromSettings();
};

// The distinct values of one direction: every value is kept, however many and wherever they lie.
// A value within the tolerance of one kept already is that one's; the index of a value is the
// position of the first kept value (ascending) within the tolerance, -1 when none.
class NumberingAxis {
public:
    explicit NumberingAxis(double tolerance) : m_tolerance(tolerance) {}
    void add(double value);
    // Sorts the kept values; call once all are added.
    void finish();
    int indexOf(double value) const;
    int count() const { return static_cast<int>(m_kept.size()); }

private:
    double m_tolerance;
    std::set<double> m_kept;      // while values come in
    std::vector<double> m_values; // after finish, ascending
};

// One part of a label: kind 1 the start's leading integer plus index x step; other kinds the
// start (first 9 characters) with its first character advanced index x step times ("z" to "a",
// "Z" to "A", any other character to the next code).
std::string numberingPart(int kind, const std::string& start, int index, int step);

// The labels of blocks at the given insertion points, in their order; an empty label for a
// block without a column or row.
std::vector<std::string> numberingLabels(const NumberingRule& rule,
                                         const std::vector<host::geom::Point3d>& points);

// The numbering context of one run of NUMERIEREN.
class CNummerierung {
public:
    explicit CNummerierung(const NumberingRule& rule) : m_rule(rule) {}
    // False when the tag is empty, both kinds are 0 or the selection is cancelled.
    bool run();
    // 1 when the block reference has an attribute of the tag (ignoring case).
    static int hasTag(host::db::ObjectId block, const std::string& tag);
    // True when at least one attribute of the tag got the label.
    static bool writeLabel(host::db::ObjectId block, const std::string& tag,
                           const std::string& label);

private:
    NumberingRule m_rule;
};

// The small list of a block's attribute tags from which HOLEATTRIBUT takes one.
class CDlgAttribute : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3007;
    enum : int { kList = 1716 };

    explicit CDlgAttribute(std::vector<CString> tags, CWnd* parent = nullptr);
    ~CDlgAttribute() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The chosen tag after OK.
    const CString& chosen() const { return m_chosen; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString m_chosen;
    std::vector<CString> m_tags;
    int m_selected = 0;
};

void numerierenCommand();    // NUMERIEREN
void holeAttributCommand();  // HOLEATTRIBUT
void holeBlocknameCommand(); // HOLEBLOCKNAME

} // namespace plantools::drafting
