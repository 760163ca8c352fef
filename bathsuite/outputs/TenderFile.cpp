// The tender file of a bill of materials: project data, the fixed articles of the wall system
// and the products as position lines, in Windows-1252 with CR LF line ends.
#include "bathsuite/outputs/BillOfMaterials.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PanellingRecords.h"
#include "bathsuite/walls/CIWProduct.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinPaths.h"
#include "platform/win/WinUi.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace bathsuite::outputs {
namespace {

// UTF-8 to Windows-1252; a character the code page lacks becomes "?", a byte that is no UTF-8
// is taken as it stands.
std::string tenderCp1252(const std::string& utf8)
{
    // The table is the inverse of the code page decoder and is built once, on the first call.
    // Bytes run downwards so that the lowest byte wins if two decode to the same character.
    static const std::map<char32_t, unsigned char> table = [] {
        std::map<char32_t, unsigned char> bytes;
        for (int b = 255; b >= 0; --b)
            bytes[host::dxf::cp1252ToUnicode(static_cast<unsigned char>(b))] =
                static_cast<unsigned char>(b);
        return bytes;
    }();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte tell how many continuation bytes follow. -1 stands for a
        // byte that cannot begin a sequence, such as a stray continuation byte.
        const int extra = lead < 0x80         ? 0
                          : (lead >> 5) == 6  ? 1
                          : (lead >> 4) == 14 ? 2
                          : (lead >> 3) == 30 ? 3
                                              : -1;
        // Keeps the payload bits of the lead byte. For an invalid lead the value is meaningless,
        // but it is never used.
        char32_t code = extra == 0   ? lead
                        : extra == 1 ? lead & 0x1F
                        : extra == 2 ? lead & 0x0F
                                     : lead & 0x07;
        // The last byte of the sequence must still lie inside the text; a sequence cut off at the
        // end is treated as invalid and not read past.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: for "ä", the bytes C3 A4, 3 is shifted to C0
            // and 24 is added, giving E4.
            code = (code << 6) | (next & 0x3F);
        }
        // Only the lead byte is copied and skipped, so decoding resumes at the very next byte and
        // a valid character there is not lost.
        if (!valid) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const auto found = table.find(code);
        out += found != table.end() ? static_cast<char>(found->second) : '?';
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A field of a position line: on one line ("|" for a line feed, carriage returns dropped) and
// without the field separator, which would shift every field after it.
CString tenderField(CString text)
{
    // "M8: 20", a line feed and "mm" become "M8; 20|mm".
    text.Remove('\r');
    text.Replace('\n', '|');
    text.Replace(':', ';');
    return text;
}

// Gives each line its encoding and its line end in one place. It keeps only a reference to the
// stream, which must outlive it.
class TenderWriter {
public:
    explicit TenderWriter(std::ostringstream& out) : m_out(out) {}
    void line(const CString& text) { m_out << tenderCp1252(text.str()) << "\r\n"; }
    // The fields are quantity, supplier, article number, a constant 0, a short text left empty
    // here, and the unit. 2.5 of article "A1" in "St" gives ":2.50:TALV:A1:0::St".
    void fixed(double quantity, const char* number, const CString& unit)
    {
        CString text;
        text.Format(":%.2f:TALV:%s:0::%s", quantity, tenderField(CString(number)).GetString(),
                    tenderField(unit).GetString());
        line(text);
    }

private:
    std::ostringstream& m_out;
};

} // namespace

bool CStueckliste::writeAsd(const CString& path)
{
    // Made whole first and then put in the file's place in one step: a write that fails keeps
    // the tender file that was there.
    std::ostringstream out;
    TenderWriter file(out);
    TARVEXVARS* store = app::vars();
    // Without a settings store each value is empty, but its line is still written. The project
    // data lines carry no keys, so leaving one out would shift those after it.
    const auto value = [&](const char* key) {
        return store != nullptr ? store->getString(key, app::kSaveAnyLevel) : CString();
    };
    file.line("VERSION 2.0");
    file.line("[PROJEKTDATEN]");
    file.line(value("PR_NR"));
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    gmtime_r(&now, &date);
    CString today;
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
    today.Format("%02d.%02d.%02d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
    file.line(today);
    // Three groups of eight lines, in the order PR_1, PR_2, PR_STR and so on, then the same for BH
    // and PL. Only this order tells the values apart.
    for (const char* group : {"PR", "BH", "PL"})
        for (const char* part : {"1", "2", "STR", "LKZ", "PLZ", "ORT", "TEL", "FAX"})
            file.line(value((std::string(group) + "_" + part).c_str()));
    file.line("[ENDE_PROJEKTDATEN]");
    file.line("[LOS]");
    file.line("NAME:" + app::translate("Materialzusammenstellung aus Talvo Stavik"));
    file.line("[GEWERK]");
    file.line("NAME:" + app::translate("Sanitär"));
    file.line("[TITEL]");
    file.line("NAME:" + path);
    file.line("[POSITIONEN]");

    // The factor turns square millimetres into square metres: 1250 by 2000 gives 2.5. The cast
    // makes the product 64 bits wide before it is multiplied.
    const double oneBoard =
        static_cast<double>(static_cast<long long>(boardWidth(boardType)) * boardHeight()) *
        0.000001;
    const char* boardNumber = FixedArticleNumbers::board(app::montaroMode() != 0, boardType);
    // Writes no line for a quantity of zero or less. The item passed last supplies only the unit,
    // not the quantity.
    const auto fixed = [&](double quantity, const char* number, const tItem& unitOf) {
        if (quantity > 0)
            file.fixed(quantity, number, unitOf.unit);
    };
    fixed(rails.quantity, FixedArticleNumbers::rail, rails);
    // Metres become 5 m rails under the same article number and unit as counted rails. The result
    // is not rounded: 12 m are written as 2.40.
    if (railMetres.quantity > 0)
        file.fixed(railMetres.quantity / 5.0, FixedArticleNumbers::rail, rails.unit);
    fixed(package10.quantity, FixedArticleNumbers::package10, package10);
    fixed(package5.quantity, FixedArticleNumbers::package5, package5);
    fixed(package3.quantity, FixedArticleNumbers::package3, package3);
    fixed(package1.quantity, FixedArticleNumbers::package1, package1);
    fixed(connectors.quantity, FixedArticleNumbers::connector, connectors);
    fixed(joints.quantity, FixedArticleNumbers::joint, joints);
    fixed(angles.quantity, FixedArticleNumbers::angle, angles);
    fixed(boards.quantity, boardNumber, boards);
    // An area is expressed in boards by dividing by the area of one, again unrounded: 6 with a
    // board of 2.5 gives 2.40.
    if (boardArea.quantity > 0)
        file.fixed(boardArea.quantity / oneBoard, boardNumber, boards.unit);
    fixed(fillerPacks.quantity, FixedArticleNumbers::filler, fillerPacks);
    // Unlike rails and boards, filler is rounded up to whole packs of 5: a quantity of 12 gives
    // 2.4 and is written as 3.00.
    if (filler.quantity > 0)
        file.fixed(std::ceil(filler.quantity / 5.0), FixedArticleNumbers::filler, fillerPacks.unit);
    fixed(screws.quantity, FixedArticleNumbers::screw, screws);
    fixed(mountingSets.quantity, FixedArticleNumbers::mountingSet, mountingSets);
    for (const std::unique_ptr<tItem>& item : items) {
        if (item->quantity <= 0)
            continue;
        CString text;
        // Without a product the supplier and article number stay empty, but their separators are
        // written, so name and unit keep the same field positions as in a product line.
        if (item->product != nullptr)
            text.Format(":%.2f:%s:%s:0:%s:%s", item->quantity,
                        tenderField(item->product->getSupplierShortName()).GetString(),
                        tenderField(walls::getTextBeforeBar(item->product->getArtNr())).GetString(),
                        tenderField(item->product->getKtext()).GetString(),
                        tenderField(item->unit).GetString());
        else
            text.Format(":%.2f:::0:%s:%s", item->quantity, tenderField(item->name).GetString(),
                        tenderField(item->unit).GetString());
        file.line(text);
    }
    // The sections were opened from the outside in, so they are closed in the reverse order.
    for (const char* end : {"[ENDE_POSITIONEN]", "[ENDE_TITEL]", "[ENDE_GEWERK]", "[ENDE_LOS]"})
        file.line(end);
    // The text is already in its final encoding with its own line ends, so the bytes must reach
    // the file unchanged.
    if (const tvx::Status written =
            host::dxf::writeFileAtomically(win::toNativePath(path.str()), out.str());
        !written) {
        // A full disk or a lost share must not pass for a written tender file; the reason
        // names the file.
        AfxMessageBox((app::translate("Die Ausschreibungsdatei konnte nicht vollständig "
                                      "geschrieben werden.") +
                       "\n" + CString(written.error().message))
                          .GetString(),
                      MB_ICONERROR);
        // Besides the message box the running command is marked as failed, and false tells the
        // caller that no new file was put in place.
        host::editor::editor().failCommand(written.error().message);
        return false;
    }
    return true;
}

} // namespace bathsuite::outputs
