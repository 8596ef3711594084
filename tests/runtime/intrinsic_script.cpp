/*
 * Wraps each test body in a fixed prelude of globals, the show helper and the opening of main,
 * which sets END and fills buf with 'x'. Every case then runs in its own engine and must raise no
 * script error and print exactly the expected text.
 */
#include "intrinsic_script.h"

#include "script_runner.h"

#include <gtest/gtest.h>

namespace vtxtest {

std::string intrinsic_script(const std::string &body) {
    return R"S(char buf[128];
char big[200];
char save[8];
int r;
int k;
int END;
int addr;
int len;
int cnt;
int na;
int nl;
int va;
int vl;
show(char *p, int n)
{
    int i;
    i = 0;
    while (i < n) {
        if (p[i] == 0)
            prtf(".");
        else if (p[i] < 32 || p[i] > 126)
            prtf("<%02x>", p[i]);
        else
            prtf("%c", p[i]);
        i++;
    }
    prtf("\n");
}
main()
{
    END = &prtf + 16;
    mset(buf, 'x', 128);
)S" + body + "\n}\n";
}

void expect_script_cases(const std::vector<ScriptCase> &cases) {
    for (const ScriptCase &c : cases) {
        const RunResult result = run_script(intrinsic_script(c.body));
        EXPECT_EQ(result.firstError(), 0) << c.what;
        EXPECT_EQ(result.output, c.expected) << c.what;
    }
}

} // namespace vtxtest
