// The scheme converter's configuration: its record in the drawing and the net type's names.
#include "plantools/converter/CScConfig.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/converter/CScConverter.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"

using plantools::app::translate;

// Keeps the net type of a conversion, turns it into a small text record and back, and derives the
// file and key names that depend on it. Writing goes through toTree to toString; reading goes
// through fromString to fromTree, which takes the net type only after the version and the expected
// type have been checked. The configuration also owns the engine, which points back to it.
CString getConverterMappingName(int netType)
{
    switch (netType) {
    case 0:
        return "Converter_Sanitary";
    case 1:
        return "Converter_Heating";
    case 2:
        return "Converter_Gas";
    case 3:
        return "Converter_Sewerage";
    default:
        return {};
    }
}

CString getScConfigKey(int netType)
{
    CString key;
    key.Format("ScConfig%s", getNetTypeSuffix(netType).GetString());
    return key;
}

CString getNetSymbolFolder(const CScConfig& config)
{
    return getNetSymbolFolder(config.getNetType());
}

CScConfig::CScConfig() = default;
// Defined here, where CScConverter is a complete type: the header only declares it, and the
// unique_ptr needs the whole class to delete the engine.
CScConfig::~CScConfig() = default;

CScConverter* CScConfig::getEngine()
{
    // Set the net type before asking for the engine: its constructor picks the media from the
    // configuration at that moment.
    if (!m_engine)
        m_engine = std::make_unique<CScConverter>(this);
    return m_engine.get();
}

void CScConfig::reset()
{
    m_fileVersion = kProgramVersion;
    m_netType = -1;
    m_changed = false;
}

void CScConfig::startNew(int netType)
{
    reset();
    m_netType = netType;
}

std::unique_ptr<basekit::CNode> CScConfig::toTree() const
{
    auto root = std::make_unique<basekit::CNode>("Root");
    root->AddLeaf("Version", kProgramVersion);
    root->AddLeaf("NetType", m_netType);
    return root;
}

void CScConfig::toString(CString& text) const
{
    toTree()->WriteToString(text, false, false, true, 0, ':');
}

bool CScConfig::fromTree(const basekit::CNode* tree, int expectedNetType)
{
    m_errorText.Empty();
    if (!tree)
        return false;
    // Runs ahead of the checks, so a refused record leaves net type -1 behind and not the previous
    // one.
    reset();
    m_fileVersion = tree->GetIntLeafValue(nullptr, "Version", 0);
    if (m_fileVersion > kProgramVersion) {
        m_errorText = translate("Dieses Schema wurde mit einer höheren Programmversion erstellt.");
        return false;
    }
    // A record without this leaf reads as -1 and is refused for an expected type of 0 to 3, just
    // as a stored 1 is for an expected 2.
    const int stored = tree->GetIntLeafValue(nullptr, "NetType", -1);
    if (stored != expectedNetType) {
        m_errorText = translate("Diese Datei enthält ein unpassendes Strangschema.");
        return false;
    }
    m_netType = stored;
    return true;
}

bool CScConfig::fromString(const CString& text, int expectedNetType)
{
    m_errorText.Empty();
    if (text.IsEmpty())
        return false;
    basekit::CNode* parsed = nullptr;
    if (!TreeItems::ReadFromString(text, parsed) || !parsed)
        return false;
    // Takes over the reader's raw pointer, so the tree is freed once fromTree has returned.
    const std::unique_ptr<basekit::CNode> tree(parsed);
    return fromTree(tree.get(), expectedNetType);
}
