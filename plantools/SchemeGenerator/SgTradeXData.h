// The extended-data records the scheme trades write on drawn pipes and symbols: component value,
// link, dimension, material and section, each under its trade's application name.
#pragma once

#include "plantools/SchemeGenerator/SgTypes.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"

namespace SgXData {

using host::db::ResultBuffer;

// The component value that marks a tiny stub piece; such a record ends in kind 0, not 2.
constexpr double kTinyComponentValue = 0.11335;
// The closing kind of a component record.
int componentKind(double value);
// The bend count as the calculation reads it: a float whose bits are 0x55AA0000 plus
// (count mod 256) x 256, widened to double.
double bendTagValue(int bends);

// Drinking water.
ResultBuffer sanitaryComponent(double value);
ResultBuffer sanitaryLink(host::db::Handle linked);
ResultBuffer sanitaryDimension(int dimension);
ResultBuffer sanitaryMaterial(int material);
ResultBuffer sanitarySection(int bends);

// Heating.
ResultBuffer heatingComponent(double value);
ResultBuffer heatingDimension(int dimension);
ResultBuffer heatingMaterial(int material);
ResultBuffer heatingSection(int bends);

// Gas.
ResultBuffer gasComponent(double value);
ResultBuffer gasLink(host::db::Handle linked);
// Material -1 when the section uses the default material.
ResultBuffer gasSection(int dimension, int bends, int material);
// An existing gas record linked to another object: by its first handle for a kind below 5,
// else by the link count after the fixed groups; false when the record stays as it was.
bool relinkGasRecord(ResultBuffer& record, host::db::Handle linked);

// Waste water.
ResultBuffer sewerageComponent(double value);
ResultBuffer sewerageLink(host::db::Handle linked);
ResultBuffer sewerageDimension(int dimension);
ResultBuffer sewerageMaterial(int material);
ResultBuffer sewerageSection(int bends, const std::int32_t (&sewer)[4]);

// Sets the record on the entity, registering its application name (the record's first group)
// first; false when the entity cannot be opened for write or the record is refused.
bool writeRecord(const host::db::ObjectId& entity, const ResultBuffer& record);
// The entity's record of the application; empty when it has none or cannot be opened.
ResultBuffer readRecord(const host::db::ObjectId& entity, const char* application);

// The records a drawn section gets: some on every pipe, one on the first pipe only.
struct tSectionRecords {
    std::vector<ResultBuffer> everyPipe;
    ResultBuffer firstPipe;
};
// The records of a trade's section for the medium (drinking water, heating, gas or waste water
// by the trade number); an empty first-pipe record is not written.
tSectionRecords sectionRecords(int trade, int medium, const SG::tSection& section);
// Writes them on every drawn pipe of the section that opens for write.
void writeSectionRecords(const tSectionRecords& records, const SG::tSection& section);

} // namespace SgXData
