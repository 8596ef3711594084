// IntrinsicHelp.cpp - the table of intrinsic and module functions.
#include "IntrinsicHelp.h"

#include <QHash>

namespace IntrinsicHelp {

namespace {

const QString kLocalZero = QStringLiteral("0 in a local run");

IntrinsicEntry intrinsic(const char *name, int minArgs, int maxArgs, const char *arguments, const char *result,
                         const char *description) {
    return {QString::fromLatin1(name), minArgs, maxArgs, QString::fromLatin1(arguments), QString::fromLatin1(result),
            QString::fromLatin1(description), false};
}

// A function of the radio module: a local run accepts the call and returns 0.
IntrinsicEntry module(const char *name, int minArgs, int maxArgs, const char *family) {
    QString arguments;
    for (int i = 1; i <= maxArgs; ++i) {
        if (i > 1)
            arguments += i > minArgs ? QStringLiteral("[, ") : QStringLiteral(", ");
        arguments += QStringLiteral("arg%1").arg(i);
    }
    arguments += QString(qMax(0, maxArgs - qMax(minArgs, 1)), QLatin1Char(']'));
    const QString description =
        QString::fromLatin1(family) + (minArgs < 0 ? QStringLiteral(" of the radio module; the local engine does not know it.")
                                                   : QStringLiteral(" of the radio module; returns 0 in a local run."));
    return {QString::fromLatin1(name), minArgs, maxArgs, arguments, kLocalZero, description, true};
}

QList<IntrinsicEntry> makeTable() {
    QList<IntrinsicEntry> table = {
        intrinsic("prtf", 1, 255, "format, value, ...", "0",
                  "Formats the values under the %-directives of the format and shows the text in the output window."),
        intrinsic("itoa", 3, 3, "value, destination, size", "0",
                  "Writes a value as signed decimal text into a buffer of the given size."),
        intrinsic("atoi", 1, 1, "string", "the integer read",
                  "Reads a decimal integer from a text, skipping what comes before its first digit."),
        intrinsic("scat", 2, 2, "destination, source", "the destination", "Appends the source string to the destination string."),
        intrinsic("scmp", 2, 2, "a, b", "-1, 0 or 1", "Compares two strings byte by byte."),
        intrinsic("scpy", 2, 2, "destination, source", "the destination", "Copies a string with its terminator."),
        intrinsic("slen", 1, 1, "string", "its length", "The number of bytes before the string's terminator."),
        intrinsic("sncpy", 3, 3, "destination, source, n", "0",
                  "Copies at most n bytes of a string and fills the rest of the n bytes with zeros."),
        intrinsic("sstr", 2, 2, "text, pattern", "address of the first occurrence, or 0", "Finds a pattern in a text."),
        intrinsic("mcpy", 3, 3, "destination, source, n", "the destination; 0 on failure",
                  "Copies n bytes; the ranges must not overlap."),
        intrinsic("mset", 3, 3, "destination, value, n", "the destination; 0 on failure", "Fills n bytes with a byte value."),
        intrinsic("mmve", 3, 3, "destination, source, n", "the destination; 0 on failure",
                  "Moves n bytes; the ranges may overlap."),
        intrinsic("mcmp", 3, 3, "a, b, n", "-1, 0 or 1", "Compares n bytes as unsigned values."),
        intrinsic("tm", 0, 0, "", "0 in a local run", "Time service of the radio module."),
        intrinsic("prs", 1, 1, "value", "0 in a local run", "Service of the radio module."),
        intrinsic("ccrc", 6, 6, "width, polynomial, initial, reflect, data, length", "the CRC value",
                  "Computes a CRC of the given width and polynomial over a block of bytes."),
        intrinsic("chks", 4, 4, "data, length, mode, unit", "the checksum; 0 on failure",
                  "Sum (mode 0) or exclusive-or (mode 1) checksum of a block in units of 1, 2 or 4 bytes."),
        intrinsic("dlyms", 1, 1, "milliseconds", "0", "Waits on the radio module; a local run goes on at once."),
        intrinsic("dlys", 1, 1, "seconds", "0", "Waits on the radio module; a local run goes on at once."),
        intrinsic("cts", 3, 3, "arg1, arg2, arg3", "0 in a local run", "Service of the radio module."),
        intrinsic("ctq", 3, 3, "arg1, arg2, arg3", "0 in a local run", "Service of the radio module."),
        intrinsic("xmlis", 2, 2, "buffer, size", "1; 0 on failure", "Clears an XML buffer."),
        intrinsic("xmlde", 2, 2, "text, name", "where the element began; 0 if not found",
                  "Deletes an element from an XML text."),
        intrinsic("xmlse", 5, 5, "buffer, position, capacity, name, value", "position + inserted length; 0 on failure",
                  "Inserts an element with its value into an XML text."),
        intrinsic("xmlfe", 5, 5, "text, name buffer, name size, &content, &length", "end of the element; 0 on failure",
                  "Finds the first element of an XML text with its name and content."),
        intrinsic("xmlge", 4, 4, "text, name, &content, &length", "end of the element; 0 if not found",
                  "Finds an element by name and gives its content."),
        intrinsic("xmlgena", 3, 3, "text, name, &count", "the element's start; 0 if not found",
                  "Counts the attributes of an element."),
        intrinsic("xmlgea", 7, 7, "text, name, index, &name, &name length, &value, &value length",
                  "the element's start; 0 on failure", "Gives the index-th attribute (from 1) of an element."),
        intrinsic("xmldea", 3, 3, "text, name, index", "the element's start; 0 on failure",
                  "Deletes the index-th attribute (from 1) of an element."),
        intrinsic("xmlsea", 6, 6, "buffer, text, capacity, element, attribute, value", "the element's start; 0 on failure",
                  "Sets an attribute of an element."),
        intrinsic("b64e", 4, 4, "destination, capacity, source, length", "1 on success, 0 on failure",
                  "Encodes bytes as Base64 text, with CR LF after every 76 characters."),
        intrinsic("b64d", 3, 3, "text, destination, capacity", "number of decoded bytes; 0 on failure",
                  "Decodes Base64 text."),
        intrinsic("rst", 1, 1, "value", "0", "Exit request to the radio module; a local run writes GSMExit and goes on."),
        intrinsic("utrl", 0, 0, "", "0 in a local run", "Service of the radio module."),
        intrinsic("utsl", 0, 0, "", "0 in a local run", "Service of the radio module."),
        intrinsic("utc", 3, 3, "arg1, arg2, arg3", "0 in a local run", "Service of the radio module."),
        intrinsic("uts", 2, 2, "arg1, arg2", "0 in a local run", "Service of the radio module."),
        intrinsic("utr", 2, 2, "arg1, arg2", "0 in a local run", "Service of the radio module."),
        intrinsic("prtfdir", 1, 1, "value", "0 in a local run", "Output service of the radio module."),
    };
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
    };
    for (const auto &entry : modules)
        table.append(module(entry.name, entry.minArgs, entry.maxArgs, entry.family));
    return table;
}

} // namespace

const QList<IntrinsicEntry> &All() {
    static const QList<IntrinsicEntry> table = makeTable();
    return table;
}

const IntrinsicEntry *Find(const QString &name) {
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byName;
        for (qsizetype i = 0; i < All().size(); ++i)
            byName.insert(All().at(i).name, i);
        return byName;
    }();
    const auto it = index.constFind(name);
    return it == index.cend() ? nullptr : &All().at(*it);
}

QString CallForm(const IntrinsicEntry &entry) {
    if (entry.minArgs < 0)
        return entry.name + QStringLiteral("(...)");
    return entry.name + QLatin1Char('(') + entry.arguments + QLatin1Char(')');
}

QString ArgumentCount(const IntrinsicEntry &entry) {
    if (entry.minArgs < 0)
        return QStringLiteral("argument count not known");
    if (entry.maxArgs == 0)
        return QStringLiteral("no arguments");
    const QString unit = entry.maxArgs == 1 ? QStringLiteral("argument") : QStringLiteral("arguments");
    if (entry.minArgs == entry.maxArgs)
        return QStringLiteral("%1 %2").arg(entry.maxArgs).arg(unit);
    return QStringLiteral("%1 to %2 %3").arg(entry.minArgs).arg(entry.maxArgs).arg(unit);
}

QString CallTip(const IntrinsicEntry &entry) {
    return CallForm(entry) + QStringLiteral("  —  ") + ArgumentCount(entry) + QStringLiteral(", returns ") +
           entry.result + QLatin1Char('\n') + entry.description;
}

} // namespace IntrinsicHelp
