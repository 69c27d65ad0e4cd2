// The sign that the window refused what the user asked for: a beep, as a
// refused key gets, and a short note beside the widget that says why.
//
// Takes: the widget the user was working in and the reason, in Japanese.
// Hands on: the beep and a tooltip under the widget; nothing else changes.
// Tests: tests/app/test_form_commands.cpp (refusalsAreShown).
#pragma once

#include <QString>

class QWidget;

void ShowRefusal(QWidget* widget, const QString& why);
