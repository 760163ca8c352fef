// Trade and medium keys carried by framework layer names, and the lines of a medium or trade.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

// Each reads the working database's framework records.

// 1 with the dictionary key of the medium whose layer code the layer name carries; 0 when none.
int getMediumKeyOfLayer(const CString& layerName, CString& key);
bool layerHasMedium(const CString& layerName, const CString& key);
// 1 with the dictionary key of the trade whose layer code the layer name carries; 0 when none.
int getTradeKeyOfLayer(const CString& layerName, CString& key);
// The dimension of the medium record with that dictionary key; 0 when there is none.
int getMediumDimension(const CString& mediumKey);

// Appends every line whose layer carries the medium key; returns the result's length.
int filterLinesByMedium(const std::vector<host::db::ObjectId>& lineIds, const CString& mediumKey,
                        std::vector<host::db::ObjectId>& result);
// Appends the lines of every medium the trade offers; returns the result's length, 0 when the
// trade record cannot be read.
int filterLinesByTrade(const CString& tradeKey, const std::vector<host::db::ObjectId>& lineIds,
                       std::vector<host::db::ObjectId>& result);
