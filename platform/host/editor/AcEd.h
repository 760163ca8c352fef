// The editor's C interface as modules call it: prompts, selection sets, coordinates, commands,
// LISP functions, system variables and temporary graphics, over ads_point, ads_name and resbuf.
#pragma once

#include "platform/host/db/Ads.h"

namespace host::editor {

using host::db::ads_name;
using host::db::ads_point;
using host::db::ads_real;
using host::db::resbuf;
using host::db::RTCAN;
using host::db::RTERROR;
using host::db::RTNONE;
using host::db::RTNORM;

// A 4x4 matrix as nested selection returns it (rows of the transformation).
using ads_matrix = double[4][4];

// --- output and commands
int acutPrintf(const char* format, ...);
// Runs a host command with its answers: pairs of a type code (RTSTR, RTPOINT, RT3DPOINT, RTREAL,
// RTANG, RTSHORT, RTLONG, RTENAME, RTPICKS) and a value, ended by RTNONE. "" is Enter.
int acedCommandS(int rtype, ...);
int acedCmdS(const resbuf* rb);

// --- prompts
int acedInitGet(int val, const char* kwl);
int acedGetPoint(const ads_point base, const char* prompt, ads_point result);
int acedGetCorner(const ads_point base, const char* prompt, ads_point result);
int acedGetDist(const ads_point base, const char* prompt, ads_real* result);
int acedGetAngle(const ads_point base, const char* prompt, ads_real* result);
int acedGetReal(const char* prompt, ads_real* result);
int acedGetInt(const char* prompt, int* result);
// cronly != 0 allows blanks in the answer; result holds bufLen bytes (the host's limit is 1024).
int acedGetString(int cronly, const char* prompt, char* result, size_t bufLen = 1024);
int acedGetKword(const char* prompt, char* result, size_t bufLen = 512);
int acedGetInput(char* result, size_t bufLen = 512);

// --- entity selection and selection sets
int acedEntSel(const char* prompt, ads_name entity, ads_point point);
// The innermost entity at the pick, through block references: xform takes it to the world,
// refstkres lists the containing references, innermost first (freed by the caller).
int acedNEntSelP(const char* prompt, ads_name entity, ads_point point, int pickflag,
                 ads_matrix xform, resbuf** refstkres);
// str: nullptr asks the user; "_X" all, "_I" the pick-first set, "_L" last, "_P" previous,
// "_W"/"_C" two corners, "_CP"/"_WP"/"_F" a point list (pt1 a resbuf list of RTPOINTs), or a point
// alone (str nullptr with pt1) for the object there. filter: groups 0, 2, 8 and -4 operators.
int acedSSGet(const char* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSLength(const ads_name ss, int* length);
int acedSSName(const ads_name ss, int index, ads_name entity);
int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result);
int acedSSDel(const ads_name entity, const ads_name ss);
int acedSSMemb(const ads_name entity, const ads_name ss);
int acedSSFree(const ads_name ss);
int acedSSSetFirst(const ads_name pset, const ads_name unused);
int acedSSGetFirst(resbuf** gset, resbuf** pset);

// --- coordinates and geometry
int acedOsnap(const ads_point point, const char* mode, ads_point result);
// from/to: RTSHORT 0 world, 1 UCS, 2 and 3 the view (the same as UCS here); disp != 0 moves
// a direction, not a point.
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp,
              ads_point result);
void acutPolar(const ads_point point, ads_real angle, ads_real dist, ads_point result);
ads_real acutAngle(const ads_point p1, const ads_point p2);
ads_real acutDistance(const ads_point p1, const ads_point p2);
// teston != 0: only where both segments really meet.
int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2,
               const ads_point to2, int teston, ads_point result);

// --- system variables
int acedGetVar(const char* name, resbuf* result);
int acedSetVar(const char* name, const resbuf* value);
// The viewport the current layout is worked in (its own paper viewport while on the paper);
// null in model space.
host::db::ObjectId acedGetCurViewportObjectId();

// --- LISP functions
int acedDefun(const char* name, int code);
int acedUndef(const char* name, int code);
int acedGetFunCode();
resbuf* acedGetArgs();
int acedRetInt(int value);
int acedRetReal(ads_real value);
int acedRetStr(const char* value);
int acedRetPoint(const ads_point value);
int acedRetNil();
int acedRetT();
int acedRetVoid();
int acedRetList(const resbuf* list);

// --- temporary graphics, recorded rather than painted
int acedGrDraw(const ads_point from, const ads_point to, int color, int highlight);
int acedRedraw(const ads_name entity, int mode);

} // namespace host::editor
