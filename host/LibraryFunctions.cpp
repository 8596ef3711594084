// LibraryFunctions.cpp - the table of intrinsic and module functions.
#include "LibraryFunctions.h"

#include <algorithm>
#include <unordered_map>

namespace vtxhost {

namespace {

// One row of the intrinsic table, filled with designated initializers, which C++ requires to
// follow the order of declaration here: a new field goes where its rows can name it in order. The
// fields with a default of "" may be left out of a row; int714: name is the key
// FindLibraryFunction matches exactly and case-sensitively, so each row needs a name that no other
// row or module entry uses, or the lookup finds only the first.
struct Row {
    const char *name;
    // The accepted argument counts, copied into the entry unchanged. The intrinsic rows all give
    // non-negative counts, so none of them gets the "(...)" signature or the "argument count not
    // known" text; prtf takes 1 to 255.
    int minArgs, maxArgs;
    // arguments is the text placed between the parentheses of the signature ("value, destination,
    // size" gives "itoa(value, destination, size)"); result and description are copied as they
    // stand.
    const char *arguments, *result, *description;
    // One note per argument, separated by '\n'. splitLines turns it into one element each, so a
    // row without notes gives an empty list, not one empty line.
    const char *argumentNotes = "";
    // What the function gives when it fails; copied as it stands, and left "" by rows that omit
    // it.
    const char *failure = "";
    // Further notes; several rows share kModuleNotes here instead of text of their own.
    const char *notes = "";
    // A complete script with its main; its matching printed text goes in output of the same row,
    // and the two reach the entry as example and exampleOutput.
    const char *example = "";
    // The text the row's example prints, line ends included; kept beside example so that a change
    // to one is made to the other as well.
    const char *output = "";
};

// What every function of the radio module does in a local run.
constexpr const char *kModuleFailure = "None in a local run: the call always gives 0.";
// kModuleFailure and this text are shared by the rows whose local run only accepts the call and
// gives 0; dlyms, dlys and rst take kModuleFailure but write notes of their own, since their local
// run does something to describe.
constexpr const char *kModuleNotes =
    "What the function does on the radio module is described in the module's own documentation. A local "
    "run accepts the call with the argument count shown and goes on with the result 0.";

// The intrinsics in the order they appear in LibraryFunctions(), ahead of every module function.
// Each row becomes one entry through intrinsic(); the entries keep moduleOnly and family as the
// entry type leaves them, and rows without argumentNotes (tm, utrl, utsl) get an empty note list.
const Row kIntrinsics[] = {
    {.name = "prtf", .minArgs = 1, .maxArgs = 255, .arguments = "format, value, ...", .result = "0",
     .description = "Formats the values under the %-directives of the format and shows the text in the output window.",
     .argumentNotes = "format: the text to show, with its %-directives; 0 makes the second argument a ready text "
                      "that is shown as it stands\n"
                      "value, ...: one value for each directive that takes one, in order",
     .failure = "None: prtf always shows what it can. A %s whose address lies outside script memory prints nothing, "
                "and text beyond 400 characters is cut off.",
     .notes = "Directives: %d and %i print a signed decimal number, %x an unsigned hexadecimal number in lower case, "
              "%c the character of the value's low byte, %s a string, %% a percent sign. Between the % and the "
              "letter may stand a - (justify to the left) and a width; a width that starts with 0 pads with zeros, "
              "which go in front of a minus sign too (%05d of -42 gives 00-42). Any other letter after a % is "
              "printed as it stands and takes no value, so %ld prints ld. prtf adds no line end of its own: end "
              "lines with \\n. One call shows at most 400 characters.",
     .example = "main ()\n{\n    prtf(\"[%d] [%5d] [%-5d] [%05d]\\n\", 42, 42, 42, -42);\n"
                "    prtf(\"[%x] [%c] [%s] [100%%]\\n\", 255, 65, \"text\");\n}\n",
     .output = "[42] [   42] [42   ] [00-42]\n[ff] [A] [text] [100%]\n"},
    {.name = "itoa", .minArgs = 3, .maxArgs = 3, .arguments = "value, destination, size", .result = "0",
     .description = "Writes a value as signed decimal text into a buffer of the given size.",
     .argumentNotes = "value: the number to write\n"
                      "destination: the buffer that receives the text\n"
                      "size: the buffer's size in bytes; only the low byte counts (0 to 255)",
     .failure = "0, the normal result; nothing is written when the buffer lies outside script memory.",
     .notes = "The size bytes are cleared first, then the text is copied in. A text as long as the buffer or longer "
              "is cut to size characters and has no terminator: 12 bytes hold any value with its terminator.",
     .example = "main ()\n{\n    char text[12];\n    itoa(-42, text, 12);\n    prtf(\"%s\\n\", text);\n"
                "    itoa(12345, text, 3);   /* room for three characters, no terminator */\n"
                "    text[3] = 0;\n    prtf(\"%s\\n\", text);\n}\n",
     .output = "-42\n123\n"},
    {.name = "atoi", .minArgs = 1, .maxArgs = 1, .arguments = "string", .result = "the integer read",
     .description = "Reads a decimal integer from a text, skipping what comes before its first digit.",
     .argumentNotes = "string: the text to read",
     .failure = "0, which is also a possible number: when the string lies outside script memory, is empty, "
                "starts with a byte of 0x80 or above, or holds no digit.",
     .notes = "Characters before the first digit are skipped; a minus sign counts only directly before the "
              "digits. The number ends at the first character that is not a digit. Values beyond 32 bits wrap "
              "around.",
     .example = "main ()\n{\n    prtf(\"%d %d %d %d\\n\", atoi(\"42\"), atoi(\"abc-12x\"), atoi(\"--5\"), "
                "atoi(\"none\"));\n}\n",
     .output = "42 -12 5 0\n"},
    {.name = "scat", .minArgs = 2, .maxArgs = 2, .arguments = "destination, source", .result = "the destination",
     .description = "Appends the source string to the destination string.",
     .argumentNotes = "destination: a string with room for its own text, the source and a terminator\n"
                      "source: the string to append",
     .failure = "The destination address, with nothing appended, when the result or the source would lie outside "
                "script memory.",
     .notes = "The check is made against the script's whole memory, not against the array: a destination array "
              "that is too small is overrun and the variables next to it are overwritten. Make it large enough.",
     .example = "main ()\n{\n    char greeting[20];\n    scpy(greeting, \"Hello\");\n    scat(greeting, \", world\");\n"
                "    prtf(\"%s (%d)\\n\", greeting, slen(greeting));\n}\n",
     .output = "Hello, world (12)\n"},
    {.name = "scmp", .minArgs = 2, .maxArgs = 2, .arguments = "a, b", .result = "-1, 0 or 1",
     .description = "Compares two strings byte by byte.",
     .argumentNotes = "a: the first string\nb: the second string",
     .failure = "0, as for equal strings, when either string lies outside script memory.",
     .notes = "The bytes are compared as unsigned values (0 to 255) up to the first difference; a string that is "
              "the start of the other sorts first. -1 means a sorts before b.",
     .example = "main ()\n{\n    prtf(\"%d %d %d\\n\", scmp(\"abc\", \"abd\"), scmp(\"b\", \"abc\"), "
                "scmp(\"same\", \"same\"));\n}\n",
     .output = "-1 1 0\n"},
    {.name = "scpy", .minArgs = 2, .maxArgs = 2, .arguments = "destination, source", .result = "the destination",
     .description = "Copies a string with its terminator.",
     .argumentNotes = "destination: the buffer that receives the copy\nsource: the string to copy",
     .failure = "The destination address, with nothing copied, when the copy or the source would lie outside "
                "script memory.",
     .notes = "As with scat, the check is against the script's whole memory, not against the array: the "
              "destination must hold the source's characters and its terminator.",
     .example = "main ()\n{\n    char name[16];\n    scpy(name, \"modem\");\n    prtf(\"%s\\n\", name);\n}\n",
     .output = "modem\n"},
    {.name = "slen", .minArgs = 1, .maxArgs = 1, .arguments = "string", .result = "its length",
     .description = "The number of bytes before the string's terminator.",
     .argumentNotes = "string: the string to measure",
     .failure = "0 when the string starts outside script memory.",
     .example = "main ()\n{\n    prtf(\"%d %d\\n\", slen(\"hello\"), slen(\"\"));\n}\n",
     .output = "5 0\n"},
    {.name = "sncpy", .minArgs = 3, .maxArgs = 3, .arguments = "destination, source, n", .result = "0",
     .description = "Copies at most n bytes of a string and fills the rest of the n bytes with zeros.",
     .argumentNotes = "destination: a buffer of at least n bytes\n"
                      "source: the string to copy\n"
                      "n: the number of bytes to fill (0 to 32767)",
     .failure = "0, the normal result; nothing is copied when n bytes at the destination or at the source lie "
                "outside script memory.",
     .notes = "A source shorter than n is copied and followed by zeros up to n bytes; a source of n characters or "
              "more gives exactly n characters and no terminator.",
     .example = "main ()\n{\n    char code[8];\n    mset(code, 'x', 7);\n    code[7] = 0;\n"
                "    sncpy(code, \"ab\", 4);       /* a, b and two zero bytes */\n"
                "    prtf(\"%s %c\\n\", code, code[4]);\n    mset(code, 'x', 7);\n"
                "    sncpy(code, \"abcdef\", 3);   /* a, b, c and no terminator */\n    prtf(\"%s\\n\", code);\n}\n",
     .output = "ab x\nabcxxxx\n"},
    {.name = "sstr", .minArgs = 2, .maxArgs = 2, .arguments = "text, pattern",
     .result = "address of the first occurrence, or 0", .description = "Finds a pattern in a text.",
     .argumentNotes = "text: the string to search in\npattern: the string to look for",
     .failure = "0 when the pattern does not occur, or when either string lies outside script memory.",
     .notes = "The result is an address: subtract the text to get the position (found - text). An empty pattern "
              "gives the text's own address.",
     .example = "main ()\n{\n    char *text;\n    int found;\n    text = \"+CSQ: 17,99\";\n"
                "    found = sstr(text, \": \");\n    if (found)\n"
                "        prtf(\"at %d: %d\\n\", found - text, atoi(found));\n"
                "    if (sstr(text, \"ERROR\") == 0)\n        prtf(\"no ERROR\\n\");\n}\n",
     .output = "at 4: 17\nno ERROR\n"},
    {.name = "mcpy", .minArgs = 3, .maxArgs = 3, .arguments = "destination, source, n",
     .result = "the destination; 0 on failure", .description = "Copies n bytes; the ranges must not overlap.",
     .argumentNotes = "destination: where the bytes go\nsource: where they come from\n"
                      "n: the number of bytes (0 to 32767)",
     .failure = "0 when n bytes at either address lie outside script memory; nothing is copied.",
     .notes = "The bytes are copied from the lowest address up; for overlapping ranges use mmve. Counts are in "
              "bytes: an int takes 4.",
     .example = "main ()\n{\n    int a[3], b[3];\n    a[0] = 1;\n    a[1] = 2;\n    a[2] = 3;\n"
                "    mcpy(b, a, 12);   /* three ints of 4 bytes */\n    prtf(\"%d %d %d\\n\", b[0], b[1], b[2]);\n}\n",
     .output = "1 2 3\n"},
    {.name = "mset", .minArgs = 3, .maxArgs = 3, .arguments = "destination, value, n",
     .result = "the destination; 0 on failure", .description = "Fills n bytes with a byte value.",
     .argumentNotes = "destination: the first byte to set\nvalue: the fill byte (its low 8 bits)\n"
                      "n: the number of bytes (0 to 32767)",
     .failure = "0 when the n bytes lie outside script memory; nothing is written.",
     .example = "main ()\n{\n    char line[8];\n    mset(line, '-', 7);\n    line[7] = 0;\n    prtf(\"%s\\n\", line);\n}\n",
     .output = "-------\n"},
    {.name = "mmve", .minArgs = 3, .maxArgs = 3, .arguments = "destination, source, n",
     .result = "the destination; 0 on failure", .description = "Moves n bytes; the ranges may overlap.",
     .argumentNotes = "destination: where the bytes go\nsource: where they come from\n"
                      "n: the number of bytes (0 to 32767)",
     .failure = "0 when n bytes at either address lie outside script memory; nothing is moved.",
     .notes = "The destination receives the bytes the source held before the call, also when the two ranges "
              "overlap.",
     .example = "main ()\n{\n    char s[8];\n    scpy(s, \"abcd\");\n    mmve(s + 1, s, 4);   /* up by one, overlapping */\n"
                "    prtf(\"%s\\n\", s);\n}\n",
     .output = "aabcd\n"},
    {.name = "mcmp", .minArgs = 3, .maxArgs = 3, .arguments = "a, b, n", .result = "-1, 0 or 1",
     .description = "Compares n bytes as unsigned values.",
     .argumentNotes = "a: the first block\nb: the second block\nn: the number of bytes to compare",
     .failure = "0, as for equal blocks, when either block lies outside script memory.",
     .notes = "A count of 0 gives 0. Unlike scmp the comparison does not stop at a zero byte.",
     .example = "main ()\n{\n    prtf(\"%d %d %d\\n\", mcmp(\"abc\", \"abd\", 2), mcmp(\"abc\", \"abd\", 3), "
                "mcmp(\"b\", \"a\", 1));\n}\n",
     .output = "0 -1 1\n"},
    {.name = "tm", .minArgs = 0, .maxArgs = 0, .arguments = "", .result = "0 in a local run",
     .description = "Time service of the radio module.", .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", tm());\n}\n", .output = "0\n"},
    {.name = "prs", .minArgs = 1, .maxArgs = 1, .arguments = "value", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "value: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", prs(1));\n}\n", .output = "0\n"},
    {.name = "ccrc", .minArgs = 6, .maxArgs = 6, .arguments = "width, polynomial, initial, reflect, data, length",
     .result = "the CRC value",
     .description = "Computes a CRC of the given width and polynomial over a block of bytes.",
     .argumentNotes = "width: the CRC's width in bits, 8 to 32\n"
                      "polynomial: the generator polynomial without its top bit (0x1021 for CRC-16/CCITT)\n"
                      "initial: the register's starting value\n"
                      "reflect: non-zero reflects each data byte and the result (the low byte counts)\n"
                      "data: the first byte of the data\n"
                      "length: the number of bytes",
     .failure = "0 when the width is not 8 to 32 or the data lies outside script memory.",
     .notes = "No final exclusive-or is applied; where a standard asks for one, apply it to the result yourself "
              "(for the common CRC-32: ccrc(32, 0x04C11DB7, -1, 1, data, n) ^ -1). A length of 0 gives the "
              "initial value (reflected when reflect is set).",
     .example = "main ()\n{\n    char *data;\n    data = \"123456789\";\n"
                "    prtf(\"%x\\n\", ccrc(16, 0x1021, 0xFFFF, 0, data, 9));\n"
                "    prtf(\"%x\\n\", ccrc(16, 0x8005, 0, 1, data, 9));\n"
                "    prtf(\"%x\\n\", ccrc(8, 0x07, 0, 0, data, slen(data)));\n}\n",
     .output = "29b1\nbb3d\nf4\n"},
    {.name = "chks", .minArgs = 4, .maxArgs = 4, .arguments = "data, length, mode, unit",
     .result = "the checksum; 0 on failure",
     .description = "Sum (mode 0) or exclusive-or (mode 1) checksum of a block in units of 1, 2 or 4 bytes.",
     .argumentNotes = "data: the first byte of the block\n"
                      "length: the number of bytes, a multiple of the unit (0 to 32767)\n"
                      "mode: 0 adds the units, 1 combines them by exclusive-or\n"
                      "unit: 1, 2 or 4 bytes; units of 2 and 4 bytes are read low byte first",
     .failure = "0 when the block lies outside script memory, the length is 0 or not a multiple of the unit, or "
                "the mode or unit is not one of those listed.",
     .notes = "The result has the unit's width: 8 bits for unit 1, 16 bits for unit 2, 32 bits for unit 4.",
     .example = "main ()\n{\n    char *data;\n    data = \"123456789\";\n"
                "    prtf(\"%x %x %d\\n\", chks(data, 9, 0, 1), chks(data, 9, 1, 1), chks(data, 9, 0, 2));\n"
                "    prtf(\"%x\\n\", chks(\"12345678\", 8, 0, 2));\n}\n",
     .output = "dd 31 0\nd4d0\n"},
    {.name = "dlyms", .minArgs = 1, .maxArgs = 1, .arguments = "milliseconds", .result = "0",
     .description = "Waits on the radio module; a local run goes on at once.",
     .argumentNotes = "milliseconds: how long to wait", .failure = kModuleFailure,
     .notes = "A local run does not wait: it accepts the call and goes on at once.",
     .example = "main ()\n{\n    prtf(\"before\\n\");\n    dlyms(500);\n    prtf(\"after\\n\");\n}\n",
     .output = "before\nafter\n"},
    {.name = "dlys", .minArgs = 1, .maxArgs = 1, .arguments = "seconds", .result = "0",
     .description = "Waits on the radio module; a local run goes on at once.",
     .argumentNotes = "seconds: how long to wait", .failure = kModuleFailure,
     .notes = "A local run does not wait: it accepts the call and goes on at once.",
     .example = "main ()\n{\n    prtf(\"before\\n\");\n    dlys(2);\n    prtf(\"after\\n\");\n}\n",
     .output = "before\nafter\n"},
    {.name = "cts", .minArgs = 3, .maxArgs = 3, .arguments = "arg1, arg2, arg3", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "arg1, arg2, arg3: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", cts(1, 2, 3));\n}\n", .output = "0\n"},
    {.name = "ctq", .minArgs = 3, .maxArgs = 3, .arguments = "arg1, arg2, arg3", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "arg1, arg2, arg3: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", ctq(1, 2, 3));\n}\n", .output = "0\n"},
    {.name = "xmlis", .minArgs = 2, .maxArgs = 2, .arguments = "buffer, size", .result = "1; 0 on failure",
     .description = "Clears an XML buffer.",
     .argumentNotes = "buffer: the buffer to clear\nsize: its size in bytes (the low 16 bits, 1 to 32767)",
     .failure = "0 for a null buffer, a size below 1, or a buffer that lies outside script memory.",
     .notes = "Every byte of the buffer becomes 0, so it holds an empty text to build a document in (see xmlse).",
     .example = "main ()\n{\n    char doc[32];\n    scpy(doc, \"<a>old</a>\");\n    prtf(\"%d [%s]\\n\", xmlis(doc, 32), doc);\n}\n",
     .output = "1 []\n"},
    {.name = "xmlde", .minArgs = 2, .maxArgs = 2, .arguments = "text, name", .result = "where the element began; 0 if not found",
     .description = "Deletes an element from an XML text.",
     .argumentNotes = "text: the XML text, changed in place\nname: the element's name",
     .failure = "0, with the text unchanged, when the element or its closing tag is missing.",
     .notes = "The element is found by its opening tag: \"<\" directly followed by the name (a longer name that "
              "starts with it matches too: item finds <items>). Its closing tag must read </name>. Everything "
              "from the opening tag to the end of the closing tag is removed; the result then points at what "
              "followed the element.",
     .example = "main ()\n{\n    char doc[40];\n    scpy(doc, \"<a><b>x</b>y</a>\");\n    if (xmlde(doc, \"b\"))\n"
                "        prtf(\"%s\\n\", doc);\n}\n",
     .output = "<a>y</a>\n"},
    {.name = "xmlse", .minArgs = 5, .maxArgs = 5, .arguments = "buffer, position, capacity, name, value",
     .result = "position + inserted length; 0 on failure",
     .description = "Inserts an element with its value into an XML text.",
     .argumentNotes = "buffer: the start of the text being built\n"
                      "position: where in the text the element goes\n"
                      "capacity: the longest text the buffer may hold, terminator not counted (low 16 bits)\n"
                      "name: the element's name\n"
                      "value: its content",
     .failure = "0, with the text unchanged, when the capacity is 0, the name or value is empty, the position "
                "lies outside the buffer's text, or the text would grow beyond the capacity.",
     .notes = "Writes <name>value</name> at the position and moves the rest of the text up. The result is the "
              "position just after the new element, ready for the next one.",
     .example = "main ()\n{\n    char doc[40];\n    int at, next;\n    scpy(doc, \"<a></a>\");\n"
                "    at = sstr(doc, \"</a>\");\n    next = xmlse(doc, at, 39, \"b\", \"x\");\n"
                "    prtf(\"%s, then %s\\n\", doc, next);\n}\n",
     .output = "<a><b>x</b></a>, then </a>\n"},
    {.name = "xmlfe", .minArgs = 5, .maxArgs = 5, .arguments = "text, name buffer, name size, &content, &length",
     .result = "end of the element; 0 on failure",
     .description = "Finds the first element of an XML text with its name and content.",
     .argumentNotes = "text: the XML text\n"
                      "name buffer: receives the first element's name\n"
                      "name size: the name buffer's size in bytes (low 16 bits)\n"
                      "&content: the address of a pointer variable that receives the content's address\n"
                      "&length: the address of an int that receives the content's length (16 bits)",
     .failure = "0 when the text holds no tag, or the element (by the name as cut to the buffer) has no closing "
                "tag.",
     .notes = "The name is what follows the first \"<\" up to a blank or \">\"; it is cut to size - 1 characters. "
              "Then the element is read as xmlge reads it. The length is stored as 16 bits: use an int that starts "
              "at 0.",
     .example = "main ()\n{\n    char name[8], *content;\n    int length;\n"
                "    if (xmlfe(\"<msg id=\\\"3\\\">hi</msg>\", name, 8, &content, &length))\n"
                "        prtf(\"%s: %d characters\\n\", name, length);\n}\n",
     .output = "msg: 2 characters\n"},
    {.name = "xmlge", .minArgs = 4, .maxArgs = 4, .arguments = "text, name, &content, &length",
     .result = "end of the element; 0 if not found", .description = "Finds an element by name and gives its content.",
     .argumentNotes = "text: the XML text\n"
                      "name: the element's name\n"
                      "&content: the address of a pointer variable that receives the content's address\n"
                      "&length: the address of an int that receives the content's length (16 bits)",
     .failure = "0 when the element or its closing tag is missing; the length is set to 0 first.",
     .notes = "The content is not copied: the pointer points into the text, and the content ends length "
              "characters later, at the closing tag. The result points just after the closing tag, so a loop can "
              "go on searching from there.",
     .example = "main ()\n{\n    char *doc, *content;\n    int length, end;\n"
                "    doc = \"<msg><id>42</id><text>hi</text></msg>\";\n"
                "    end = xmlge(doc, \"text\", &content, &length);\n    if (end)\n"
                "        prtf(\"%d characters: %c%c, then %s\\n\", length, content[0], content[1], end);\n"
                "    prtf(\"%d\\n\", xmlge(doc, \"none\", &content, &length));\n}\n",
     .output = "2 characters: hi, then </msg>\n0\n"},
    {.name = "xmlgena", .minArgs = 3, .maxArgs = 3, .arguments = "text, name, &count",
     .result = "the element's start; 0 if not found", .description = "Counts the attributes of an element.",
     .argumentNotes = "text: the XML text\nname: the element's name\n"
                      "&count: the address of an int that receives the number of attributes (16 bits)",
     .failure = "0 when the element is missing; the count is set to 0 first.",
     .notes = "The attributes are counted by the \"=\" signs in the opening tag (a run of them counts once), so an "
              "\"=\" inside a quoted value counts as well. The closing tag is not needed.",
     .example = "main ()\n{\n    int count;\n    if (xmlgena(\"<e k=\\\"1\\\" v=\\\"2\\\">x</e>\", \"e\", &count))\n"
                "        prtf(\"%d attributes\\n\", count);\n}\n",
     .output = "2 attributes\n"},
    {.name = "xmlgea", .minArgs = 7, .maxArgs = 7,
     .arguments = "text, name, index, &name, &name length, &value, &value length",
     .result = "the element's start; 0 on failure", .description = "Gives the index-th attribute (from 1) of an element.",
     .argumentNotes = "text: the XML text\n"
                      "name: the element's name\n"
                      "index: which attribute, counted from 1 (low 16 bits)\n"
                      "&name: receives the address of the attribute's name\n"
                      "&name length: receives the name's length (16 bits)\n"
                      "&value: receives the address of the attribute's value (after the opening quote)\n"
                      "&value length: receives the value's length (16 bits)",
     .failure = "0, with the outputs untouched, when the index is below 1 or beyond the element's attribute count, "
                "or the element or its opening tag's \">\" is missing.",
     .notes = "Attributes are written name=\"value\" with no blanks around the \"=\"; with a blank before the \"=\" "
              "the name's length is 0. Nothing is copied: the outputs point into the text.",
     .example = "main ()\n{\n    char *name, *value;\n    int nameLength, valueLength;\n"
                "    if (xmlgea(\"<e k=\\\"1\\\" v=\\\"22\\\">\", \"e\", 2, &name, &nameLength, &value, &valueLength))\n"
                "        prtf(\"%c = %c%c (%d, %d)\\n\", name[0], value[0], value[1], nameLength, valueLength);\n"
                "    prtf(\"%d\\n\", xmlgea(\"<e k=\\\"1\\\">\", \"e\", 3, &name, &nameLength, &value, &valueLength));\n}\n",
     .output = "v = 22 (1, 2)\n0\n"},
    {.name = "xmldea", .minArgs = 3, .maxArgs = 3, .arguments = "text, name, index",
     .result = "the element's start; 0 on failure", .description = "Deletes the index-th attribute (from 1) of an element.",
     .argumentNotes = "text: the XML text, changed in place\nname: the element's name\n"
                      "index: which attribute, counted from 1 (low 16 bits)",
     .failure = "0, with the text unchanged, when the attribute is not found or its name or value is empty.",
     .notes = "The attribute's name, \"=\" and quoted value are removed; the blank before it stays.",
     .example = "main ()\n{\n    char doc[32];\n    scpy(doc, \"<e k=\\\"1\\\" v=\\\"2\\\">x</e>\");\n"
                "    xmldea(doc, \"e\", 1);\n    prtf(\"%s\\n\", doc);\n}\n",
     .output = "<e  v=\"2\">x</e>\n"},
    {.name = "xmlsea", .minArgs = 6, .maxArgs = 6, .arguments = "buffer, text, capacity, element, attribute, value",
     .result = "the element's start; 0 on failure", .description = "Sets an attribute of an element.",
     .argumentNotes = "buffer: the start of the whole text\n"
                      "text: where to look for the element\n"
                      "capacity: the longest text the buffer may hold, terminator not counted (low 16 bits)\n"
                      "element: the element's name\n"
                      "attribute: the attribute's name\n"
                      "value: the attribute's value",
     .failure = "0, with the text unchanged, when the element or its opening tag's \">\" is missing or the text "
                "would grow beyond the capacity.",
     .notes = "Inserts a blank, attribute=\"value\" just before the \">\" of the opening tag. An attribute of the "
              "same name that is already there stays: delete it first with xmldea. An empty name or value inserts "
              "nothing.",
     .example = "main ()\n{\n    char doc[32];\n    scpy(doc, \"<e>x</e>\");\n"
                "    if (xmlsea(doc, doc, 31, \"e\", \"k\", \"1\"))\n        prtf(\"%s\\n\", doc);\n"
                "    prtf(\"%d\\n\", xmlsea(doc, doc, 16, \"e\", \"v\", \"2\"));   /* 21 characters would not fit */\n}\n",
     .output = "<e k=\"1\">x</e>\n0\n"},
    {.name = "b64e", .minArgs = 4, .maxArgs = 4, .arguments = "destination, capacity, source, length",
     .result = "1 on success, 0 on failure", .description = "Encodes bytes as Base64 text, with CR LF after every 76 characters.",
     .argumentNotes = "destination: the buffer that receives the text\n"
                      "capacity: the buffer's size in bytes (low 16 bits)\n"
                      "source: the bytes to encode\n"
                      "length: the number of bytes (low 16 bits)",
     .failure = "0, with nothing written, for a length of 0, a buffer that is too small, or a range outside script "
                "memory.",
     .notes = "The buffer needs 4 characters for every 3 bytes (rounded up), 2 more for every full line of 76 "
              "characters, and 1 for the terminator. The text uses the standard alphabet with = as padding.",
     .example = "main ()\n{\n    char text[16];\n    if (b64e(text, 16, \"abc\", 3))\n        prtf(\"%s\\n\", text);\n"
                "    b64e(text, 16, \"ab\", 2);\n    prtf(\"%s\\n\", text);\n"
                "    prtf(\"%d\\n\", b64e(text, 4, \"abc\", 3));   /* needs 5 bytes */\n}\n",
     .output = "YWJj\nYWI=\n0\n"},
    {.name = "b64d", .minArgs = 3, .maxArgs = 3, .arguments = "text, destination, capacity",
     .result = "number of decoded bytes; 0 on failure", .description = "Decodes Base64 text.",
     .argumentNotes = "text: the Base64 text\n"
                      "destination: the buffer that receives the bytes\n"
                      "capacity: the buffer's size in bytes (low 16 bits)",
     .failure = "0 for a buffer smaller than 3 bytes for every 4 characters, a misplaced =, or a range outside script "
                "memory; part of the buffer may have been written.",
     .notes = "Characters outside the alphabet, such as line breaks and blanks, are skipped. The bytes are not "
              "terminated: add a 0 after them to use them as a string.",
     .example = "main ()\n{\n    char bytes[16];\n    int n;\n    n = b64d(\"SGVsbG8=\", bytes, 16);\n    bytes[n] = 0;\n"
                "    prtf(\"%d %s\\n\", n, bytes);\n    prtf(\"%d\\n\", b64d(\"YW=I\", bytes, 16));\n}\n",
     .output = "5 Hello\n0\n"},
    {.name = "rst", .minArgs = 1, .maxArgs = 1, .arguments = "value", .result = "0",
     .description = "Exit request to the radio module; a local run writes GSMExit and goes on.",
     .argumentNotes = "value: passed to the module", .failure = kModuleFailure,
     .notes = "A local run writes the line GSMExit to the program's standard output (not to the output window) "
              "and the script continues with the next statement.",
     .example = "main ()\n{\n    rst(0);\n    prtf(\"still running\\n\");\n}\n", .output = "still running\n"},
    {.name = "utrl", .minArgs = 0, .maxArgs = 0, .arguments = "", .result = "0 in a local run",
     .description = "Service of the radio module.", .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", utrl());\n}\n", .output = "0\n"},
    {.name = "utsl", .minArgs = 0, .maxArgs = 0, .arguments = "", .result = "0 in a local run",
     .description = "Service of the radio module.", .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", utsl());\n}\n", .output = "0\n"},
    {.name = "utc", .minArgs = 3, .maxArgs = 3, .arguments = "arg1, arg2, arg3", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "arg1, arg2, arg3: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", utc(1, 2, 3));\n}\n", .output = "0\n"},
    {.name = "uts", .minArgs = 2, .maxArgs = 2, .arguments = "arg1, arg2", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "arg1, arg2: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", uts(1, 2));\n}\n", .output = "0\n"},
    {.name = "utr", .minArgs = 2, .maxArgs = 2, .arguments = "arg1, arg2", .result = "0 in a local run",
     .description = "Service of the radio module.", .argumentNotes = "arg1, arg2: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", utr(1, 2));\n}\n", .output = "0\n"},
    {.name = "prtfdir", .minArgs = 1, .maxArgs = 1, .arguments = "value", .result = "0 in a local run",
     .description = "Output service of the radio module.", .argumentNotes = "value: passed to the module",
     .failure = kModuleFailure, .notes = kModuleNotes,
     .example = "main ()\n{\n    prtf(\"%d\\n\", prtfdir(1));\n}\n", .output = "0\n"},
};

// Splits a '\n'-separated text into its lines, without the '\n' characters. "a\nb" gives {"a",
// "b"}; "a\n" gives just {"a"}, because the loop ends once nothing follows the last line feed; ""
// gives no lines at all; "a\n\nb" keeps the empty middle line. text must not be null; every Row
// field defaults to "".
std::vector<std::string> splitLines(const char *text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    // rest shrinks from the front; an empty rest means the last line has been taken.
    while (!rest.empty()) {
        // npos when this is the last line and no line feed ends it.
        const std::size_t end = rest.find('\n');
        // substr with npos takes the whole remainder, so the last line goes in whether or not a
        // line feed ends it.
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // Steps past the line feed too, so the next line does not start with it.
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// The call form shown for a function: "name(arguments)", so "tm()" for a function with no
// arguments and "io(arg1, arg2[, arg3])" for a module function with an optional one.
std::string signatureOf(const LibraryFunction &function) {
    // A negative minimum marks a function whose count is not known (the i2c, i2r and i2w entries
    // with -1), and "(...)" stands in for the argument list.
    if (function.minArgs < 0)
        return function.name + "(...)";
    // name must be a std::string for this concatenation to compile, since two string literals
    // cannot be added.
    return function.name + "(" + function.arguments + ")";
}

// Copies a row into a table entry. Only argumentNotes and signature are derived; every other field
// is copied as the row gives it.
LibraryFunction intrinsic(const Row &row) {
    LibraryFunction entry;
    entry.name = row.name;
    entry.minArgs = row.minArgs;
    entry.maxArgs = row.maxArgs;
    entry.arguments = row.arguments;
    entry.result = row.result;
    entry.description = row.description;
    // One element per '\n'-separated note: "text: ...\npattern: ..." becomes two elements.
    entry.argumentNotes = splitLines(row.argumentNotes);
    entry.failure = row.failure;
    entry.notes = row.notes;
    entry.example = row.example;
    entry.exampleOutput = row.output;
    // Last, because signatureOf reads name, minArgs and arguments from the entry, which are set
    // only above.
    entry.signature = signatureOf(entry);
    return entry;
}

// A function of the radio module: a local run accepts the call and returns 0.
LibraryFunction module(const char *name, int minArgs, int maxArgs, const char *family) {
    // Module entries get no failure, notes, example or output here, so these keep whatever the
    // entry type starts them with.
    LibraryFunction entry;
    entry.name = name;
    entry.minArgs = minArgs;
    entry.maxArgs = maxArgs;
    // Builds "arg1, arg2, ..." and opens a bracket before each argument beyond the minimum. For io
    // (2 to 3): i=1 gives "arg1", i=2 is not above 2 and gives ", arg2", i=3 gives "[, arg3". With
    // a negative or zero maximum the loop does not run and the text stays "".
    for (int i = 1; i <= maxArgs; ++i) {
        // The first argument never gets a separator, and so never a bracket, even when minArgs is
        // 0.
        if (i > 1)
            entry.arguments += i > minArgs ? "[, " : ", ";
        entry.arguments += "arg" + std::to_string(i);
    }
    // Closes every bracket opened above. For io: 3 - max(2, 1) = 1 gives "arg1, arg2[, arg3]".
    // max(minArgs, 1) matches the loop, which brackets nothing before arg2; for 0 to 2 it gives
    // one bracket, "arg1[, arg2]". The outer max keeps the count at 0 for 0/0 (0 - 1) and -1/-1
    // (-1 - 1), where a negative count converted to size_t would ask for an enormous string.
    entry.arguments += std::string(static_cast<std::size_t>(std::max(0, maxArgs - std::max(minArgs, 1))), ']');
    entry.result = "0 in a local run";
    // The family starts the sentence: io gives "I/O function of the radio module; returns 0 in a
    // local run." An entry with a negative minimum says instead that the local engine does not
    // know it.
    entry.description = std::string(family) + (minArgs < 0 ? " of the radio module; the local engine does not know it."
                                                           : " of the radio module; returns 0 in a local run.");
    // Only module entries set moduleOnly and family, which tells them apart from the intrinsics
    // built by intrinsic().
    entry.moduleOnly = true;
    entry.family = family;
    entry.signature = signatureOf(entry);
    return entry;
}

// The whole table in the order LibraryFunctions() shows it: every kIntrinsics row first, in row
// order, then the module list below in its own order, ipe, smsrm and smssc last.
std::vector<LibraryFunction> makeTable() {
    std::vector<LibraryFunction> table;
    for (const Row &row : kIntrinsics)
        table.push_back(intrinsic(row));
    // Each line is name, minimum and maximum argument count, and family; the counts go to module()
    // unchanged, -1/-1 meaning the count is not known.
    const struct {
        const char *name;
        int minArgs, maxArgs;
        const char *family;
    } modules[] = {
        {"io", 2, 3, "I/O function"},        {"spc", 2, 2, "Function"},          {"wd", 2, 2, "Function"},
        {"pin", 2, 2, "Function"},           {"gtf", 1, 1, "Function"},          {"gtb", 1, 1, "Function"},
        {"clip", 2, 2, "Function"},          {"chcrt", 1, 1, "Channel function"}, {"chdst", 1, 1, "Channel function"},
        {"chr", 3, 3, "Channel function"},   {"chw", 3, 3, "Channel function"},   {"chsts", 1, 1, "Channel function"},
        {"i2c", -1, -1, "I2C function"},     {"i2r", -1, -1, "I2C function"},     {"i2w", -1, -1, "I2C function"},
        {"u1a", 0, 0, "UART function"},      {"u1c", 0, 0, "UART function"},      {"u1cf", 2, 2, "UART function"},
        {"u1f", 0, 0, "UART function"},      {"u1o", 1, 1, "UART function"},      {"u1s", 2, 2, "UART function"},
        {"u1r", 2, 2, "UART function"},      {"nvm", 4, 4, "Non-volatile memory function"},
        {"dbadm", 1, 1, "Database function"}, {"dbadd", 6, 6, "Database function"}, {"dbget", 3, 3, "Database function"},
        {"dbghd", 5, 5, "Database function"}, {"dbshd", 5, 5, "Database function"}, {"dbfnd", 6, 6, "Database function"},
        {"dbdel", 2, 2, "Database function"}, {"dbinx", 2, 2, "Database function"}, {"pdpatt", 1, 1, "Packet data function"},
        {"pdpcont", 2, 3, "Packet data function"}, {"pdpa", 2, 2, "Packet data function"}, {"ipo", 2, 2, "IP function"},
        {"ipc", 1, 1, "IP function"},        {"iprh", 2, 3, "IP function"},       {"ipi", 1, 2, "IP function"},
        {"udps", 5, 5, "UDP function"},      {"udpr", 6, 6, "UDP function"},      {"tcpc", 3, 4, "TCP function"},
        {"tcpl", 2, 3, "TCP function"},      {"tcpa", 3, 3, "TCP function"},      {"ipra", 3, 3, "IP function"},
        {"udpl", 2, 2, "UDP function"},      {"tcps", 3, 3, "TCP function"},      {"tcpr", 3, 3, "TCP function"},
        {"atdst", 0, 0, "AT channel function"}, {"atcrt", 0, 0, "AT channel function"}, {"atsnd", 5, 5, "AT channel function"},
        {"smsi", 2, 2, "SMS function"},      {"smss", 5, 5, "SMS function"},      {"smspdus", 2, 2, "SMS function"},
        {"smsd", 1, 1, "SMS function"},      {"smsrs", 0, 0, "SMS function"},     {"smsra", 3, 3, "SMS function"},
        {"smsrd", 3, 3, "SMS function"},     {"smsrpdu", 3, 3, "SMS function"},   {"smsc", 5, 5, "SMS function"},
        // Known to the engine but not offered in the toolbar's list.
        {"ipe", 1, 1, "IP function"},        {"smsrm", 3, 3, "SMS function"},     {"smssc", 3, 3, "SMS function"},
    };
    // Appended after the intrinsics, so the index of a module function in the table is its place
    // in this list plus the number of kIntrinsics rows.
    for (const auto &entry : modules)
        table.push_back(module(entry.name, entry.minArgs, entry.maxArgs, entry.family));
    return table;
}

} // namespace

// Built on the first call and kept for the program's life; C++ initialises a function-local static
// once, even with calls from several threads. The reference and pointers into it stay valid, since
// nothing changes the vector after that.
const std::vector<LibraryFunction> &LibraryFunctions() {
    // makeTable() runs once; later calls return the same vector.
    static const std::vector<LibraryFunction> table = makeTable();
    return table;
}

// Exact, case-sensitive lookup by name; nullptr for a name the table lacks, "" included. The
// pointer points into the static table, so the caller must not free it, and it stays valid.
const LibraryFunction *FindLibraryFunction(std::string_view name) {
    // Built once, on the first lookup. The keys are views of the names held by the static table,
    // which is never changed or moved, so they never dangle.
    static const std::unordered_map<std::string_view, std::size_t> index = [] {
        std::unordered_map<std::string_view, std::size_t> byName;
        // emplace keeps the first index for a name; a name that appeared twice would always find
        // its earlier entry.
        for (std::size_t i = 0; i < LibraryFunctions().size(); ++i)
            byName.emplace(LibraryFunctions()[i].name, i);
        return byName;
    }();
    const auto it = index.find(name);
    // Maps the stored index back to the entry of the same table the index was built from.
    return it == index.end() ? nullptr : &LibraryFunctions()[it->second];
}

// The argument count in words for a function's description: "no arguments", "1 argument", "2
// arguments", "2 to 3 arguments" (io), or "argument count not known".
std::string ArgumentCountText(const LibraryFunction &function) {
    // The unknown count is checked first; it is marked by a negative minimum, as in the i2c
    // entries built with -1.
    if (function.minArgs < 0)
        return "argument count not known";
    // A maximum of 0 allows no argument at all (tm, utrl, u1a).
    if (function.maxArgs == 0)
        return "no arguments";
    // The noun follows the maximum alone: 1 to 1 gives "1 argument", 2 to 3 gives "arguments".
    const std::string unit = function.maxArgs == 1 ? "argument" : "arguments";
    // A fixed count gives one number: itoa (3 to 3) gives "3 arguments".
    if (function.minArgs == function.maxArgs)
        return std::to_string(function.maxArgs) + " " + unit;
    // A range gives both bounds: tcpc (3 to 4) gives "3 to 4 arguments".
    return std::to_string(function.minArgs) + " to " + std::to_string(function.maxArgs) + " " + unit;
}

} // namespace vtxhost
