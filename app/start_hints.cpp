/*
 * Builds the messages shown after the list has loaded. Each hint function returns an empty string
 * when it has nothing to say, and StartHints drops those. The data file is judged from the loaded
 * list together with its size on disk.
 */
#include "start_hints.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <algorithm>

#include "entries/data_file_look.h"
#include "messages.h"

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A word for a POSIX shell: in single quotes, each ' written as '\''.
QString ShellWord(const QString& word)
{
    QString quoted = word;
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Needs Utf8 or LfOnly set, which DataFileHint checks first; the last return therefore means LF
// alone.
QString Looks(const TDataFileLook& look)
{
    if (look.Utf8 && look.LfOnly) return Text(QC_MsgLooksUtf8Lf);
    if (look.Utf8) return Text(QC_MsgLooksUtf8);
    return Text(QC_MsgLooksLf);
}

}  // namespace

QString DataFileHint(const TLightStrings& list, const QString& dataFile, const QString& program)
{
    const auto size = QFileInfo(dataFile).size();
    // A negative size would wrap to a huge unsigned number, so it counts as 0.
    const TDataFileLook look =
        LookAtDataFile(list, static_cast<std::uint64_t>(std::max<qint64>(size, 0)));
    if (!look.Utf8 && !look.LfOnly) return {};
    QString command = ShellWord(program) + QStringLiteral(" --import ") + ShellWord(dataFile) +
                      QStringLiteral(" --replace");
    // UTF-8 wins over Cp932: only a file with LF line ends that is not UTF-8 can get this switch.
    if (!look.Utf8 && look.Cp932) command += QStringLiteral(" --cp932");
    return Text(QC_MsgDataFileHead) + dataFile + Text(QC_MsgDataFileIs) + Looks(look) +
           Text(QC_MsgDataFileTail) + command;
}

QString FontHint(const QStringList& japaneseFamilies)
{
    if (!japaneseFamilies.isEmpty()) return {};
    return Text(QC_MsgNoJapaneseFont);
}

QStringList StartHints(const TLightStrings* list, const QString& dataFile)
{
    QStringList hints;
    // The absolute path keeps the command valid from whichever folder it is run.
    if (list)
        hints << DataFileHint(*list, QFileInfo(dataFile).absoluteFilePath(),
                              QCoreApplication::applicationFilePath());
    hints << FontHint(QFontDatabase::families(QFontDatabase::Japanese));
    hints.removeAll(QString());
    return hints;
}
