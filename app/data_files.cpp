#include "app/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/data_folder.h"

QString DataFolder()
{
    const QByteArray programFolder = QFile::encodeName(QCoreApplication::applicationDirPath());
    return QFile::decodeName(QByteArray::fromStdString(DataFolderFor(programFolder.toStdString())));
}

std::string NativeFilePath(const QString& folder, const char* name)
{
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(name))).toStdString();
}
