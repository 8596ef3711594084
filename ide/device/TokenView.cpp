// TokenView.cpp - the texts of the token view.
#include "TokenView.h"

namespace TokenView {

// Control bytes (the texts' terminators, line feeds inside strings) have no glyph in most fonts:
// they are written as C escapes (\0, \n, \xNN), and a backslash as \\, so that the view stays
// readable and every byte can still be told.
QString RawText(const QByteArray &tokens) {
    QString text;
    text.reserve(tokens.size() + tokens.size() / 4);
    for (const char byte : tokens) {
        const auto code = static_cast<unsigned char>(byte);
        switch (code) {
        case 127: text += QLatin1Char('\n'); break;
        case 0: text += QLatin1String("\\0"); break;
        case '\t': text += QLatin1String("\\t"); break;
        case '\n': text += QLatin1String("\\n"); break;
        case '\r': text += QLatin1String("\\r"); break;
        case '\\': text += QLatin1String("\\\\"); break;
        default:
            if (code < 0x20)
                text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
            else
                text += QChar(code);
        }
    }
    return text;
}

QString ReadableText(const QString &listing) {
    // Lines short enough for the output column beside the scripts.
    static const QString legend = QStringLiteral(
        "Readable token view (Run > Readable Token View off: the buffer)\n"
        "  LINE    the line of the script the token comes from\n"
        "  OFFSET  where the token starts in the token buffer\n"
        "  CODE    its code in hexadecimal and as a character\n"
        "  TOKEN   the keyword or operator; identifier, string and constant\n"
        "          tokens with their text (a constant: value, nibbles)\n"
        "  Line markers (7F) are counted in LINE, not listed; the end\n"
        "  code (FF) and the padding come last.\n"
        "\n");
    return legend + listing;
}

} // namespace TokenView
