// The hints at start: what the user can do about a data file that was not
// written as q_card writes it, and about a desktop without a Japanese font.
//
// Takes: the list as loaded (absent when it could not be read), the data
// file's path, the program's path; the font families that support the
// Japanese writing system.
// Hands on: messages in Japanese, none when all is well. The data file's
// hint names what it looks like (UTF-8, LF line ends) and gives the command
// that brings it in, with the program's and the file's real paths quoted
// for a shell; the font hint names the Debian package to install.
// Invariants: nothing here reads, changes or writes a file: the list
// loads and stays exactly as it would without the hints.
// Tests: tests/app/test_form_files.cpp (dataFileHints, fontHint).
#pragma once

#include <QString>
#include <QStringList>

class TLightStrings;

QString DataFileHint(const TLightStrings& list, const QString& dataFile, const QString& program);
QString FontHint(const QStringList& japaneseFamilies);

// Both, for this program and the desktop's fonts.
QStringList StartHints(const TLightStrings* list, const QString& dataFile);
