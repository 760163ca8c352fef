// The launchers of the DWG and DXF converters behind their desktop buttons.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::desktop {

// The converter module's file name for the module's own file name: "DwgConv_2k8x64" with
// "_oemde" or "_oemen" when the own name carries it after its first character, and ".arx".
CString dwgConverterModuleName(const CString& ownFileName);

// Pastes the command "DwgConv" when it is registered, else loads the converter module from the
// program folder's "DwgConv\" and pastes it then; a module that does not load is reported in an
// error box.
void startDwgConverter();
// Starts "DxfConv\DxfConv.exe" of the program folder with the argument "/DxfConv"; a program
// that does not start is reported in an error box.
void startDxfConverter();

} // namespace plantools::desktop
