// Runaway recursion on host threads of every common stack size: the run ends with error 4 (the
// guard's floor lies inside the thread's own stack) and the host goes on.
#include "execution_mode.h"
#include "script_runner.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using namespace vtxtest;

namespace {

// Runs `work` on a fresh thread with the given stack size and waits for it.
void on_thread(size_t stackSize, std::function<void()> work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
    pthread_t thread;
    const auto body = [](void *arg) -> void * {
        (*static_cast<std::function<void()> *>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &work), 0);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

} // namespace

TEST(StackGuard, RunawayRecursionEndsWithError4OnEveryStackSize) {
    const size_t sizes[] = {128u << 10, 256u << 10, 512u << 10, 1u << 20, 8u << 20};
    std::vector<std::string> runaway = {
        "int d;\nf() { d++; f(); }\nmain() { f(); }\n",
        // Nesting inside one expression is bounded the same way.
        "int d;\nf() { d++; return 1 + (2 * (3 - f())); }\nmain() { prtf(\"%d\", f()); }\n",
    };
    // Each call nests a long expression, which a decoded body evaluates between two tests.
    std::string deep = "int d;\nf() { d++; return ";
    for (int i = 0; i < 70; ++i)
        deep += "1 + (";
    runaway.push_back(deep + "f()" + std::string(70, ')') + "; }\nmain() { prtf(\"%d\", f()); }\n");
    std::string negated = "int d;\nf() { d++; return ";
    for (int i = 0; i < 140; ++i)
        negated += "- ";
    runaway.push_back(negated + "f(); }\nmain() { prtf(\"%d\", f()); }\n");

    for (vtx::ExecutionMode path : kBothPaths) {
        ExecutionModeScope scope(path);
        for (const size_t size : sizes) {
            const std::string where = std::to_string(size >> 10) + " KiB, " + PathName(path);
            for (const std::string &script : runaway) {
                RunResult r;
                on_thread(size, [&] { r = run_script(script); });
                EXPECT_EQ(r.errors, std::vector<int32_t>{4}) << where << "\n" << script;
                EXPECT_EQ(r.interpret, 11) << where;
            }
            // The guard leaves the thread's stack to the script, short of its margin.
            RunResult r;
            on_thread(size, [&] {
                r = run_script("down(int n) { if (n == 0) return 0; return 1 + down(n - 1); }\n"
                               "main() { prtf(\"%d\", down(25)); }\n");
            });
            EXPECT_EQ(r.output, "25") << where;
            EXPECT_TRUE(r.errors.empty()) << where;
        }
    }
}
