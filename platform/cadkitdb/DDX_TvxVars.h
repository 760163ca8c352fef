// Data exchange between dialog controls and settings variables.
#pragma once

#include "platform/mfc/CString.h"

class CDataExchange;
class TARVEXVARS;

// Loading puts the variable's value into the control (a variable the store does not hold of
// that kind leaves the control as it is); saving takes the control's value and writes it where
// the variable is defined (save type 2). An entry the control refuses fails the exchange as the
// plain DDX_ functions do and writes nothing. Without a store the process's store is used.
void DDX_TvxVarsCheck(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store = nullptr);
void DDX_TvxVarsRadio(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store = nullptr);
void DDX_TvxVarsInt(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store = nullptr);
void DDX_TvxVarsDouble(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store = nullptr);
// The same for a setting that takes only values from minValue to maxValue: a value outside is
// refused on saving with the range's message, and the setting keeps the value it had.
void DDX_TvxVarsInt(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store, int minValue,
                    int maxValue);
void DDX_TvxVarsDouble(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store,
                       double minValue, double maxValue);
void DDX_TvxVarsString(CDataExchange* dx, int id, const CString& name, TARVEXVARS* store = nullptr);
