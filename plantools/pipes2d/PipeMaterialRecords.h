// The entry records of a pipe-material file, one per table line, fields in line order.
#pragma once

#include <cstdint>

// One "ROHRE:" line.
struct tRohrDaten {
    std::int32_t dn = 0;
    std::int32_t value2 = 0; // carried
    double outerDiameter = 0.0;
    double value4 = 0.0;         // carried
    double value5 = 0.0;         // carried
    double insulationHalf = 0.0; // the palette's "50%" choice; 0: not offered
    double insulationFull = 0.0; // the palette's "100%" choice; 0: not offered
};

// One "BOGEN:" line; the bend type of the key is not stored.
struct tBogenDaten {
    std::int32_t dn = 0;
    double outerDiameter = 0.0;
    double value4 = 0.0;     // carried
    double bendRadius = 0.0; // to the pipe axis
    double value6 = 0.0;
    double value7 = 0.0;
    double value8 = 0.0;
};

// One "FLANSCHE:" line.
struct tFlanschDaten {
    std::int32_t dn = 0;
    std::int32_t pn = 0;
    double pipeDiameter = 0.0;        // D
    std::int32_t outerDiameter = 0;   // Df
    std::int32_t plateThickness = 0;  // T, the length of a flat flange
    std::int32_t boltCircle = 0;      // Dk
    std::int32_t length = 0;          // Lf, the length of a weld-neck flange along the axis
    std::int32_t hubDiameter = 0;     // Dh
    double wallThickness = 0.0;       // W
    std::int32_t value10 = 0;         // carried
    std::int32_t neckLength = 0;      // Ln
    std::int32_t sealingDiameter = 0; // Dd
    std::int32_t sealingHeight = 0;   // Hd
    std::int32_t boltCount = 0;       // n
    std::int32_t value15 = 0;         // carried
    std::int32_t boltHole = 0;        // Dl
    double value17 = 0.0;             // carried
};

// One "KAPPEN:" line.
struct tKappenDaten {
    std::int32_t dn = 0;
    double radius = 0.0;     // Rc, the radius of the drawn outline
    double value3 = 0.0;     // carried
    std::int32_t height = 0; // Hc, along the pipe axis
    double value5 = 0.0;     // carried
};

// One "REDUZIERUNGEN:" line; the larger DN comes first.
struct tReduzierungDaten {
    std::int32_t dnLarge = 0;
    std::int32_t dnSmall = 0;
    double diameterLarge = 0.0;        // D1
    double value4 = 0.0;               // carried
    double diameterSmall = 0.0;        // D2
    double value6 = 0.0;               // carried
    std::int32_t lengthConcentric = 0; // L1, also the minimum fitting length
    std::int32_t lengthEccentric = 0;  // L2
    double value9 = 0.0;               // carried
};

// One "TSTUECKE:" line: the DN of the pipe branched into, then the branch's.
struct tTStueckDaten {
    std::int32_t dnMain = 0;
    std::int32_t dnBranch = 0;
    double mainDiameter = 0.0;
    double value4 = 0.0;
    double value5 = 0.0;
    double value6 = 0.0;
    double branchDiameter = 0.0; // 0: not given
    double branchHeight = 0.0;   // from the main axis; 0: not given
    double value9 = 0.0;
};
