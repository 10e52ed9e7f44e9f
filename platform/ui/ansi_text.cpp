#include "ui/ansi_text.h"

#include <QStringEncoder>

namespace ui {

namespace {

// Bytes of one character (or surrogate pair) in code page 936. Where the
// system offers no converter for it, every non-ASCII character counts two.
int ansiBytes(QStringView character)
{
    static const bool haveCodePage = QStringEncoder("windows-936").isValid();
    if (!haveCodePage)
        return character.front().unicode() < 0x80 ? 1 : 2;
    QStringEncoder encoder("windows-936");
    return static_cast<int>(QByteArray(encoder(character)).size());
}

qsizetype characterLength(const QString& text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

}  // namespace

int ansiLength(const QString& text)
{
    int bytes = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = characterLength(text, at);
        bytes += ansiBytes(QStringView(text).mid(at, length));
        at += length;
    }
    return bytes;
}

QString ansiFit(const QString& text, int budget)
{
    int bytes = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype length = characterLength(text, at);
        const int more = ansiBytes(QStringView(text).mid(at, length));
        if (bytes + more > budget)
            break;
        bytes += more;
        at += length;
    }
    return text.left(at);
}

}  // namespace ui
