// Manifold files ".ver": a manifold composition as line-oriented text, written and read field
// by field in the same order.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"

#include <istream>
#include <string>

// Writes the composition (gaps of each written socket filled with pipe pieces first); false when
// the file cannot be written or a socket name holds ':', which the file could not give back.
bool writeVerFile(tVerteilerAufbau& aufbau, const CString& path);
// The same into `text`, as the file's bytes.
bool writeVerText(tVerteilerAufbau& aufbau, std::string& text);

// Reads a composition. False when the file cannot be opened (nothing said, the composition kept)
// or when its contents are refused: more than 32 sockets, more than 8 components in a socket, a
// line with more fields than its kind has (a name holding ':') or a file that ends inside its
// socket list. A refused file leaves the composition as it was; `refusal` then tells why
// (translated).
bool readVerFile(tVerteilerAufbau& aufbau, const CString& path, std::string* refusal = nullptr);
// The same from the file's bytes in `in`.
bool readVerStream(tVerteilerAufbau& aufbau, std::istream& in, std::string* refusal = nullptr);
