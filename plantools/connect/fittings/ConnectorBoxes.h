// Connector boxes, manifolds and the component record the connection engine writes.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <optional>
#include <string>

// Writes the installation type into the attribute "TYP" and replaces the component record of
// the block with one of source "Tarvex" and that type. 1 when the host accepted both.
int writeComponentType(host::db::ObjectId blockReferenceId, const std::string& type);

// True for a block reference whose block is named as a manifold.
bool isManifoldBlock(host::db::ObjectId blockReferenceId);

// The block file of a manifold with `added` more outlets: the name up to one character past its
// first "_", then the outlet count that follows plus `added`, two digits ("VV_A05" + 1 gives
// "VV_A06.dwg"). Nothing when fewer than one outlet is added or the name has no "_".
std::optional<std::string> manifoldVariantFileName(const std::string& blockName, int added);
