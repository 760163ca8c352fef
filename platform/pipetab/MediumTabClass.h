// MediumTabClass: the properties of a heating medium by temperature, read from a medium file.
// A medium file is text:
//   MEDIUM <name>
//   CP <temperature in °C> <specific heat capacity in J/(kg·K)>    (one line per temperature)
// Empty lines and lines starting with "#" are skipped; temperatures rise from line to line.
#pragma once

#include "platform/mfc/CString.h"

#include <string>
#include <utility>
#include <vector>

class MediumTabClass {
public:
    // Reads the file; false (and the table as it was) when it cannot be read or is no medium
    // file, with the path, the line and what is wrong in `error`. Temperatures lie between
    // -100 and 400 °C, heat capacities between 100 and 15000 J/(kg·K).
    bool LoadMedium(const CString& path, std::string* error = nullptr);
    // As LoadMedium, from the file's text; with the line and what is wrong in `error`.
    bool ParseMedium(const std::string& text, std::string* error = nullptr);
    bool IsLoaded() const { return !m_cp.empty(); }
    const CString& Name() const { return m_name; }
    // The specific heat capacity at the temperature: linear between the table's temperatures,
    // the first or last value outside them; 0 before a table was loaded.
    double Cp(double temperature) const;

private:
    CString m_name;
    std::vector<std::pair<double, double>> m_cp;
};
