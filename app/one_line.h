// The line-break rule for text entering the edit box.
//
// Takes: the edit box's text after an edit of the user's (a paste, a drop,
// typing) with the cursor where the edit left it, or a text the program
// puts into the box.
// Hands on: the text as one line: each line break (CR LF, a lone CR, a lone
// LF) becomes one blank, as in a one-line edit box, except the line breaks
// that end right at the cursor (the end of what was just pasted or dropped;
// the end of a text the program sets), which are dropped.
// Invariants: the result holds neither CR nor LF, so an entry registered
// from the box is always one line; a text without line breaks comes back
// unchanged, its cursor too.
// Tests: tests/app/test_form_commands.cpp (pastesBecomeOneLine, and an
// entry with a line feed in the scenarios), tests/e2e/run_input_and_save.sh
// (a real clipboard).
#pragma once

#include <QString>

QString OneLine(const QString& text, qsizetype& cursor);
// The same with the cursor at the end: for texts the program sets.
QString OneLine(const QString& text);
