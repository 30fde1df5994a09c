// kbkey tree: the element tree of a file, as the module's XML reader builds it.
#include "tests/support/temp_files.h"
#include "tests/tools/run_kbkey.h"

#include <gtest/gtest.h>

namespace {

TEST(KbkeyTree, NoFileIsAUsageError) {
    KbkeyRun run = RunKbkey({"tree"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: kbkey"), std::string::npos) << run.err;
}

}  // namespace
