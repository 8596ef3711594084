// debug_script.h - the script the debugger's tests share: globals, a char array, recursion, a
// skipped branch and a block comment.
#pragma once

// The comment makes the built file's lines differ from the source's: the debugger speaks in the
// source's lines.
inline constexpr char kDebugScript[] = "int g = 5;\n"                    // 1
                                       "char name[8] = \"abc\";\n"       // 2
                                       "/* a comment\n"                  // 3
                                       "   over two lines */\n"          // 4
                                       "fact(int n) {\n"                 // 5
                                       "    int r;\n"                    // 6
                                       "    if (n <= 1) {\n"             // 7
                                       "        return 1;\n"             // 8
                                       "    }\n"                         // 9
                                       "    r = n * fact(n - 1);\n"      // 10
                                       "    return r;\n"                 // 11
                                       "}\n"                             // 12
                                       "main() {\n"                      // 13
                                       "    int x;\n"                    // 14
                                       "    x = fact(3);\n"              // 15
                                       "    prtf(\"%d\\n\", x);\n"       // 16
                                       "    if (x > 100) {\n"            // 17
                                       "        prtf(\"big\\n\");\n"     // 18
                                       "    }\n"                         // 19
                                       "    g = g + x;\n"                // 20
                                       "    prtf(\"%s %d\\n\", name, g);\n"   // 21
                                       "}\n";                            // 22
