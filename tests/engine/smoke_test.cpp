/*
 * Runs one tiny script and checks that prtf's formatted output arrives intact.
 */
#include "script_runner.h"

#include <gtest/gtest.h>

using namespace vtxtest;

TEST(Smoke, HelloWorld) {
    EXPECT_EQ(output_of("main() { prtf(\"hello %d\\n\", 42); }\n"), "hello 42\n");
}
