#include "outsidewords.h"

#include <algorithm>

namespace kv {

namespace {

const QChar kEllipsis(0x2026);
const QChar kUnreadable(0xFFFD);

bool breaksLine(char32_t u)
{
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028
        || u == 0x2029;
}

bool isControl(char32_t u)
{
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// Walks the text a character at a time (a pair of surrogates being one), handing each on as
// the reader sees it: '\n' for a line break, ' ' for a tab, "�" for a control character,
// nothing for a direction's mark, else the character. Stops when `take` says so.
template<class Take>
void readable(const QString &text, Take take)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (turnsDirection(c) || marksDirection(c)) {
            continue;
        } else if (breaksLine(u)) {
            // A CR LF pair is one break.
            if (u == u'\r' && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            u = u'\n';
        } else if (u == u'\t') {
            u = u' ';
        } else if (isControl(u) || c.isSurrogate()) {
            u = kUnreadable.unicode();
        }
        if (!take(u))
            return;
    }
}

void append(QString &out, char32_t u)
{
    if (QChar::requiresSurrogates(u)) {
        out += QChar(QChar::highSurrogate(u));
        out += QChar(QChar::lowSurrogate(u));
    } else {
        out += QChar(char16_t(u));
    }
}

// The text cut to `most` characters, its last one "…", never between two surrogates.
QString cut(QString text, int most)
{
    if (text.size() <= most)
        return text;
    qsizetype keep = std::max(0, most - 1);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text + kEllipsis;
}

} // namespace

bool turnsDirection(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool marksDirection(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C;
}

QString outsideWords(const QString &text, int most, bool *wasCut)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), qsizetype(most) + 2));
    bool blank = false;
    readable(text, [&](char32_t u) {
        if (u == u'\n' || (u < 0x10000 && QChar(char16_t(u)).isSpace())) {
            blank = !out.isEmpty();
            return true;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        append(out, u);
        // One past the room tells that the words go on.
        return out.size() <= most;
    });
    if (wasCut)
        *wasCut = out.size() > most;
    return cut(out, most);
}

QString outsideLines(const QString &text, int most, int mostLines, bool *wasCut)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), qsizetype(most) + 2));
    int lines = 1;
    bool more = false;
    readable(text, [&](char32_t u) {
        if (u == u'\n' && ++lines > mostLines) {
            more = true;
            return false;
        }
        append(out, u);
        return out.size() <= most;
    });
    if (wasCut)
        *wasCut = more || out.size() > most;
    if (out.size() > most)
        return cut(out, most);
    if (!more)
        return out;
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out + kEllipsis;
}

QString appendDetails(QString &message, const QString &words)
{
    bool cut = false;
    const QString shown = outsideWords(words, kOutsideWordsShown, &cut);
    if (shown.isEmpty())
        return {};
    message += QStringLiteral("\n\nDetails: ") + shown;
    return cut ? outsideWords(words, kOutsideWordsKept) : QString();
}

} // namespace kv
