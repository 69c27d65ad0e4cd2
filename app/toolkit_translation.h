// The toolkit's own texts in Japanese: the edit box's context menu, the
// buttons of message boxes and every other text that Qt itself shows.
//
// Takes: the application object and the folder of Qt's translations (by
// default the one Qt was installed with, where Debian's
// qt6-translations-l10n puts "qtbase_ja.qm").
// Hands on: a translator installed into the application, whatever the
// locale: every text of q_card is Japanese, and the toolkit's must match.
// Owns: nothing; the translator belongs to the application object.
// Invariants: when the file is missing or unreadable nothing is installed
// and the toolkit's texts stay as they were (English).
// Tests: tests/app/test_form_desktop.cpp (the edit box's menu, a message
// box's buttons, a folder without the file).
#pragma once

#include <QString>

class QCoreApplication;

// True when the translation was found and installed.
bool InstallToolkitTranslation(QCoreApplication& application, const QString& folder = QString());
