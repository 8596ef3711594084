// Build preprocessor through its export: filtered text, keep flags, file replacement, failures.
#include "vtx.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// One row of the table: a description, the source text, the exact bytes the built file must hold,
// and the keep flags passed as the export's a, b and c, which the rows apply to the A_, B_ and C_
// statements. The defaults of 1 keep all three classes, so a row that gives only three fields
// tests text filtering alone.
struct BuildCase {
    const char *what;
    std::string source;
    std::string built;
    int32_t keepA = 1, keepB = 1, keepC = 1;
};

// Every call writes the same out.scir in dir, so each case overwrites the previous case's file and
// the read shows only this build's bytes. The return code goes through result only when a pointer
// is given, and the file is read whatever the code was.
std::string build(const vtxtest::TempDir &dir, const std::string &source, int32_t a, int32_t b, int32_t c,
                  int32_t *result = nullptr) {
    const std::string out = dir.file("out.scir");
    // The length is passed explicitly, so a source with an embedded zero byte (the control-bytes
    // row) reaches the export whole and no terminator is needed.
    const int32_t r = DLL_SI_CreateBuildScript(source.data(), static_cast<int32_t>(source.size()), out.c_str(), a, b, c);
    if (result)
        *result = r;
    return vtxtest::read_file(out);
}

TEST(BuildScript, FiltersTextAndDebugStatements) {
    // Worked trace, "tab-indented kept statement": "\tA_(x = 1);" has its tab turned into a blank
    // and the A_( and its matching ) dropped, giving " x = 1;". With keepA 0 the statement's body
    // goes as well and " ;" is left. As the rows show, 1 keeps a class and 0, -1 and 2 remove it.
    // 0x10001 keeps B because only its low 16 bits, 1, count.
    const BuildCase cases[] = {
        {"plain text passes", "int x;\nx = 1;\n", "int x;\nx = 1;\n"},
        {"block comment removed", "a/* c\n d */b;", "ab;"},
        {"comment ends at the first star-slash", "a/* x **/b", "ab"},
        {"line comment has no meaning", "a; // b\n", "a; // b\n"},
        {"tab-indented kept statement", "\tA_(x = 1);", " x = 1;"},
        {"tab-indented removed statement", "\tA_(x = 1);", " ;", 0, 1, 1},
        {"statement not at line start", "x; A_(y);", "x; A_(y);", 0, 0, 0},
        {"lower-case class", "a_(y);", "a_(y);", 0, 0, 0},
        {"class D is no class", "D_(y);", "D_(y);", 0, 0, 0},
        {"blanks keep the line start", "   B_(y);\n", "   ;\n", 1, 0, 1},
        {"inner parentheses stay", "B_(f(g(1)));", "f(g(1));"},
        {"parenthesis in a kept string", "C_(prtf(\")\"));\nx;", "prtf(\")\");\nx;"},
        {"parenthesis in a removed string", "C_(prtf(\")\"));\nx;", ";\nx;", 1, 1, 0},
        {"parenthesis in a comment", "A_(f(1 /* ) */));", "f(1 );"},
        {"removed statement loses its line feeds", "A_(f(1,\n2));\nx;", ";\nx;", 0, 1, 1},
        {"kept statement keeps its line feeds", "A_(f(1,\n2));\nx;", "f(1,\n2);\nx;"},
        {"unclosed statement kept to the end", "A_(f(1);\nx;\n", "f(1);\nx;\n"},
        {"unclosed statement removed to the end", "y;\nA_(f(1);\nx;\n", "y;\n", 0, 1, 1},
        {"classes decided separately", "A_(a);\nB_(b);\nC_(c);\n", "a;\n;\nc;\n", 1, 0, 1},
        {"class letters inside a statement are text", "A_(B_(x));", "B_(x);", 1, 0, 0},
        {"keep flag -1 removes", "A_(x);", ";", -1, 1, 1},
        {"keep flag 2 removes", "C_(x);", ";", 1, 1, 2},
        {"only the low 16 bits of a flag count", "B_(x);", "x;", 1, 0x10001, 1},
        {"CR LF becomes LF", "a;\r\nb;\r\n", "a;\nb;\n"},
        {"carriage return keeps the line start", "x;\r\nA_(y);", "x;\n;", 0, 1, 1},
        {"bytes from 0x80 up dropped, DEL kept", "\"caf\xE9\"/*\xE9*/a\x7F\x80\xFF;", "\"caf\"a\x7F;"},
        {"control bytes dropped", std::string("a\x01\x1B\0b", 5), "ab"},
        {"comment markers inside a string stay", "s = \"/* x */\";", "s = \"/* x */\";"},
        {"escaped quote does not end a string", "\"a\\\"/*\"/*c*/d", "\"a\\\"/*\"d"},
        {"escaped backslash before the closing quote", "s = \"C:\\\\\";\nA_(x);\n/*c*/", "s = \"C:\\\\\";\n;\n", 0, 1, 1},
        {"statement text inside a string stays", "\"\nA_(x)\"", "\"\nA_(x)\"", 0, 0, 0},
        {"a comment clears the line start", "/* c */A_(x);", "A_(x);", 0, 0, 0},
        {"class letter at the end of the text", "x;\nA_", "x;\nA_"},
        {"only a comment gives an empty file", "/* only */", ""},
    };
    vtxtest::TempDir dir;
    // EXPECT rather than ASSERT lets every row be reported. Each build must return 0, including
    // the rows whose output is empty.
    for (const BuildCase &c : cases) {
        int32_t result = -1;
        EXPECT_EQ(build(dir, c.source, c.keepA, c.keepB, c.keepC, &result), c.built) << c.what;
        EXPECT_EQ(result, 0) << c.what;
    }
}

// The line map comes from the same pass: each built line maps to the source line of its first
// non-blank character (of its line feed when it has none, of the text's end for the last line).
TEST(BuildScript, LineMapOfTheBuiltFile) {
    // lines holds the expected 1-based source line for each built line, in order. Only keepA
    // varies between rows, and B and C are always kept.
    struct MapCase {
        const char *what;
        std::string source;
        std::vector<int32_t> lines;
        int32_t keepA = 1;
    } cases[] = {
        {"lines as they stand", "a;\nb;\n", {1, 2, 3}},
        {"a comment over two lines", "/* c\n d */ x;\ny;", {2, 3}},
        {"a comment inside a line", "x; /* a\nb */ y;\n", {1, 3}},
        {"kept debug statement keeps its lines", "a;\nA_(f(1,\n2));\nx = 1/0;\n", {1, 2, 3, 4, 5}},
        {"removed debug statement", "a;\nA_(f(1,\n2));\nx = 1/0;\n", {1, 3, 4, 5}, 0},
        {"CR LF line ends", "a;\r\n\r\nb;", {1, 2, 3}},
        {"a blank line maps by its line feed", "\t\n x;", {1, 2}},
        {"nothing left", "/* only */", {1}},
        {"a removed statement up to the end", "y;\nA_(f(1);\nx;\n", {1, 4}, 0},
    };
    vtxtest::TempDir dir;
    const std::string plain = dir.file("plain.scir"), mapped = dir.file("mapped.scir");
    for (const MapCase &c : cases) {
        const auto length = static_cast<int32_t>(c.source.size());
        ASSERT_EQ(DLL_SI_CreateBuildScript(c.source.data(), length, plain.c_str(), c.keepA, 1, 1), 0) << c.what;
        std::vector<int32_t> lines(c.source.size() + 2, -1);
        int32_t count = -1;
        ASSERT_EQ(VTX_CreateBuildScriptLines(c.source.data(), length, mapped.c_str(), c.keepA, 1, 1, lines.data(),
                                             static_cast<int32_t>(lines.size()), &count),
                  0)
            << c.what;
        // The line-map export must write byte for byte what the plain export writes for the same
        // source and flags.
        EXPECT_EQ(vtxtest::read_file(mapped), vtxtest::read_file(plain)) << c.what;   // the same built bytes
        ASSERT_GE(count, 1) << c.what;
        lines.resize(static_cast<size_t>(count));
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// Lines that have no room are still counted. "a\nb\nc" reports 3 lines but writes only lines[0],
// so lines[1] keeps -1. A null array with capacity 0 is accepted. A null count, a null array with
// a nonzero capacity, or a zero length each give 20. The zero-length call still sets count to 0.
TEST(BuildScript, LineMapWithLittleRoomAndBadArguments) {
    vtxtest::TempDir dir;
    const std::string out = dir.file("m.scir");
    int32_t lines[3] = {-1, -1, -1}, count = -1;
    EXPECT_EQ(VTX_CreateBuildScriptLines("a\nb\nc", 5, out.c_str(), 1, 1, 1, lines, 1, &count), 0);
    EXPECT_EQ(count, 3);   // every line counted, one entry written
    EXPECT_EQ(lines[0], 1);
    EXPECT_EQ(lines[1], -1);
    EXPECT_EQ(VTX_CreateBuildScriptLines("a\nb", 3, out.c_str(), 1, 1, 1, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(VTX_CreateBuildScriptLines("a", 1, out.c_str(), 1, 1, 1, lines, 3, nullptr), 20);
    EXPECT_EQ(VTX_CreateBuildScriptLines("a", 1, out.c_str(), 1, 1, 1, nullptr, 3, &count), 20);
    EXPECT_EQ(VTX_CreateBuildScriptLines("a", 0, out.c_str(), 1, 1, 1, lines, 3, &count), 20);
    EXPECT_EQ(count, 0);
}

// The build map: every built byte's offset in the source, and the lines where script text lost
// bytes from 0x80 up (not those of comments or removed debug statements, which lose nothing).
TEST(BuildScript, MapGivesTheOriginOfEveryBuiltByteAndTheLinesThatLostBytes) {
    struct MapCase {
        const char *what;
        std::string source;
        std::vector<int32_t> dropped;
        int32_t keepA = 1;
    } cases[] = {
        {"plain text", "x = 1;\ny = 2;\n", {}},
        {"a string and a name", "s = \"Gr\xc3\xbc\xc3\x9f\xc3\xa9\";\n/* \xc3\xa9 */ t\xc3\xa9 = 1;\nu = 2;\n\xff\n", {1, 2, 4}},
        {"comments lose nothing", "/* Gr\xc3\xbc\xc3\x9f\xc3\xa9\n \xc3\xa9 */\nx;\n", {}},
        {"a kept debug statement", "A_(prtf(\"\xc3\xa9\"));\nB_(x);\n", {1}},
        {"a removed debug statement", "A_(prtf(\"\xc3\xa9\"));\nx;\n", {}, 0},
        {"tabs and CR LF", "\ta = \"\xe2\x82\xac\";\r\n\tb;\r\n", {1}},
    };
    vtxtest::TempDir dir;
    const std::string plain = dir.file("plain.scir"), mapped = dir.file("mapped.scir");
    for (const MapCase &c : cases) {
        const auto length = static_cast<int32_t>(c.source.size());
        ASSERT_EQ(DLL_SI_CreateBuildScript(c.source.data(), length, plain.c_str(), c.keepA, 1, 1), 0) << c.what;
        std::vector<int32_t> origins(c.source.size(), -1), lines(c.source.size() + 1), dropped(c.source.size() + 1);
        // The runs are told beside the array: each where a built byte's origin does not follow the last.
        std::vector<std::pair<int32_t, int32_t>> runs;
        // The callback receives &runs as its context and appends a (built offset, source offset)
        // pair each time a new run begins.
        const VtxOriginRun told = [](void *context, int32_t built, int32_t text) {
            static_cast<std::vector<std::pair<int32_t, int32_t>> *>(context)->emplace_back(built, text);
        };
        // The three -1 fields are outputs: the test reads builtLength, lineCount and droppedCount
        // back from the struct after the call.
        VtxBuildMap map{origins.data(), lines.data(), static_cast<int32_t>(lines.size()), dropped.data(),
                        static_cast<int32_t>(dropped.size()), -1, -1, -1, told, &runs};
        ASSERT_EQ(VTX_CreateBuildScriptMap(c.source.data(), length, mapped.c_str(), c.keepA, 1, 1, &map), 0) << c.what;
        const std::string built = vtxtest::read_file(mapped);
        EXPECT_EQ(built, vtxtest::read_file(plain)) << c.what;
        ASSERT_EQ(map.builtLength, static_cast<int32_t>(built.size())) << c.what;
        std::vector<std::pair<int32_t, int32_t>> expectedRuns;
        for (size_t i = 0; i < built.size(); ++i)
            if (i == 0 || origins[i] != origins[i - 1] + 1)
                expectedRuns.emplace_back(static_cast<int32_t>(i), origins[i]);
        EXPECT_EQ(runs, expectedRuns) << c.what;
        // Every built byte must equal the source byte it maps to, except a tab, which becomes a
        // blank. For CR LF, the built line feed maps to the source line feed and the CR maps to
        // nothing.
        for (size_t i = 0; i < built.size(); ++i) {
            const char from = c.source[static_cast<size_t>(origins[i])];
            EXPECT_EQ(built[i], from == '\t' ? ' ' : from) << c.what << " byte " << i;
            if (i > 0) {
                // Strictly increasing origins mean the built text is the source with bytes removed
                // and none reordered or repeated.
                EXPECT_GT(origins[i], origins[i - 1]) << c.what;
            }
        }
        // droppedCount is the full count. The vector had more room than the source has lines, so
        // cutting it to that count loses nothing.
        dropped.resize(static_cast<size_t>(map.droppedCount));
        EXPECT_EQ(dropped, c.dropped) << c.what;
        EXPECT_GE(map.lineCount, 1);
    }
}

TEST(BuildScript, MapWithLittleRoomAndBadArguments) {
    vtxtest::TempDir dir;
    const std::string out = dir.file("m.scir");
    int32_t dropped[1] = {-1};
    VtxBuildMap map{nullptr, nullptr, 0, dropped, 1, 0, 0, 0, nullptr, nullptr};
    EXPECT_EQ(VTX_CreateBuildScriptMap("\xe9;\n\xe9;\n", 6, out.c_str(), 1, 1, 1, &map), 0);
    EXPECT_EQ(map.droppedCount, 2);   // every line counted, one written
    EXPECT_EQ(dropped[0], 1);
    EXPECT_EQ(map.builtLength, 4);
    EXPECT_EQ(VTX_CreateBuildScriptMap("a", 1, out.c_str(), 1, 1, 1, nullptr), 20);
    VtxBuildMap bad{nullptr, nullptr, 2, nullptr, 0, 0, 0, 0, nullptr, nullptr};
    // A line capacity of 2 with a null lines pointer is rejected with 20, as is a null map at 193.
    EXPECT_EQ(VTX_CreateBuildScriptMap("a", 1, out.c_str(), 1, 1, 1, &bad), 20);
    VtxBuildMap empty{nullptr, nullptr, 0, nullptr, 0, 5, 5, 5, nullptr, nullptr};
    // A zero length fails, but builtLength is still reset from 5 to 0.
    EXPECT_EQ(VTX_CreateBuildScriptMap("a", 0, out.c_str(), 1, 1, 1, &empty), 20);
    EXPECT_EQ(empty.builtLength, 0);
}

TEST(BuildScript, ReadsExactlyLengthBytes) {
    vtxtest::TempDir dir;
    const std::string out = dir.file("part.scir");
    const char text[] = "a;b;c;";
    // Only the first two bytes are read, so "a;" is built and the rest of the array, terminator
    // included, is ignored.
    ASSERT_EQ(DLL_SI_CreateBuildScript(text, 2, out.c_str(), 1, 1, 1), 0);
    EXPECT_EQ(vtxtest::read_file(out), "a;");
}

TEST(BuildScript, RejectsMissingArgumentsAndCreatesNoFile) {
    vtxtest::TempDir dir;
    const std::string out = dir.file("none.scir");
    // A zero or negative length, a null source or a null path each return 20. The check at 216
    // shows that not even a temporary file is left behind.
    EXPECT_EQ(DLL_SI_CreateBuildScript("x;", 0, out.c_str(), 1, 1, 1), 20);
    EXPECT_EQ(DLL_SI_CreateBuildScript("x;", -5, out.c_str(), 1, 1, 1), 20);
    EXPECT_EQ(DLL_SI_CreateBuildScript(nullptr, 2, out.c_str(), 1, 1, 1), 20);
    EXPECT_EQ(DLL_SI_CreateBuildScript("x;", 2, nullptr, 1, 1, 1), 20);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BuildScript, ReplacesAnExistingFileWhole) {
    vtxtest::TempDir dir;
    const std::string out = dir.write("old.scir", "a much longer old content\n");
    ASSERT_EQ(DLL_SI_CreateBuildScript("new;", 4, out.c_str(), 1, 1, 1), 0);
    // The new content is shorter than the old, so an exact match shows no old bytes remain at the
    // end.
    EXPECT_EQ(vtxtest::read_file(out), "new;");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and at once restored. A newly
    // created built file must get 0666 under the current mask.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// A build whose bytes the built file already holds leaves the file as it is: no write, no sync and
// no rename, which cost a run of a small script more than the script itself. A link at the path
// is still replaced, even when the file it names holds those bytes.
TEST(BuildScript, LeavesABuiltFileThatAlreadyHoldsTheResult) {
    vtxtest::TempDir dir;
    const std::string out = dir.write("same.scir", "same;\n");
    // The times are set to a fixed past second so that any write or replacement would show as a
    // changed mtime or inode.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, out.c_str(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(out.c_str(), &before), 0);
    ASSERT_EQ(DLL_SI_CreateBuildScript("same;\n", 6, out.c_str(), 1, 1, 1), 0);
    struct stat after {};
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);

    // One byte more, one byte less or one byte other is a change.
    for (const std::string source : {"same;\n\n", "same;", "sane;\n"}) {
        // These sources contain no debug statements or filtered bytes, so the built file must
        // equal the source exactly.
        ASSERT_EQ(DLL_SI_CreateBuildScript(source.data(), static_cast<int32_t>(source.size()), out.c_str(), 1, 1, 1), 0);
        EXPECT_EQ(vtxtest::read_file(out), source);
    }

    const std::string target = dir.write("target.scir", "new;");
    const std::string link = dir.file("link.scir");
    std::filesystem::create_symlink("target.scir", link);
    // The target already holds "new;", yet the link at the path must still be replaced by a
    // regular file.
    ASSERT_EQ(DLL_SI_CreateBuildScript("new;", 4, link.c_str(), 1, 1, 1), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(vtxtest::read_file(link), "new;");
}

TEST(BuildScript, KeepsPermissionsAndReplacesSymbolicLinksOfTheBuiltFile) {
    vtxtest::TempDir dir;
    // The replaced file keeps its permissions.
    const std::string own = dir.write("own.scir", "old;\n");
    // An existing file keeps its 0640 mode after replacement, unlike the umask-based mode of a new
    // file at 230.
    ASSERT_EQ(chmod(own.c_str(), 0640), 0);
    ASSERT_EQ(DLL_SI_CreateBuildScript("new;", 4, own.c_str(), 1, 1, 1), 0);
    struct stat st {};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(vtxtest::read_file(own), "new;");

    // A link at the built file's path (planted, as a cloned folder may carry one) is replaced by
    // the built file; the file it names, existing or not, is left alone.
    std::filesystem::create_directory(dir.file("real"));
    const std::string target = dir.write("real/target.scir", "old;\n");
    const std::string link = dir.file("link.scir"), dangling = dir.file("dangling.scir");
    std::filesystem::create_symlink("real/target.scir", link);
    std::filesystem::create_symlink("real/later.scir", dangling);
    ASSERT_EQ(DLL_SI_CreateBuildScript("new;", 4, link.c_str(), 1, 1, 1), 0);
    // The dangling link's target folder exists, but later.scir must not be created through the
    // link (288).
    ASSERT_EQ(DLL_SI_CreateBuildScript("late;", 5, dangling.c_str(), 1, 1, 1), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(vtxtest::read_file(link), "new;");
    EXPECT_EQ(vtxtest::read_file(dangling), "late;");
    EXPECT_EQ(vtxtest::read_file(target), "old;\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("real/later.scir")));
}

TEST(BuildScript, ReportsAFileThatCannotBeCreated) {
    vtxtest::TempDir dir;
    const std::string missing = dir.file("no/such/folder/x.scir");
    testing::internal::CaptureStdout();
    // The parent folders are missing, so creation fails, 20 is returned and the error number is
    // printed on standard output.
    EXPECT_EQ(DLL_SI_CreateBuildScript("x;", 2, missing.c_str(), 1, 1, 1), 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreateFile error: 2\n");

    // A folder of the target's name cannot be replaced by a file.
    const std::string folder = dir.file("taken.scir");
    std::filesystem::create_directory(folder);
    testing::internal::CaptureStdout();
    // Replacing a directory fails with EISDIR, and the folder is left as the only entry in dir.
    EXPECT_EQ(DLL_SI_CreateBuildScript("x;", 2, folder.c_str(), 1, 1, 1), 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CreateFile error: " + std::to_string(EISDIR) + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A write that fails part-way leaves the previous built file as it was and no partial file.
TEST(BuildScript, FailedWriteKeepsThePreviousFile) {
    vtxtest::TempDir dir;
    const std::string out = dir.write("keep.scir", "previous;\n");
    const std::string source(4096, 'x');

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the file-size limit makes the write fail with EFBIG
    // instead of ending the test process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The 100-byte limit is far below the 4096 'x' bytes, which pass through the build unchanged,
    // so the write fails part-way.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    const int32_t result = DLL_SI_CreateBuildScript(source.data(), static_cast<int32_t>(source.size()), out.c_str(), 1, 1, 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The limit and the signal handler are restored before the checks and before later tests write
    // any files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 20);
    EXPECT_EQ(printed, "WriteFile error: " + std::to_string(EFBIG) + "\n");
    EXPECT_EQ(vtxtest::read_file(out), "previous;\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
