// Allocation failures inside the exports: this program replaces operator new so that the n-th
// allocation after arming fails. For every n an export's work can reach, the export must return
// its failure code (no exception may cross the C boundary), leak nothing, and leave the library
// usable.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

long g_allocationsLeft = -1;   // allocations that still succeed; -1: no limit
bool g_failed = false;

void arm(long allocations) {
    g_failed = false;
    g_allocationsLeft = allocations;
}

// Ends the limit; true when an allocation was refused while it lasted.
bool disarm() {
    g_allocationsLeft = -1;
    return g_failed;
}

} // namespace

void *operator new(std::size_t size) {
    if (g_allocationsLeft == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace vtxtest;

// Long names and a long string, so that the scanner's words, the name table and the measuring
// pass allocate (a pass that reads names in place still copies a string).
const char kSource[] = "int a_rather_long_global_name;\n"
                       "twice_the_value_given(int a_long_parameter_name) { return a_long_parameter_name * 2; }\n"
                       "main() { int local_with_a_long_name;\n"
                       "  local_with_a_long_name = twice_the_value_given(21);\n"
                       "  a_rather_long_global_name = local_with_a_long_name;\n"
                       "  prtf(\"the value found is %d\", a_rather_long_global_name); }\n";

// A script created in fresh tables, measured, and (with `load`) loaded into an interpreter.
struct Stage {
    explicit Stage(const std::string &file, int steps) {
        EXPECT_EQ(DLL_SI_InitVTX(10, 10, 10, 10, 10), 0);
        if (steps >= 1) {
            EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, file.c_str()), 0);
        }
        if (steps >= 2) {
            EXPECT_EQ(DLL_SI_GetScriptParameters(script, &params), 0);
            EXPECT_EQ(DLL_SI_GetScriptMemorySize(script, &params, &size), 0);
            EXPECT_EQ(DLL_SI_DestroyScript(script), 0);
            EXPECT_EQ(DLL_SI_CreateScript(&script, nullptr, 100, 1, file.c_str()), 0);
            EXPECT_EQ(DLL_SI_CreateInterpreter(&interpreter, size, nullptr, [](const CallbackRecord *) {}), 0);
        }
        if (steps >= 3) {
            EXPECT_EQ(DLL_SI_Load(script, interpreter), 0);
        }
    }
    ~Stage() { DLL_SI_DestroyVTX(); }   // frees what is left
    int16_t script = -1, interpreter = -1;
    ScriptParameters params{};
    int32_t size = 0;
};

// Calls `work` with the n-th allocation failing, for n = 0, 1, ... until the work no longer meets
// a failure; every failed call must return `failure`, the successful one 0.
template <typename Work>
void fail_each_allocation(const std::string &what, int steps, int32_t failure, Work work) {
    TempDir dir;
    const std::string file = dir.write("alloc.scir", kSource);
    for (long n = 0; n < 10000; ++n) {
        Stage stage(file, steps);
        int32_t result = -1;
        bool failed = false;
        arm(n);
        try {
            result = work(stage);
            failed = disarm();
        } catch (...) {
            disarm();
            ADD_FAILURE() << what << ": an exception crossed the export at allocation " << n;
            return;
        }
        if (!failed) {
            EXPECT_EQ(result, 0) << what;
            EXPECT_GT(n, 0) << what << " allocates nothing";
            return;
        }
        EXPECT_EQ(result, failure) << what << " at allocation " << n;
        if (steps == 2 && failure == 10) {
            EXPECT_EQ(DLL_SI_Load(stage.script, stage.interpreter), 10);   // a load cut short is spent
        }
    }
    ADD_FAILURE() << what << " never finished";
}

TEST(AllocationFailure, EveryExportReturnsItsFailureCode) {
    TempDir dir;
    const std::string file = dir.write("alloc.scir", kSource);
    fail_each_allocation("CreateScript", 0, 5, [&file](Stage &s) {
        return DLL_SI_CreateScript(&s.script, nullptr, 100, 1, file.c_str());
    });
    fail_each_allocation("GetScriptParameters", 1, 9,
                         [](Stage &s) { return DLL_SI_GetScriptParameters(s.script, &s.params); });
    fail_each_allocation("CreateInterpreter", 0, 7,
                         [](Stage &s) { return DLL_SI_CreateInterpreter(&s.interpreter, 1000, nullptr, nullptr); });
    fail_each_allocation("Load", 2, 10, [](Stage &s) { return DLL_SI_Load(s.script, s.interpreter); });
    fail_each_allocation("Interpret", 3, 11, [](Stage &s) { return DLL_SI_Interpret(s.interpreter); });
    const std::string built = dir.file("built.scir");
    fail_each_allocation("CreateBuildScript", 0, 20, [&built](Stage &) {
        return DLL_SI_CreateBuildScript(kSource, sizeof kSource - 1, built.c_str(), 1, 1, 1);
    });
}

TEST(AllocationFailure, TheLibraryWorksAfterwards) {
    TempDir dir;
    const std::string file = dir.write("alloc.scir", kSource);
    {
        Stage stage(file, 2);
        arm(3);
        EXPECT_EQ(DLL_SI_Load(stage.script, stage.interpreter), 10);
        EXPECT_TRUE(disarm());
    }
    EXPECT_EQ(output_of(kSource), "the value found is 42");
}

} // namespace
