// TEdit: the edit box with the modified flag and change rules the commands
// rely on, which differ from QLineEdit's own.
//
// Takes: the user's typing and pasting, and the program's SetText/Clear.
// Hands on: `textChanged` (the change event) after every real change of the
// text, by the user or the program; `Modified()`.
// Invariants:
//  - Modified() is set by every edit of the user (typing, deleting, pasting,
//    undo), cleared by SetText with a different text and by Clear, and
//    otherwise changed only by SetModified. (QLineEdit's own flag is set by
//    clear() and cleared by setText() with the same text; it is not used.)
//  - SetText with the text the box already holds is no change: no change
//    event, the flag stays.
//  - The text is one line (the rule of one_line.h), whether the user or
//    the program puts it there: it never holds CR or LF.
//  - Only text that CP932 can hold enters by the user's hand: an edit that
//    would bring in any other character is refused whole, with a beep and
//    a note that says why.
//  - The box shows what the list will hold: an edit (typing, a paste, a
//    drop, an input method's commit) that brings in a character that CP932
//    stores as another (〜, ¥, platform/encoding.h) has it replaced at once
//    by the stored one, and a note names each change (「〜」→「～」).
//  - Texts longer than QLineEdit's default limit of 32767 are not cut.
// Tests: tests/app/test_form_commands.cpp (EditBoxRules, storedFormsReplaceAtOnce
// and the scenarios).
#pragma once

#include <QLineEdit>

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);

    bool Modified() const noexcept { return FModified; }
    void SetModified(bool modified) noexcept { FModified = modified; }
    void SetText(const QString& text);
    void Clear();

private:
    bool FModified = false;
};
