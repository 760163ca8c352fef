// The host's C-style entity and result-buffer functions, over the drawing database.
// Names, types and codes are the host's, so the suite's calls read as written.
#pragma once

#include "platform/host/db/Database.h"
#include "platform/host/db/TypedValue.h"

#include <cstdint>

namespace host::db {

// Result codes.
inline constexpr int RTNONE = 5000;
inline constexpr int RTREAL = 5001;
inline constexpr int RTPOINT = 5002;
inline constexpr int RTSHORT = 5003;
inline constexpr int RTANG = 5004;
inline constexpr int RTSTR = 5005;
inline constexpr int RTENAME = 5006;
inline constexpr int RTPICKS = 5007;
inline constexpr int RTORINT = 5008;
inline constexpr int RT3DPOINT = 5009;
inline constexpr int RTLONG = 5010;
inline constexpr int RTVOID = 5014;
inline constexpr int RTLB = 5016;
inline constexpr int RTLE = 5017;
inline constexpr int RTDOTE = 5018;
inline constexpr int RTNIL = 5019;
inline constexpr int RTDXF0 = 5020; // group 0 in built lists, where 0 ends the argument list
inline constexpr int RTT = 5021;
inline constexpr int RTNORM = 5100;
inline constexpr int RTERROR = -5001;
inline constexpr int RTCAN = -5002;

using ads_name = std::int64_t[2];
using ads_point = double[3];
using ads_real = double;

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    char* rstring;
    std::int64_t rlname[2];
    std::int32_t rlong;
    std::int64_t mnInt64;
    ads_binary rbinary;
};

// One link of a result-buffer chain. Chains come from acutNewRb/acutBuildList and the entity
// functions and go back through acutRelRb, which frees strings and binary chunks too.
struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

resbuf* acutNewRb(int restype);
int acutRelRb(resbuf* rb);
// Arguments follow each type code: const char* for texts, double for reals, int for shorts
// and longs, const double* (ads_point) for points, const std::int64_t* (ads_name) for names,
// const ads_binary* for binary chunks, none for RTLB, RTLE, RTDOTE, RTNIL, RTT; 0 ends the list.
resbuf* acutBuildList(int restype, ...);

// Conversions between chains and value lists; entity names become handles of the working
// database and back.
ResultBuffer resbufToResultBuffer(const resbuf* rb);
resbuf* resultBufferToResbuf(const ResultBuffer& values);

// Entity names are the handle and the database's serial number, so that a stale or foreign
// name is refused instead of followed.
int acdbGetAdsName(ads_name name, ObjectId id);         // 0 when done
int acdbGetObjectId(ObjectId& id, const ads_name name); // 0 when done

resbuf* acdbEntGet(const ads_name name);
// With the extended data of the applications in apps (RTSTR items; "*" all) after a -3 group.
resbuf* acdbEntGetX(const ads_name name, const resbuf* apps);
int acdbEntMod(const resbuf* list);
// Erases a live entity, restores an erased one.
int acdbEntDel(const ads_name name);
int acdbEntLast(ads_name result);
// The entity after name in drawing order (sub-entities included); the first one for a null name.
int acdbEntNext(const ads_name name, ads_name result);
int acdbHandEnt(const char* handle, ads_name result);
// "APPID", "LAYER", "LTYPE", "STYLE", "BLOCK"; setnext is accepted for the host's signature.
resbuf* acdbTblSearch(const char* table, const char* symbol, int setnext);
// RTNORM when registered now, RTERROR when the name is registered already or invalid.
int acdbRegApp(const char* application);

int acdbGetDbmod(Database* db);
// Returns the previous value.
int acdbSetDbmod(Database* db, int value);
// Saving and restoring the working database's modified flag around work that should not count.
void pushDbmod();
void popDbmod();

} // namespace host::db
