/*
 * Turns the answers of platform/data_folder.h into Qt strings and reports them. Paths cross as the
 * file system's own bytes, through QFile's encodeName and decodeName, while notes and refusals are
 * read as UTF-8. OpenDataPlace fills the TDataPlace that AnnounceDataPlace then shows; both folder
 * lookups start from the application object's path.
 */
#include "app/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <cstdio>

#include "platform/data_folder.h"

namespace {

QString Path(const std::string& native)
{
    return QFile::decodeName(QByteArray::fromStdString(native));
}

}  // namespace

TDataPlace OpenDataPlace()
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const TDataFolder folder = OpenDataFolder(program.toStdString());
    TDataPlace place{Path(folder.Path), {}, QString::fromStdString(folder.Refusal)};
    for (const std::string& note : folder.Notes) place.Notes << QString::fromStdString(note);
    return place;
}

bool AnnounceDataPlace(const TDataPlace& place)
{
    const QString title = QStringLiteral("q_card");
    // A refusal wins over notes: with both set, only the refusal is reported.
    if (!place.Refusal.isEmpty()) {
        std::fprintf(stderr, "q_card: %s\n", place.Refusal.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, title, place.Refusal);
        return false;
    }
    if (place.Notes.isEmpty()) return true;
    for (const QString& note : place.Notes)
        std::fprintf(stderr, "q_card: %s\n", note.toLocal8Bit().constData());
    QMessageBox::information(nullptr, title, place.Notes.join(QStringLiteral("\n\n")));
    return true;
}

QString DataFolder()
{
    // DataFolderFor is given the folder holding the executable, OpenDataFolder the executable's
    // own path.
    const QByteArray programFolder = QFile::encodeName(QCoreApplication::applicationDirPath());
    return Path(DataFolderFor(programFolder.toStdString()));
}

std::string NativeFilePath(const QString& folder, const char* name)
{
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(name))).toStdString();
}
