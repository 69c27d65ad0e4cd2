// The signs that the window refused or changed what the user gave: for a
// refusal a beep, as a refused key gets, and a short note beside the widget
// that says why; for a change the note alone, saying what changed.
//
// Takes: the widget the user was working in and the reason, in Japanese.
// Hands on: the beep (a refusal only) and a tooltip under the widget;
// nothing else changes.
// Tests: tests/app/test_form_commands.cpp (refusalsAreShown,
// storedFormsReplaceAtOnce).
#pragma once

#include <QString>

class QWidget;

void ShowRefusal(QWidget* widget, const QString& why);
void ShowNote(QWidget* widget, const QString& what);
