// TCtrlRepeat: the key repeat that the display does not send for a held
// modifier (X11 repeats no Ctrl), so that holding Ctrl steps on through the
// fields as a held key repeats.
//
// Takes: Ctrl's key-down in the edit box (and whether the platform sent it
// as a repeat), and every event that ends holding it alone: Ctrl's key-up,
// another key, the loss of focus.
// Hands on: calls of `step` after the desktop's repeat delay and then at
// its repeat rate (from the X server's keyboard settings; elsewhere the
// toolkit's rate after half a second).
// Invariants: a step comes only while Ctrl is held at that moment, as the
// display itself reports (a key-up that never arrived cannot make it run
// on); never after another key went down; never when the desktop's key
// repeat is off; and not at all during a press that the platform repeats
// itself.
// Tests: tests/app/test_form_commands.cpp (ctrlRepeatsWhileHeld),
// tests/e2e/run_input_and_save.sh (the X server's own repeat).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class TCtrlRepeat : public QObject {
public:
    TCtrlRepeat(std::function<void()> step, QObject* parent);

    void Pressed(bool platformRepeat);
    void Stop();

private:
    void Tick();

    std::function<void()> FStep;
    QTimer FTimer;
    int FIntervalMs = 0;
};
