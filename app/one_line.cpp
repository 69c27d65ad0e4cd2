/*
 * Copies the text in one pass, turning line breaks into blanks and carrying the cursor over to the
 * matching place in the result.
 */
#include "one_line.h"

namespace {

bool IsBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

}  // namespace

QString OneLine(const QString& text, qsizetype& cursor)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) return text;
    QString out;
    out.reserve(text.size());
    qsizetype mapped = -1;  // the cursor in `out`, once passed
    for (qsizetype i = 0; i < text.size();) {
        if (i == cursor) mapped = out.size();
        if (!IsBreak(text[i])) {
            out += text[i++];
            continue;
        }
        // A run of line breaks, CR LF counting as one.
        qsizetype end = i, breaks = 0;
        while (end < text.size() && IsBreak(text[end])) {
            end += text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
            ++breaks;
        }
        // For "a\r\nb" with the cursor at 3, the run ends there and is dropped: "ab", cursor 1.
        // With the cursor at 4 it becomes one blank: "a b", cursor 3.
        if (end != cursor) out += QString(breaks, u' ');
        if (cursor > i && cursor < end) mapped = out.size();
        i = end;
    }
    cursor = mapped < 0 ? out.size() : mapped;
    return out;
}

QString OneLine(const QString& text)
{
    qsizetype cursor = text.size();
    return OneLine(text, cursor);
}
