// TCandidatePopup: the list of candidates shown under the window while the
// text is typed.
//
// Takes: the window it belongs to (placed under it, as wide as its frame;
// above it where the screen ends below), the candidates' lines (display
// text, the matched part as a character range), or a message in their
// place.
// Hands on: which line is chosen (none, or one of the lines), and a click
// on a line (`SetClicked`).
// Invariants:
//  - The popup never takes the keyboard focus or activates itself: the
//    edit box keeps the focus and the input method goes on working; the
//    window moves the choice with `MoveChoice`.
//  - Entries are plain text, never markup; a line is cut to the width with
//    an ellipsis, and its matched part is drawn in the selection's colours.
//  - Each line's accessible name is the entry; the chosen line is the
//    selected item. The popup follows the desktop's font and colours (it is
//    a window of its own and does not take the form's font).
// Tests: tests/app/test_form_candidates.cpp.
#pragma once

#include <QListWidget>
#include <QString>
#include <functional>
#include <vector>

struct TCandidateLine {
    QString Text;
    int MatchStart = 0;  // in characters of Text
    int MatchLength = 0;
};

class TCandidatePopup : public QListWidget {
public:
    static constexpr int MaxLines = 10;

    explicit TCandidatePopup(QWidget* owner);

    // Shows the lines (at most MaxLines) under the owner, nothing chosen.
    void ShowLines(const std::vector<TCandidateLine>& lines);
    // Shows a message (a pattern the engine refuses) in the list's place.
    void ShowMessage(const QString& message);
    void Close();
    bool Open() const { return isVisible(); }

    // The chosen line, -1 for none; Down from none chooses the first line,
    // Up from the first chooses none again.
    int Choice() const;
    void MoveChoice(int step);
    bool ShowsMessage() const noexcept { return FMessage; }

    // Called with the line a click chose.
    void SetClicked(std::function<void(int)> clicked) { FClicked = std::move(clicked); }
    // Places the popup again (the owner moved or changed its size).
    void Follow();
    // Called after each paint of the lines (for the key-to-list figure).
    void SetPainted(std::function<void()> painted) { FPainted = std::move(painted); }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void Place(int rows);
    QWidget* FOwner;
    std::function<void(int)> FClicked;
    std::function<void()> FPainted;
    bool FMessage = false;
};
