// Fuzz target: a catalogue's material-data file, parsed from its text and read through the
// material library as a catalogue would open it, with every table, row and cell read back.
#include "fuzz/FuzzFile.h"
#include "platform/matlib/MatData.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    matlib::MatData parsed;
    (void)matlib::parseMatData(std::string(reinterpret_cast<const char*>(data), size), parsed);
    const auto file = fuzz::writeInput("fuzz.mmd", data, size);
    matlib::resetMatData();
    const int index = matlib::openMatDataFile(CString(file.string()));
    if (index >= 0 && matlib::selectMatData(matlib::matDataName(index)) >= 0) {
        for (const matlib::Table& table : matlib::selectedMatData()->tables) {
            const matlib::Table* found = nullptr;
            (void)matlib::findTable(CString(table.name), nullptr, found);
            for (int row = matlib::firstRow(table); row >= 0; row = matlib::nextRow(table, row))
                for (int field = 0; field < 4; ++field) {
                    CString text;
                    int number = 0;
                    double real = 0;
                    (void)matlib::readKey(table, row, 1, field, text);
                    (void)matlib::readInt(table, row, 0, field, number);
                    (void)matlib::readReal(table, row, 0, field, real);
                    // The article lists of the row's item, as the drain catalogue walks them.
                    int member = 0;
                    for (int n = 0; n < 4; ++n)
                        if (matlib::setMember(table, matlib::rowItem(table, row), n, field,
                                              member) == matlib::kOk)
                            (void)matlib::findItem(member);
                }
        }
        (void)matlib::stringTableText(matlib::stringTableRow("HERSTELLERNAME"));
        for (const matlib::Item& item : matlib::selectedMatData()->items)
            (void)matlib::itemIdOfName(CString(item.name));
    }
    matlib::resetMatData();
    return 0;
}
