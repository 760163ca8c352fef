// The command Hydraulics: a valve circuit or a hydraulic separator with its pumps inserted into
// flow and return lines drawn in model space, the blocks aligned to the pipes, the pipes cut at
// them and tees placed where new lines meet the pipes.
#pragma once

#include "platform/mfc/CString.h"

#include <memory>

namespace basekit {
class CNode;
}

namespace Hydraulics {

// What the circuit dialog answers, defaults where a leaf is missing.
struct tHydraulicsParams {
    int mode = 0;           // "eHydMode": circuit type 0 to 6
    int valveKind = 0;      // "eVentilType": 0 "Armatur", 1 "Ventil", 2 "Hahn"
    int actuator = 1;       // "bStellmotor"
    int inFlow = 1;         // "bVorlauf"
    int nonReturnValve = 1; // "bRueckflVerh": in the bypass of modes 3 and 5
    int controlValve = 1;   // "bKonstBeimDross": in the bypass of mode 1
};
tHydraulicsParams readHydraulicsParams(const basekit::CNode& tree);

// The valve's file name (without folder) for the circuit, e.g. "H_MIXERVALVE_Ventil.dwg".
CString valveFileName(const tHydraulicsParams& params);
// The pump prompt of the mode; the second pump's with "Optional: " after its line break.
CString pumpPrompt(int mode, bool second);

// Each answers whether the run succeeded; a failed or cancelled run leaves nothing it placed.
bool drawHydraulicCircuit(const tHydraulicsParams& params);
bool drawHydraulicSeparator(const tHydraulicsParams& params);

void hydraulicsCommand();

} // namespace Hydraulics
