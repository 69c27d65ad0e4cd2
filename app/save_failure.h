// What the user may do when the list could not be saved at exit.
//
// Takes: the fault's message (the file's path and the reason).
// Hands on: the user's choice: save again (after freeing space, say), close
// without saving (the data file stays as it was), or keep the window open
// with every change still in it.
// Invariants: the box never chooses for the user: Esc and closing the box
// keep the window open, the one choice that loses nothing.
// Tests: tests/app/test_form_files.cpp (failedSave),
// tests/e2e/run_input_and_save.sh (the real box over a full disk).
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class TSaveChoice { Retry, CloseWithoutSaving, StayOpen };

// Asks over the window `parent`; what the window uses unless told otherwise.
TSaveChoice AskAfterFailedSave(QWidget* parent, const QString& fault);

using TSaveFailureAsker = std::function<TSaveChoice(const QString& fault)>;
