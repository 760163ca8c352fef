// Every test of this program starts with the settings store's memory values at their definitions.
//
// Memory settings live as long as the process. CTest runs each test in a process of its own, so
// each starts without the memory values an earlier one made; a direct run of the whole program
// (shuffled or repeated) must give each test the same start. Many connection fixtures define
// settings through side stores bound to their test drawing, and a setting not defined anywhere
// becomes a memory value there (a drawing type, a drawing unit), which later tests would read.
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override
    {
        // Without a working drawing only the memory values go; a drawing of the last test is
        // gone with it.
        host::db::Database* working = host::db::workingDatabase();
        host::db::setWorkingDatabase(nullptr);
        TARVEXVARS::erase();
        host::db::setWorkingDatabase(working);
    }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

} // namespace
