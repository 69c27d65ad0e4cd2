/*
 * Converts between CP932 and QString with UTF-8 as the middle step, since the platform converters
 * work on UTF-8 bytes. The strict functions throw when a conversion fails, ToStoredWidgetText
 * returns nothing, and ToDisplayText falls back to a slower pass.
 */
#include "display_text.h"

#include "platform/encoding.h"
#include "platform/mbcs.h"
#include "platform/messages.h"

namespace {

// The view borrows the bytes, so a temporary such as text.toUtf8() may be passed only where the
// view is used up within the same full expression.
std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Character by character, so that one undefined code costs only itself.
QString ToDisplayTextSlow(std::string_view cp932)
{
    QString out;
    std::string utf8;
    for (std::size_t i = 0; i < cp932.size();) {
        const std::size_t n = DBCSCharLength(cp932, i);
        // Each piece is one character of n bytes; a failed one adds a single U+FFFD, and the loop
        // still moves on by n.
        if (TryCp932ToUtf8(cp932.substr(i, n), utf8))
            out += FromUtf8(utf8);
        else
            out += QChar(QChar::ReplacementCharacter);
        i += n;
    }
    return out;
}

}  // namespace

QString ToWidgetText(std::string_view cp932, const char* refusal)
{
    std::string utf8;
    if (!TryCp932ToUtf8(cp932, utf8)) throw EConvertError(refusal);
    return FromUtf8(utf8);
}

std::string ToListText(const QString& text)
{
    TStoredText stored;
    // Both cases raise the same error: a character CP932 lacks, and one it would store as another.
    if (!TryUtf8ToCp932Stored(View(text.toUtf8()), stored) || !stored.Changes.empty())
        throw EConvertError(PF_MsgNotCp932Chars);
    return std::move(stored.Cp932);
}

QString ToDisplayText(std::string_view cp932)
{
    std::string utf8;
    // The whole text is tried first, so only text with an undefined code pays for the slow pass.
    if (TryCp932ToUtf8(cp932, utf8)) return FromUtf8(utf8);
    return ToDisplayTextSlow(cp932);
}

std::optional<TStoredWidgetText> ToStoredWidgetText(const QString& text)
{
    // CP932 holds no character beyond the BMP, and a lone surrogate half is
    // no character at all (QString::toUtf8 would make it U+FFFD).
    for (const QChar c : text)
        if (c.isSurrogate()) return std::nullopt;
    TStoredText stored;
    if (!TryUtf8ToCp932Stored(View(text.toUtf8()), stored)) return std::nullopt;
    return TStoredWidgetText{FromUtf8(stored.Utf8), std::move(stored.Changes)};
}
