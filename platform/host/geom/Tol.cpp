// The process-wide default tolerance.
#include "platform/host/geom/Tol.h"

namespace host::geom {

Tol& Tol::global()
{
    static Tol tol;
    return tol;
}

} // namespace host::geom
