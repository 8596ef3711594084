/* xml.sc - read and edit a small XML text. */

char doc[256] = "<msg id=\"7\"><to>base</to><body>hello</body></msg>";
char name[16];
char value[32];

/* Prints len characters from p as "label: text". */
show(char *label, char *p, int len)
{
    mset(value, 0, 32);
    mcpy(value, p, len);
    prtf("%s: %s\n", label, value);
}

main()
{
    char *content;
    int len;
    int count;
    char *an;
    int anlen;
    char *av;
    int avlen;
    char *at;

    prtf("document: %s\n", doc);

    xmlfe(doc, name, 16, &content, &len);
    prtf("first element: %s, %d characters of content\n", name, len);

    len = 0;
    if (xmlge(doc, "body", &content, &len))
        show("body", content, len);

    xmlgena(doc, "msg", &count);
    prtf("msg has %d attribute(s)\n", count);
    if (xmlgea(doc, "msg", 1, &an, &anlen, &av, &avlen)) {
        show("attribute name", an, anlen);
        show("attribute value", av, avlen);
    }

    /* Add an attribute and an element, then remove the <to> element and the id attribute. */
    xmlsea(doc, doc, 255, "msg", "prio", "high");
    at = sstr(doc, "</msg>");
    xmlse(doc, at, 255, "cc", "office");
    prtf("edited:   %s\n", doc);
    xmlde(doc, "to");
    xmldea(doc, "msg", 1);
    prtf("trimmed:  %s\n", doc);

    if (xmlge(doc, "to", &content, &len) == 0)
        prtf("no <to> element any more\n");

    xmlis(doc, 256);
    prtf("cleared:  \"%s\" (%d characters)\n", doc, slen(doc));
}
