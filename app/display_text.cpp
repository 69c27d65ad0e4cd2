#include "display_text.h"

#include "platform/encoding.h"
#include "platform/mbcs.h"

namespace {

// Character by character, so that one undefined code costs only itself.
QString ToDisplayTextSlow(std::string_view cp932)
{
    QString out;
    std::string utf8;
    for (std::size_t i = 0; i < cp932.size();) {
        const std::size_t n = DBCSCharLength(cp932, i);
        if (TryCp932ToUtf8(cp932.substr(i, n), utf8))
            out += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToListText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString ToDisplayText(std::string_view cp932)
{
    std::string utf8;
    if (TryCp932ToUtf8(cp932, utf8))
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return ToDisplayTextSlow(cp932);
}

bool FitsCp932(const QString& text)
{
    // A lone surrogate half is no character at all; QString::toUtf8 would
    // turn it into U+FFFD and let it through.
    for (const QChar c : text)
        if (c.isSurrogate()) return false;
    const QByteArray utf8 = text.toUtf8();
    std::string cp932;
    return TryUtf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                          cp932);
}
