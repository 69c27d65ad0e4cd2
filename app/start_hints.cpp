#include "start_hints.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <algorithm>

#include "entries/data_file_look.h"

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A word for a POSIX shell: in single quotes, each ' written as '\''.
QString ShellWord(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Looks(const TDataFileLook& look)
{
    if (look.Utf8 && look.LfOnly)
        return Text(
            "UTF-8 で書かれ、改行が LF だけのため、全体が一つの項目として読まれ、"
            "文字化けして見えます。");
    if (look.Utf8)
        return Text("UTF-8 で書かれているため、コードページ932 として読むと文字化けして見えます。");
    return Text("改行が LF だけのため、全体が一つの項目として読まれています。");
}

}  // namespace

QString DataFileHint(const TLightStrings& list, const QString& dataFile, const QString& program)
{
    const auto size = QFileInfo(dataFile).size();
    const TDataFileLook look =
        LookAtDataFile(list, static_cast<std::uint64_t>(std::max<qint64>(size, 0)));
    if (!look.Utf8 && !look.LfOnly) return {};
    QString command = ShellWord(program) + QStringLiteral(" --import ") + ShellWord(dataFile) +
                      QStringLiteral(" --replace");
    if (!look.Utf8 && look.Cp932) command += QStringLiteral(" --cp932");
    return Text("一覧のファイル ") + dataFile + Text(" は、") + Looks(look) +
           Text(
               "ファイルはそのままにしてあります。\n"
               "q_card の一覧 (コードページ932、改行は CR LF) にするには、q_card "
               "を閉じてから次のコマンドを実行してください:\n\n") +
           command;
}

QString FontHint(const QStringList& japaneseFamilies)
{
    if (!japaneseFamilies.isEmpty()) return {};
    return Text(
        "日本語を表示できるフォントが見つからないため、日本語の文字が四角で表示されます。\n"
        "Debian では、次のコマンドでフォントを入れてから q_card を起動し直してください:\n\n"
        "sudo apt install fonts-ipafont-gothic\n\n"
        // The lines above show as boxes too, without such a font.
        "No font for Japanese text was found: install fonts-ipafont-gothic.");
}

QStringList StartHints(const TLightStrings* list, const QString& dataFile)
{
    QStringList hints;
    if (list)
        hints << DataFileHint(*list, QFileInfo(dataFile).absoluteFilePath(),
                              QCoreApplication::applicationFilePath());
    hints << FontHint(QFontDatabase::families(QFontDatabase::Japanese));
    hints.removeAll(QString());
    return hints;
}
