/*
 * Loads Qt's Japanese texts from a folder and installs them for the application.
 */
#include "toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

bool InstallToolkitTranslation(QCoreApplication& application, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>(&application);
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // On failure the unique_ptr deletes the translator, which also detaches it from its parent.
    if (!translator->load(QStringLiteral("qtbase_ja"), from)) return false;
    return QCoreApplication::installTranslator(translator.release());
}
