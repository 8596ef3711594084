// The XML text functions run by scripts: finding, reading, inserting and deleting elements and
// attributes, nesting, and failures.
#include "intrinsic_script.h"

#include <gtest/gtest.h>

namespace {

using vtxtest::expect_script_cases;

// xmlge returns the address just past the closing tag. In "<a><b>x</b></a>" the content of b is at
// 6 with length 1, and "</b>" ends at 11. An empty element gives length 0 and the address of its
// closing tag. A missing element stores length 0 but leaves the address as it was.
TEST(XmlIntrinsics, GetElement) {
    // The opening tag matches a longer name, but the closing tag must match exactly. So "item"
    // matches "<items>", and its content runs from 7 to the first "</item>": 16 characters, ending
    // at 30.
    expect_script_cases({
        {"inner element",
         R"S(scpy(buf, "<a><b>x</b></a>"); r = xmlge(buf, "b", &addr, &len); prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "11 6 1"},
        {"outer element", R"S(scpy(buf, "<a><b>x</b></a>"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "15 3 8"},
        {"empty content: length 0, address of the closing tag",
         R"S(scpy(buf, "<b></b>"); len = 99; r = xmlge(buf, "b", &addr, &len); prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "7 3 0"},
        {"missing element stores length 0",
         R"S(scpy(buf, "<a>x</a>"); len = 99; addr = 5; r = xmlge(buf, "b", &addr, &len); prtf("%d %d %d", r, addr, len);)S",
         "0 5 0"},
        {"missing closing tag", R"S(scpy(buf, "<a>x</b>"); prtf("%d", xmlge(buf, "a", &addr, &len));)S", "0"},
        {"a longer name matches, the closing tag must be exact",
         R"S(scpy(buf, "<items>1</items>"); prtf("%d ", xmlge(buf, "item", &addr, &len));
             scpy(buf, "<items>1</items><item>2</item>"); r = xmlge(buf, "item", &addr, &len);
             prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "0 30 7 16"},
        {"attributes in the opening tag",
         R"S(scpy(buf, "<m id=\"3\">hi</m>"); r = xmlge(buf, "m", &addr, &len); prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "16 10 2"},
    });
}

// Each nested opening tag of the same name needs one more closing tag. In "<a><a>x</a>y</a>..."
// the second "</a>" closes the outer element at 16, and its content from 3 is 9 characters long. A
// self-closing "<a />" adds no level.
TEST(XmlIntrinsics, NestedElementsOfOneName) {
    expect_script_cases({
        {"the outer element's own closing tag",
         R"S(scpy(buf, "<a><a>x</a>y</a>z<a>q</a>"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d %d", r - buf, addr - buf, len);)S",
         "16 3 9"},
        {"nested element with attributes",
         R"S(scpy(buf, "<a k=\"1\"><a k=\"2\">x</a>y</a>"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d", r - buf, len);)S",
         "28 15"},
        {"two levels of nesting",
         R"S(scpy(buf, "<a><a><a>1</a></a>2</a>3"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d", r - buf, len);)S", "23 16"},
        {"an empty nested element needs no closing tag",
         R"S(scpy(buf, "<a><a />x</a>y</a>"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d", r - buf, len);)S", "13 6"},
        {"an outer element that is never closed",
         R"S(scpy(buf, "<a><a>x</a>"); prtf("%d", xmlge(buf, "a", &addr, &len));)S", "0"},
        {"a sibling after the first element is no nesting",
         R"S(scpy(buf, "<a>1</a><a>2</a>"); r = xmlge(buf, "a", &addr, &len); prtf("%d %d", r - buf, len);)S", "8 1"},
        {"xmlde removes the outer element whole",
         R"S(scpy(buf, "<r><a><a>x</a></a>y</r>"); xmlde(buf, "a"); prtf("%s", buf);)S", "<r>y</r>"},
    });
}

// xmlfe writes the first element's name and a terminator into the buffer. With size 3, "msg"
// becomes "ms", and because no "</ms>" follows, the call gives 0 even though the name was already
// written.
TEST(XmlIntrinsics, FirstElement) {
    expect_script_cases({
        {"name and content of the first element",
         R"S(scpy(big, "<msg id=\"3\">hi</msg>"); r = xmlfe(big, buf, 4, &addr, &len);
             prtf("%d %d ", r - big, len); show(buf, 5); show(addr, len);)S",
         "20 2 msg.x\nhi\n"},
        {"name cut to the buffer, then no closing tag",
         R"S(scpy(big, "<msg id=\"3\">hi</msg>"); r = xmlfe(big, buf, 3, &addr, &len); prtf("%d ", r); show(buf, 4);)S",
         "0 ms.x\n"},
        {"text before the first element",
         R"S(scpy(big, "ab<m>1</m>"); r = xmlfe(big, buf, 8, &addr, &len); prtf("%d %d %s", r - big, len, buf);)S", "10 1 m"},
        {"no element", R"S(prtf("%d %d ", xmlfe("abc", buf, 8, &addr, &len), xmlfe("a<b", buf, 8, &addr, &len)); show(buf, 1);)S",
         "0 0 x\n"},
        {"a name buffer size below 1", R"S(prtf("%d ", xmlfe("<a>1</a>", buf, 0, &addr, &len)); show(buf, 1);)S", "0 x\n"},
    });
}

// xmlse writes "<name>value</name>" at the position and returns the address past it, 3 + 8 = 11.
// "<a></a>" plus "<bb>x</bb>" is 17 characters, so a capacity of 17 is accepted and 16 is refused.
// The position must lie between the buffer's start and its terminator.
TEST(XmlIntrinsics, DeleteAndInsertElements) {
    // A value taken from the buffer is inserted as it stood before the insertion: "v</a>" is
    // written whole.
    expect_script_cases({
        {"xmlde", R"S(scpy(buf, "<a><b>x</b>y</a>"); r = xmlde(buf, "b"); prtf("%s %d", buf, r - buf);)S", "<a>y</a> 3"},
        {"xmlde of a missing element", R"S(scpy(buf, "<a>x</a>"); prtf("%d %s", xmlde(buf, "b"), buf);)S", "0 <a>x</a>"},
        {"xmlse inserts at the position",
         R"S(scpy(buf, "<a></a>"); r = xmlse(buf, buf + 3, 100, "b", "x"); prtf("%s %d", buf, r - buf);)S", "<a><b>x</b></a> 11"},
        {"xmlse with the capacity exactly the new length",
         R"S(scpy(buf, "<a></a>"); r = xmlse(buf, buf + 3, 17, "bb", "x"); prtf("%s %d", buf, r - buf);)S",
         "<a><bb>x</bb></a> 13"},
        {"xmlse with one character too little capacity",
         R"S(scpy(buf, "<a></a>"); prtf("%d %s", xmlse(buf, buf + 3, 16, "bb", "x"), buf);)S", "0 <a></a>"},
        {"xmlse refuses a capacity of 0 and empty names or values",
         R"S(scpy(buf, "<a></a>"); prtf("%d %d %d %s", xmlse(buf, buf, 0, "b", "x"), xmlse(buf, buf, 100, "", "x"),
                                           xmlse(buf, buf, 100, "b", ""), buf);)S",
         "0 0 0 <a></a>"},
        {"xmlse at a position outside the buffer's text",
         R"S(scpy(buf, "<a></a>"); prtf("%d %d %s", xmlse(buf, buf + 8, 100, "b", "x"), xmlse(buf + 1, buf, 100, "b", "x"), buf);)S",
         "0 0 <a></a>"},
        {"xmlse of a value taken from the buffer itself",
         R"S(scpy(buf, "<a>v</a>"); r = xmlse(buf, buf, 100, "b", buf + 3); prtf("%s", buf);)S", "<b>v</a></b><a>v</a>"},
    });
}

// xmlgena counts runs of '=' in the opening tag, and an '=' inside a quoted value counts too. It
// returns the element's start, 1 in "x<e>". It stores 0 when the element or the '>' of its opening
// tag is missing.
TEST(XmlIntrinsics, AttributeCounts) {
    expect_script_cases({
        {"two attributes", R"S(r = xmlgena("<e k=\"1\" v=\"2\">", "e", &cnt); prtf("%d %d", r != 0, cnt);)S", "1 2"},
        {"none", R"S(scpy(buf, "x<e>"); r = xmlgena(buf, "e", &cnt); prtf("%d %d", r - buf, cnt);)S", "1 0"},
        {"an equals sign inside a value counts", R"S(xmlgena("<e k=\"a=b\">", "e", &cnt); prtf("%d", cnt);)S", "2"},
        {"consecutive equals signs count once", R"S(xmlgena("<e k==\"1\">", "e", &cnt); prtf("%d", cnt);)S", "1"},
        {"missing element or opening tag end stores 0",
         R"S(cnt = 9; r = xmlgena("<a>", "e", &cnt); prtf("%d %d ", r, cnt); cnt = 9; r = xmlgena("<e k=\"1\"", "e", &cnt);
             prtf("%d %d", r, cnt);)S",
         "0 0 0 0"},
    });
}

// xmlgea counts attributes from 1. In "<e k=\"1\" v=\"22\">" the second name is at 9 with length
// 1, and its value is at 12 with length 2, inside the quotes. A blank before the '=' leaves an
// empty name at the '=' itself.
TEST(XmlIntrinsics, ReadAttributes) {
    expect_script_cases({
        {"second attribute",
         R"S(scpy(buf, "<e k=\"1\" v=\"22\">"); r = xmlgea(buf, "e", 2, &na, &nl, &va, &vl);
             prtf("%d %d %d %d %d", r - buf, na - buf, nl, va - buf, vl);)S",
         "0 9 1 12 2"},
        {"index beyond the count leaves the outputs",
         R"S(nl = 7; vl = 7; prtf("%d %d %d", xmlgea("<e k=\"1\" v=\"22\">", "e", 3, &na, &nl, &va, &vl), nl, vl);)S", "0 7 7"},
        {"index below 1", R"S(prtf("%d", xmlgea("<e k=\"1\">", "e", 0, &na, &nl, &va, &vl));)S", "0"},
        {"white space before the equals sign: empty name at the equals sign",
         R"S(scpy(buf, "<e k = \"1\">"); xmlgea(buf, "e", 1, &na, &nl, &va, &vl); prtf("%d %d %d %d", na - buf, nl, va - buf, vl);)S",
         "5 0 8 1"},
        {"empty value", R"S(scpy(buf, "<e k=\"\">"); xmlgea(buf, "e", 1, &na, &nl, &va, &vl); prtf("%d %d %d", nl, va - buf, vl);)S",
         "1 6 0"},
        {"value without quotes", R"S(prtf("%d", xmlgea("<e k=1>", "e", 1, &na, &nl, &va, &vl));)S", "0"},
    });
}

// xmldea removes the attribute from its name through the closing quote, so both blanks around it
// stay. xmlsea adds " k=\"1\"" before the '>' of the opening tag, which makes "<e>x</e>" 14
// characters: a capacity of 14 is accepted and 13 is refused.
TEST(XmlIntrinsics, EditAttributes) {
    expect_script_cases({
        {"xmldea keeps the blank before the name",
         R"S(scpy(buf, "<e k=\"1\" v=\"2\">"); r = xmldea(buf, "e", 1); prtf("%d %s", r - buf, buf);)S", "0 <e  v=\"2\">"},
        {"xmldea needs a name and a value",
         R"S(scpy(buf, "<e k=\"\" = \"2\">"); prtf("%d %d %s", xmldea(buf, "e", 1), xmldea(buf, "e", 2), buf);)S",
         "0 0 <e k=\"\" = \"2\">"},
        {"xmlsea inserts before the opening tag's end",
         R"S(scpy(buf, "<e>x</e>"); r = xmlsea(buf, buf, 100, "e", "k", "1"); prtf("%d %s", r - buf, buf);)S", "0 <e k=\"1\">x</e>"},
        {"xmlsea keeps a tail longer than the insertion",
         R"S(scpy(buf, "<r><e>0123456789abcdef</e></r>"); xmlsea(buf, buf + 3, 100, "e", "key", "v"); prtf("%s", buf);)S",
         "<r><e key=\"v\">0123456789abcdef</e></r>"},
        {"xmlsea with one character too little capacity",
         R"S(scpy(buf, "<e>x</e>"); prtf("%d %s", xmlsea(buf, buf, 13, "e", "k", "1"), buf);)S", "0 <e>x</e>"},
        {"xmlsea with the capacity exactly the new length",
         R"S(scpy(buf, "<e>x</e>"); prtf("%d %s", xmlsea(buf, buf, 14, "e", "k", "1") - buf, buf);)S", "0 <e k=\"1\">x</e>"},
        {"xmlsea with an empty value inserts nothing",
         R"S(scpy(buf, "<e>x</e>"); prtf("%d %s", xmlsea(buf, buf, 100, "e", "k", "") - buf, buf);)S", "0 <e>x</e>"},
        {"xmlsea with a text outside the buffer's text",
         R"S(scpy(buf, "<e>x</e>"); scpy(big, "<e>x</e>"); prtf("%d %s", xmlsea(buf, big, 100, "e", "k", "1"), big);)S",
         "0 <e>x</e>"},
    });
}

// xmlis zeroes the given size and returns 1, taking the size from the low 16 bits: 65538 gives 2.
// It refuses a size of 0, a size of 65535 and a range that runs past END.
TEST(XmlIntrinsics, ClearAndNullArguments) {
    expect_script_cases({
        {"xmlis clears the size", R"S(r = xmlis(buf, 3); prtf("%d ", r); show(buf, 4);)S", "1 ...x\n"},
        {"xmlis size from the low 16 bits", R"S(r = xmlis(buf, 65538); prtf("%d ", r); show(buf, 3);)S", "1 ..x\n"},
        {"xmlis refuses null, sizes below 1 and ranges past the end",
         R"S(prtf("%d %d %d %d ", xmlis(0, 4), xmlis(buf, 0), xmlis(buf, 65535), xmlis(END - 1, 2)); show(buf, 1);)S",
         "0 0 0 0 x\n"},
        {"null texts and names",
         R"S(prtf("%d %d %d %d %d", xmlde(0, "a"), xmlde("<a></a>", 0), xmlge(0, "a", &addr, &len), xmlgena("<a>", 0, &cnt),
                 xmlsea(0, 0, 100, "a", "k", "1"));)S",
         "0 0 0 0 0"},
        {"out arguments outside the block",
         R"S(scpy(buf, "<a>x</a>"); prtf("%d %d %d", xmlge(buf, "a", END - 2, &len), xmlgena(buf, "a", END - 1),
                                             xmlgea("<a k=\"1\">", "a", 1, &na, &nl, &va, 0));)S",
         "0 0 0"},
    });
}

} // namespace
