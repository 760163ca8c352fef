// CStoreyItemsLock: keeps the desktop's storey choice locked while a drawing command runs.
#pragma once

namespace plantools::app {

// Disables the desktop items "SelectGeschossHoehe" and "Geschosse" for its lifetime, so the
// storey cannot change under a command that draws into it; the end enables them again on
// every way out of the scope.
class CStoreyItemsLock {
public:
    CStoreyItemsLock();
    ~CStoreyItemsLock();
    CStoreyItemsLock(const CStoreyItemsLock&) = delete;
    CStoreyItemsLock& operator=(const CStoreyItemsLock&) = delete;
};

} // namespace plantools::app
