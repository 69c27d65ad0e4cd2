// The question asked at start when side files of the list lie beside it
// (lists that a save put there because another program had changed the
// data file).
//
// Takes: the side files' paths.
// Hands on: the user's choice: bring their entries into the list (those
// not in it yet, at its end; the files are then removed) or leave the
// files as they are.
// Invariants: the box never chooses for the user: Esc and closing the box
// leave the files, the choice that changes nothing.
// Tests: tests/app/test_form_files.cpp (sideFilesOffered).
#pragma once

#include <QStringList>
#include <functional>

class QWidget;

// Asks over the window `parent`; true: bring the entries in.
bool AskToBringInSideFiles(QWidget* parent, const QStringList& files);

using TSideFileAsker = std::function<bool(const QStringList& files)>;
