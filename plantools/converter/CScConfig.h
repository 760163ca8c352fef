// CScConfig: the scheme converter's configuration for one command run (net type, the record kept
// in the drawing, the engine), and the names the converter derives from a net type.
#pragma once

#include "platform/mfc/CString.h"

#include <memory>

namespace basekit {
class CNode;
}
class CScConverter;

// The file name of the symbol mapping of a net type, without folder and extension:
// 0 "Converter_Sanitary", 1 "Converter_Heating", 2 "Converter_Gas", 3 "Converter_Sewerage";
// else empty.
CString getConverterMappingName(int netType);
// The settings key of the configuration record: "ScConfig_S", "ScConfig_H", "ScConfig_G",
// "ScConfig_A"; "ScConfig" for a net type without suffix.
CString getScConfigKey(int netType);

class CScConfig {
public:
    // The record's format as this program writes it.
    static constexpr int kProgramVersion = 0;

    CScConfig();
    ~CScConfig();
    CScConfig(const CScConfig&) = delete;
    CScConfig& operator=(const CScConfig&) = delete;

    // The engine, made on the first call and kept with the configuration.
    CScConverter* getEngine();
    bool hasEngine() const { return m_engine != nullptr; }

    // File version = program version, no net type, not changed.
    void reset();
    void startNew(int netType);

    int getNetType() const { return m_netType; }
    int getFileVersion() const { return m_fileVersion; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // The record: "Root" with the integer leaves "Version" and "NetType".
    std::unique_ptr<basekit::CNode> toTree() const;
    void toString(CString& text) const;
    // Takes the record when it was written by this program (or an older one) for the expected
    // net type; otherwise it is refused with errorText() saying why.
    bool fromTree(const basekit::CNode* tree, int expectedNetType);
    // False for an empty or unreadable text (errorText() stays empty) and for a refused record.
    bool fromString(const CString& text, int expectedNetType);
    const CString& errorText() const { return m_errorText; }

private:
    int m_fileVersion = 0;
    int m_netType = -1;
    bool m_changed = false;
    CString m_errorText;
    std::unique_ptr<CScConverter> m_engine;
};

// The symbol folder of the configuration's net type ("Sanitaer", "Heizung", "Gas").
CString getNetSymbolFolder(const CScConfig& config);
