// The window's commands driven by real key and mouse events: search and its
// repeat, PageUp/PageDown/double-click, the Ctrl field walk, the edit box's
// modified flag and change rules, and what may enter the edit box.
#include <QSignalSpy>
#include <QToolTip>
#include <vector>

#include "form_rig.h"

namespace {

// One user action, then the state it must leave.
struct Step {
    const char* action;  // as Perform (form_rig.h) takes it
    const char* list;    // entries top first, "|" between them
    // An empty string means that no entry is shown. Whether the panel is empty decides what
    // PageDown and Ctrl can do, so it is checked even after plain typing.
    const char* panel;
    const char* clip;  // the clipboard starts as "(start)"
    const char* edit;  // "[text]": all of it selected
    // True once the form's Changed() text is no longer empty. In the table it goes from false to
    // true when a search finds something or PageUp stores a text, and no later step sets it back.
    bool changed;
};

// One run of the window from a fresh start. The steps build on each other: an expected state
// depends on the steps before it, so inserting or removing one means tracing the rest again.
struct Scenario {
    const char* name;
    // The list at the start, top first. It becomes the data file that the form reads, before the
    // first step runs.
    QStringList entries;
    std::vector<Step> steps;
};

// "apple" occurs in the first and third entries but not in "grape", so a repeated search has to
// skip one entry to reach its second match. The constant must stay above Scenarios, which copies
// it during static initialization, in the order of definition.
const QStringList Fruit{"apple", "grape", "pineapple"};

// A search moves the entry it finds to the top, shows it in the panel, copies it to the clipboard
// and selects the searched text. In the first scenario the second Enter passes over "grape" and
// lifts "pineapple", giving "pineapple|apple|grape"; the third leaves that as it is. Where the
// text was typed on or clicked into, the next Enter begins at the top instead and finds
// "pineapple" there, and the Enter after it gives "apple|pineapple|grape". Rows that expect an
// unchanged clipboard show that PageUp and PageDown do not write to it.
const std::vector<Scenario> Scenarios = {
    {"repeat steps through the matches in list order",
     Fruit,
     {
         {"type:apple", "apple|grape|pineapple", "", "(start)", "apple", false},
         {"enter", "apple|grape|pineapple", "apple", "apple", "[apple]", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[apple]", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[apple]", true},
     }},
    {"typing after a search starts again at the top",
     Fruit,
     {
         {"type:appl", "apple|grape|pineapple", "", "(start)", "appl", false},
         {"enter", "apple|grape|pineapple", "apple", "apple", "[appl]", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[appl]", true},
         {"end", "pineapple|apple|grape", "pineapple", "pineapple", "appl", true},
         {"type:e", "pineapple|apple|grape", "pineapple", "pineapple", "apple", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[apple]", true},
         {"enter", "apple|pineapple|grape", "apple", "apple", "[apple]", true},
     }},
    {"a click into the text starts again at the top",
     Fruit,
     {
         {"type:apple", "apple|grape|pineapple", "", "(start)", "apple", false},
         {"enter", "apple|grape|pineapple", "apple", "apple", "[apple]", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[apple]", true},
         {"click", "pineapple|apple|grape", "pineapple", "pineapple", "apple", true},
         {"enter", "pineapple|apple|grape", "pineapple", "pineapple", "[apple]", true},
         {"enter", "apple|pineapple|grape", "apple", "apple", "[apple]", true},
     }},
    {"Enter on an empty box and a search that finds nothing change nothing",
     Fruit,
     {
         {"enter", "apple|grape|pineapple", "", "(start)", "", false},
         {"type:kiwi", "apple|grape|pineapple", "", "(start)", "kiwi", false},
         {"enter", "apple|grape|pineapple", "", "(start)", "[kiwi]", false},
     }},
    {"the search ignores the case of ASCII letters only",
     {"ＡＰＰＬＥ", "Apple"},
     {
         {"type:aPPLE", "ＡＰＰＬＥ|Apple", "", "(start)", "aPPLE", false},
         {"enter", "Apple|ＡＰＰＬＥ", "Apple", "Apple", "[aPPLE]", true},
     }},
    {"PageUp registers the text, also a second time",
     {"apple"},
     {
         {"pgup", "apple", "", "(start)", "", false},
         {"type:new", "apple", "", "(start)", "new", false},
         {"pgup", "new|apple", "new", "(start)", "", true},
         {"type:new", "new|apple", "new", "(start)", "new", true},
         {"pgup", "new|new|apple", "new", "(start)", "", true},
     }},
    {"PageDown takes the entry back for editing, PageUp registers it",
     {"apple", "grape"},
     {
         {"pgdn", "apple|grape", "", "(start)", "", false},
         {"type:grape", "apple|grape", "", "(start)", "grape", false},
         {"enter", "grape|apple", "grape", "grape", "[grape]", true},
         {"pgdn", "apple", "", "grape", "[grape]", true},
         {"end", "apple", "", "grape", "grape", true},
         {"type:s", "apple", "", "grape", "grapes", true},
         {"pgup", "grapes|apple", "grapes", "grape", "", true},
     }},
    {"after PageDown, Enter on the same text is a new search",
     {"apple", "grape"},
     {
         {"type:apple", "apple|grape", "", "(start)", "apple", false},
         {"enter", "apple|grape", "apple", "apple", "[apple]", true},
         {"pgdn", "grape", "", "apple", "[apple]", true},
         {"type:grape", "grape", "", "apple", "grape", true},
         {"pgup", "grape|grape", "grape", "apple", "", true},
         {"type:gr", "grape|grape", "grape", "apple", "gr", true},
         {"enter", "grape|grape", "grape", "grape", "[gr]", true},
         {"enter", "grape|grape", "grape", "grape", "[gr]", true},
         {"enter", "grape|grape", "grape", "grape", "[gr]", true},
     }},
    {"a double-click on the panel works as PageDown",
     {"apple", "grape"},
     {
         {"dbl", "apple|grape", "", "(start)", "", false},
         {"type:gra", "apple|grape", "", "(start)", "gra", false},
         {"enter", "grape|apple", "grape", "grape", "[gra]", true},
         {"dbl", "apple", "", "grape", "[grape]", true},
     }},
    {"deleting the whole text empties the panel",
     Fruit,
     {
         {"type:grape", "apple|grape|pineapple", "", "(start)", "grape", false},
         {"enter", "grape|apple|pineapple", "grape", "grape", "[grape]", true},
         {"bs", "grape|apple|pineapple", "", "grape", "", true},
         {"pgdn", "grape|apple|pineapple", "", "grape", "", true},
     }},
    {"Ctrl walks the fields split at commas and blanks",
     {"a,b c,d"},
     {
         {"type:b c", "a,b c,d", "", "(start)", "b c", false},
         {"enter", "a,b c,d", "a,b c,d", "a,b c,d", "[b c]", true},
         {"ctrl", "a,b c,d", "a,b c,d", "a", "[a]", true},
         {"ctrl", "a,b c,d", "a,b c,d", "b", "[b]", true},
         {"ctrl", "a,b c,d", "a,b c,d", "c", "[c]", true},
         {"ctrl", "a,b c,d", "a,b c,d", "d", "[d]", true},
         {"ctrl", "a,b c,d", "a,b c,d", "a", "[a]", true},
     }},
    {"a quoted field keeps its comma and blank",
     {"\"x, y\",z"},
     {
         {"type:z", "\"x, y\",z", "", "(start)", "z", false},
         {"enter", "\"x, y\",z", "\"x, y\",z", "\"x, y\",z", "[z]", true},
         {"ctrl", "\"x, y\",z", "\"x, y\",z", "x, y", "[x, y]", true},
         {"ctrl", "\"x, y\",z", "\"x, y\",z", "z", "[z]", true},
         {"ctrl", "\"x, y\",z", "\"x, y\",z", "x, y", "[x, y]", true},
     }},
    {"a trailing comma gives an empty field that empties the panel",
     {"a,"},
     {
         {"type:a", "a,", "", "(start)", "a", false},
         {"enter", "a,", "a,", "a,", "[a]", true},
         {"ctrl", "a,", "a,", "a", "[a]", true},
         {"ctrl", "a,", "", "", "", true},
         {"ctrl", "a,", "", "", "", true},
     }},
    {"a text without separators is one field",
     {"word"},
     {
         {"type:wo", "word", "", "(start)", "wo", false},
         {"enter", "word", "word", "word", "[wo]", true},
         {"ctrl", "word", "word", "word", "[word]", true},
         {"ctrl", "word", "word", "word", "[word]", true},
     }},
    {"a panel of blanks only has no field: Ctrl does nothing",
     {"   "},
     {
         {"type: ", "   ", "", "(start)", " ", false},
         {"enter", "   ", "   ", "   ", "[ ]", true},
         {"ctrl", "   ", "   ", "   ", "[ ]", true},
     }},
    {"after Ctrl on a panel of blanks, another entry's walk starts at its first field",
     {"a,b", "   "},
     {
         {"type:a", "a,b|   ", "", "(start)", "a", false},
         {"enter", "a,b|   ", "a,b", "a,b", "[a]", true},
         {"ctrl", "a,b|   ", "a,b", "a", "[a]", true},
         {"type:   ", "a,b|   ", "a,b", "a", "   ", true},
         {"enter", "   |a,b", "   ", "   ", "[   ]", true},
         {"ctrl", "   |a,b", "   ", "   ", "[   ]", true},
         {"type:a", "   |a,b", "   ", "   ", "a", true},
         {"enter", "a,b|   ", "a,b", "a,b", "[a]", true},
         {"ctrl", "a,b|   ", "a,b", "a", "[a]", true},
     }},
    {"Ctrl+Enter gives a line feed, which is no search",
     Fruit,
     {
         {"type:apple", "apple|grape|pineapple", "", "(start)", "apple", false},
         {"ctrl+enter", "apple|grape|pineapple", "", "(start)", "apple", false},
     }},
    {"Ctrl as the first key of Ctrl+C",
     {"ab cd"},
     {
         {"type:cd", "ab cd", "", "(start)", "cd", false},
         {"enter", "ab cd", "ab cd", "ab cd", "[cd]", true},
         {"ctrl+c", "ab cd", "ab cd", "ab", "[ab]", true},
         {"ctrl+c", "ab cd", "ab cd", "cd", "[cd]", true},
     }},
    {"after a search and Ctrl, Enter repeats the search for the field",
     {"k,1", "k2", "k3"},
     {
         {"type:k,", "k,1|k2|k3", "", "(start)", "k,", false},
         {"enter", "k,1|k2|k3", "k,1", "k,1", "[k,]", true},
         {"ctrl", "k,1|k2|k3", "k,1", "k", "[k]", true},
         {"enter", "k2|k,1|k3", "k2", "k2", "[k]", true},
     }},
    {"Japanese entries reach panel, clipboard and fields whole",
     {"りんご,apple", "東京,とうきょう"},
     {
         {"type:とう", "りんご,apple|東京,とうきょう", "", "(start)", "とう", false},
         {"enter", "東京,とうきょう|りんご,apple", "東京,とうきょう", "東京,とうきょう", "[とう]",
          true},
         {"ctrl", "東京,とうきょう|りんご,apple", "東京,とうきょう", "東京", "[東京]", true},
         {"ctrl", "東京,とうきょう|りんご,apple", "東京,とうきょう", "とうきょう", "[とうきょう]",
          true},
         {"pgdn", "りんご,apple", "", "とうきょう", "[東京,とうきょう]", true},
     }},
    // An entry holding a line feed (which the file's lines allow: only CR
    // ends a line) once put it into the edit box, and PageUp then stored it.
    {"a line break in an entry becomes a blank in the edit box",
     {"\"x\ny\",z"},
     {
         {"type:z", "\"x\ny\",z", "", "(start)", "z", false},
         {"enter", "\"x\ny\",z", "\"x\ny\",z", "\"x\ny\",z", "[z]", true},
         {"ctrl", "\"x\ny\",z", "\"x\ny\",z", "x y", "[x y]", true},
         {"pgdn", "", "", "x y", "[\"x y\",z]", true},
         {"pgup", "\"x y\",z", "\"x y\",z", "x y", "", true},
     }},
    {"markup in an entry is shown as it is",
     {"<b>bold</b>"},
     {
         {"type:bold", "<b>bold</b>", "", "(start)", "bold", false},
         {"enter", "<b>bold</b>", "<b>bold</b>", "<b>bold</b>", "[bold]", true},
     }},
};

}  // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data fills the table for
// the slot of the same name without that ending. The test function then runs once per row. Because
// the class with Q_OBJECT stands in a .cpp file, the moc output has to be included at the end.
class TestFormCommands : public QObject {
    Q_OBJECT

private slots:
    void scenarios_data();
    void scenarios();
    void enterNeverReachesEditBox();
    void editBoxRules_data();
    void editBoxRules();
    void onlyCp932EntersEditBox_data();
    void onlyCp932EntersEditBox();
    void undefinedBytesNeverChangeSilently_data();
    void undefinedBytesNeverChangeSilently();
    void pastesBecomeOneLine_data();
    void pastesBecomeOneLine();
    void longEntryFields();
    void refusalsAreShown();
    void storedFormsReplaceAtOnce_data();
    void storedFormsReplaceAtOnce();
    void ctrlRepeatsWhileHeld();
};

// The table carries just an index into Scenarios, so the struct itself need not pass through Qt's
// metatype system. The scenario's name becomes the row's name in the test output.
void TestFormCommands::scenarios_data()
{
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < Scenarios.size(); ++i)
        QTest::newRow(Scenarios[i].name) << static_cast<int>(i);
}

// Replays one scenario on its own window. A failed check returns from the function at once, so the
// steps after it are not run on a state that is already wrong.
void TestFormCommands::scenarios()
{
    QFETCH(int, row);
    const Scenario& scenario = Scenarios[static_cast<std::size_t>(row)];
    FormRig rig;
    rig.StartWith(scenario.entries);
    // The clipboard outlives the rig and may still hold text from an earlier row. The marker
    // occurs in no entry, so a step that wrongly copies something, or fails to copy, shows up.
    QGuiApplication::clipboard()->setText(QStringLiteral("(start)"));
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        Perform(rig, QString::fromUtf8(step.action));
        // The text names the step counted from one, as in "after step 2 (enter)", since a row's
        // name alone would not tell which of its steps failed.
        const QString at =
            QStringLiteral("after step %1 (%2)").arg(i + 1).arg(QString::fromUtf8(step.action));
        // The table's strings are UTF-8 bytes, so they are converted before comparing; the
        // Japanese scenarios depend on it.
        QVERIFY2(rig.List() == QString::fromUtf8(step.list),
                 qPrintable(at + ": list " + rig.List()));
        QVERIFY2(rig.panel->text() == QString::fromUtf8(step.panel),
                 qPrintable(at + ": panel " + rig.panel->text()));
        QVERIFY2(Clipboard() == QString::fromUtf8(step.clip),
                 qPrintable(at + ": clipboard " + Clipboard()));
        QVERIFY2(rig.Edit() == QString::fromUtf8(step.edit),
                 qPrintable(at + ": edit " + rig.Edit()));
        // empty() is the opposite of the flag, so the two must differ. With changed true, empty()
        // has to be false, and false != true passes; if both were true, a change would have been
        // missed.
        QVERIFY2(rig.form->Changed().empty() != step.changed, qPrintable(at + ": changed flag"));
        // Every entry in the table can be converted, so no step may raise a message. This covers a
        // search without a match too: "kiwi" leaves the list alone and says nothing.
        QVERIFY2(rig.messages.isEmpty(), qPrintable(at + ": message " + rig.messages.join(';')));
    }
    // Entries are never read as markup.
    QCOMPARE(rig.panel->textFormat(), Qt::PlainText);
}

// Enter is consumed by the search, whether or not there is a text.
void TestFormCommands::enterNeverReachesEditBox()
{
    FormRig rig;
    rig.StartWith(Fruit);
    // QLineEdit emits returnPressed when it handles Enter itself, so a count of zero shows that
    // the key was taken before it got there.
    QSignalSpy returns(rig.edit, &QLineEdit::returnPressed);
    // The box is still empty here, the case in which there is nothing to search for.
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QTest::keyClicks(rig.edit, QStringLiteral("grape"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // The keypad's Enter has a key code of its own, so it needs its own press.
    QTest::keyClick(rig.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(returns.count(), 0);
    // Proves that the search did run; without this check, a window that ignored Enter altogether
    // would pass as well.
    QCOMPARE(rig.panel->text(), QStringLiteral("grape"));
}

// Operations on the edit box and the modified flag and change count that
// must follow: user edits set the flag, the program's changes clear it, and
// the same text again is no change.
void TestFormCommands::editBoxRules_data()
{
    // An operation is a name, or a name and an argument with a colon between them, and they run in
    // the order given.
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<bool>("modified");
    // Counts textChanged signals, including those from the program's own changes.
    QTest::addColumn<int>("changes");
    QTest::newRow("typing sets the flag") << QStringList{"type:a"} << true << 1;
    QTest::newRow("the same text again is no change")
        << QStringList{"type:a", "set:a"} << true << 1;
    QTest::newRow("another text clears the flag") << QStringList{"type:a", "set:b"} << false << 2;
    QTest::newRow("clearing clears the flag") << QStringList{"type:a", "clear"} << false << 2;
    QTest::newRow("clearing an empty box is no change") << QStringList{"clear"} << false << 0;
    // SetText gives the first change with the flag off, and the Backspace gives the second and
    // turns it on. The row shows that the flag follows the last edit.
    QTest::newRow("deleting by hand sets the flag") << QStringList{"set:ab", "bs"} << true << 2;
    // Typing a, setting b, typing c and undoing make four changes. "mod:0" clears the flag just
    // before the undo, so the final true can come from the undo alone and not from the typed c.
    QTest::newRow("undo is an edit too")
        << QStringList{"type:a", "set:b", "type:c", "mod:0", "undo"} << true << 4;
    // Setting the flag by itself emits no textChanged: the single change counted is the one from
    // "set:a".
    QTest::newRow("the window sets the flag") << QStringList{"set:a", "mod:1"} << true << 1;
}

void TestFormCommands::editBoxRules()
{
    QFETCH(QStringList, operations);
    QFETCH(bool, modified);
    QFETCH(int, changes);
    // The edit box stands alone here, without the form, so no search or registration can alter its
    // text or flag.
    TEdit edit;
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    for (const QString& op : operations) {
        // Takes what follows the first colon, so "type:a" gives "a". For "clear", "bs" and "undo"
        // it is empty and not used.
        const QString arg = op.section(QLatin1Char(':'), 1);
        if (op.startsWith(QLatin1String("type:")))
            TypeText(&edit, arg);
        else if (op.startsWith(QLatin1String("set:")))
            edit.SetText(arg);
        else if (op == QLatin1String("clear"))
            edit.Clear();
        else if (op == QLatin1String("bs"))
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (op == QLatin1String("undo"))
            QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        else if (op.startsWith(QLatin1String("mod:")))
            edit.SetModified(arg == QLatin1String("1"));
    }
    // Just the end state is compared, so a row that is about a passing state has to stop there.
    QCOMPARE(edit.Modified(), modified);
    QCOMPARE(changed.count(), changes);
}

// A character that CP932 cannot hold never enters the edit box, typed or
// pasted; the text around it does when typed.
void TestFormCommands::onlyCp932EntersEditBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::newRow("Japanese and full-width text enters") << "東京ｶﾅ～－"
                                                         << ""
                                                         << "東京ｶﾅ～－";
    // Typed characters arrive one by one and are judged one by one, so the letters before and
    // after a refused character still enter.
    QTest::newRow("Hangul and accents are refused") << "a한éb"
                                                    << ""
                                                    << "ab";
    // In UTF-16 this character takes two code units. Neither half may stay behind, hence exactly
    // "xy".
    QTest::newRow("a character beyond the BMP is refused") << "x😀y"
                                                           << ""
                                                           << "xy";
    // A paste arrives as one piece, so "b" and "c" are refused together with the character between
    // them; compare the typed row with Hangul, where the neighbours enter.
    QTest::newRow("a paste that holds one is refused whole") << "a"
                                                             << "b한c"
                                                             << "a";
    QTest::newRow("a paste of CP932 text enters") << "a"
                                                  << "日本"
                                                  << "a日本";
}

void TestFormCommands::onlyCp932EntersEditBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    FormRig rig;
    rig.StartWith({});
    TypeText(rig.edit, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        // keyClick with a modifier presses Ctrl itself before V, which also triggers the field
        // walk. The panel is empty, so the walk has no field to copy and the text to be pasted
        // survives on the clipboard.
        QTest::keyClick(rig.edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(rig.edit->text(), text);
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    // The list was empty, so the registered text is its sole entry. Reading it back unchanged
    // shows that what the box accepted also survives being stored.
    QCOMPARE(rig.List(), text);
}

// An entry with bytes that are no CP932 characters (an undefined pair, a
// lone 0xFF or 0x80) is found, moved to the top and shown with a
// replacement mark; it is never put into the edit box or onto the clipboard
// in a changed form. Each command that could not take it says exactly that
// (once an English "cannot be shown", while it was shown), and the list
// keeps its bytes.
void TestFormCommands::undefinedBytesNeverChangeSilently_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("85 40") << QByteArray("\x85\x40");
    QTest::newRow("a lone FF") << QByteArray("\xFF");
    QTest::newRow("a lone 80") << QByteArray("\x80");
}

void TestFormCommands::undefinedBytesNeverChangeSilently()
{
    QFETCH(QByteArray, bad);
    // The three messages are compared word for word, so a changed wording in the program has to be
    // changed here too.
    const QString notForClipboard = QString::fromUtf8(
        "この項目にはコードページ932の文字でないバイトが含まれているため、クリップボードに入れられ"
        "ません");
    const QString fieldNotForEditBox = QString::fromUtf8(
        "このフィールドにはコードページ932の文字でないバイトが含まれているため、編集欄とクリップボ"
        "ードに入れられません");
    const QString notForEditBox = QString::fromUtf8(
        "この項目にはコードページ932の文字でないバイトが含まれているため、編集欄に移せません。項目"
        "は一覧に残してあります");
    FormRig rig;
    // The comma splits the entry into a field with the undefined bytes and a plain field "x", so
    // that one entry covers both a refused and an accepted Ctrl step. The ASCII "bad1" gives the
    // search something that can be typed.
    const QByteArray entry = bad + "bad1,x";
    // The file is written as raw bytes, because a QString could not hold them unchanged, and
    // before Start, which reads it. The entry goes below "other" so that its move to the top can
    // be seen.
    WriteBytes(rig.Path("q_data.txt"), "other\r\n" + entry + "\r\n");
    rig.Start();
    QGuiApplication::clipboard()->setText(QStringLiteral("(start)"));
    QTest::keyClicks(rig.edit, QStringLiteral("bad1"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // These three bytes are the UTF-8 form of U+FFFD, and one mark is expected in each row, also
    // for the two-byte pair. The literal is split because the b, a and d that follow are hex
    // digits and would be read as part of the escape.
    QCOMPARE(rig.panel->text(), QString::fromUtf8("\xEF\xBF\xBD"
                                                  "bad1,x"));
    // The panel's text is a converted copy; this compares the stored bytes, which must still be
    // the original ones.
    QCOMPARE(rig.form->Entries()->Get(0), entry.toStdString());
    QCOMPARE(Clipboard(), QStringLiteral("(start)"));
    QCOMPARE(rig.messages, QStringList{notForClipboard});
    // The first field holds the undefined bytes, so the walk reports it and leaves box and
    // clipboard alone, yet it moves on: the next Ctrl gives the second field.
    QTest::keyClick(rig.edit, Qt::Key_Control);
    QCOMPARE(rig.edit->text(), QStringLiteral("bad1"));  // the field stayed out
    QCOMPARE(rig.messages.last(), fieldNotForEditBox);
    QTest::keyClick(rig.edit, Qt::Key_Control);  // the next field converts
    QCOMPARE(rig.edit->text(), QStringLiteral("x"));
    // PageDown normally takes the entry out of the list. Here the box cannot take it, so it must
    // stay, or its bytes would be lost; the count of two below confirms that.
    QTest::keyClick(rig.edit, Qt::Key_PageDown);
    QCOMPARE(rig.messages.last(), notForEditBox);
    // One message each from Enter, the first Ctrl and PageDown. The second Ctrl succeeded and
    // added none.
    QCOMPARE(rig.messages.size(), 3);
    QCOMPARE(rig.form->Entries()->Count(), 2);
    // Closing the form writes the list, so the file is read after it. The entry now comes before
    // "other" because the search moved it up, and its bytes are those written at the start.
    rig.form->close();
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), entry + "\r\nother\r\n");
}

// A paste (Ctrl+V or Shift+Insert) never brings a line break into the edit
// box: each becomes one blank, and those at the paste's end are dropped. A
// pasted "multi\r\nline" was once stored with CR LF inside it (two entries
// at the next start), and "word\n" found nothing in "word here".
void TestFormCommands::pastesBecomeOneLine_data()
{
    QTest::addColumn<QString>("typed");  // '|' marks the cursor; none: at the end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF inside") << ""
                                  << "multi\r\nline"
                                  << "multi line";
    QTest::newRow("a trailing LF") << ""
                                   << "word\n"
                                   << "word";
    // The CR and the LF inside become one blank each, and the CR LF at the end is dropped, not
    // turned into a blank after "c".
    QTest::newRow("lone CR and LF, trailing CR LF") << ""
                                                    << "a\rb\nc\r\n"
                                                    << "a b c";
    // Two line feeds give two blanks: line breaks in a row are not merged.
    QTest::newRow("an empty line inside") << ""
                                          << "x\n\ny"
                                          << "x  y";
    // The whole paste counts as its own end, so nothing is left to insert and the text stays "ab".
    QTest::newRow("line breaks only") << "ab"
                                      << "\r\n\r\n"
                                      << "ab";
    // The last LF is dropped because it ends the paste, although "b" follows it in the box:
    // "1\n2\n" becomes "1 2" between "a" and "b".
    QTest::newRow("into the middle, trailing LF") << "a|b"
                                                  << "1\n2\n"
                                                  << "a1 2b";
    QTest::newRow("a line break and Hangul: refused whole") << "a"
                                                            << "b\n한"
                                                            << "a";
}

void TestFormCommands::pastesBecomeOneLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    // Both shortcuts get a window of their own, so the second paste does not meet text or entries
    // left by the first.
    for (const QKeyCombination paste : {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                                        QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
        FormRig rig;
        rig.StartWith({"word here"});
        const qsizetype bar = typed.indexOf(QLatin1Char('|'));
        // The mark is removed from a copy, since the second pass needs it in typed again. Its
        // index is also the cursor position wanted: in "a|b" it is 1, between the two letters.
        TypeText(rig.edit, QString(typed).remove(QLatin1Char('|')));
        if (bar >= 0) rig.edit->setCursorPosition(static_cast<int>(bar));
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(rig.edit, paste.key(), paste.keyboardModifiers());
        QCOMPARE(rig.edit->text(), text);
        // In rows with nothing typed, the paste itself has to set the flag; in the others the
        // typing has already done so.
        QVERIFY(rig.edit->Modified());
        // This row is about searching, so it ends with Enter in place of PageUp: had the line feed
        // stayed in the box, "word" would not be found in "word here". The continue goes on to the
        // other shortcut.
        if (text == QLatin1String("word")) {
            QTest::keyClick(rig.edit, Qt::Key_Return);
            QCOMPARE(rig.panel->text(), QStringLiteral("word here"));
            continue;
        }
        QTest::keyClick(rig.edit, Qt::Key_PageUp);
        rig.form->close();
        // The file must hold exactly two entries. A line break that slipped through would show
        // here as extra bytes.
        QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes({text, "word here"}));
    }
}

// Ctrl on an entry longer than the 4095 bytes that the field split reads:
// the double-byte character at the limit is left out whole (once it was cut
// in two, and Ctrl gave no field but a conversion error).
void TestFormCommands::longEntryFields()
{
    FormRig rig;
    // 4094 single-byte letters leave one byte before the limit of 4095. The next character takes
    // two bytes, 4095 and 4096, and so lies across it.
    const QString as(4094, QLatin1Char('A'));
    rig.StartWith({as + QString::fromUtf8("東京END")});
    // "END" lies beyond the limit, so finding it shows that the search reads the whole entry and
    // that the limit concerns just the field split.
    QTest::keyClicks(rig.edit, QStringLiteral("END"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QTest::keyClick(rig.edit, Qt::Key_Control);
    // There is no separator in the part that is read, so the walk's first field is that whole part
    // without the divided character.
    QCOMPARE(rig.edit->text(), as);
    QCOMPARE(Clipboard(), as);
    QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join(';')));
}

// A refusal is never silent: a paste refused for a character outside CP932
// and PageUp without a list beep and say why beside the edit box, and
// change nothing.
void TestFormCommands::refusalsAreShown()
{
    {
        // The two cases stand in blocks of their own so that the first window is gone before the
        // second one starts.
        FormRig rig;
        rig.StartWith({});
        TypeText(rig.edit, QStringLiteral("a"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("b한c"));
        QTest::keyClick(rig.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rig.edit->text(), QStringLiteral("a"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QString::fromUtf8("コードページ932で表せない文字を含むため、入力できません"));
        // Tooltips belong to the application and not to a window, so the text is dismissed here
        // and not left for the next check.
        QToolTip::hideText();
    }
    {
        FormRig rig;
        // A directory in place of the data file makes reading the list fail. It has to exist
        // before Start, which does the reading.
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("q_data.txt")));
        rig.Start();
        TypeText(rig.edit, QStringLiteral("new"));
        QTest::keyClick(rig.edit, Qt::Key_PageUp);
        // A PageUp that succeeds empties the box. Here the text must stay, or the user would lose
        // what could not be registered.
        QCOMPARE(rig.edit->text(), QStringLiteral("new"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString::fromUtf8("一覧を読み込めなかったため、登録できません"));
        QToolTip::hideText();
    }
}

// A character that CP932 stores as another is replaced in the box as it
// comes, typed, pasted or committed by an input method, and a note names
// the change: «10時〜12時» once came back from the list as «10時～12時»,
// and «¥500» as «\500», while the box showed what was typed.
void TestFormCommands::storedFormsReplaceAtOnce_data()
{
    // "type" and "paste" are named in the test; any other value takes the input method branch.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("note");
    // The end shared by all notes. A note is the list of replacements followed by this text.
    const QString tail = QString::fromUtf8(" に置き換えました (一覧にはこの文字で入ります)");
    // The replacement happens at the third character, and the rest is typed after it; the note
    // must still be showing when the typing is done.
    QTest::newRow("typed wave dash") << "type"
                                     << "10時〜12時"
                                     << "10時～12時" << QString::fromUtf8("「〜」→「～」") + tail;
    QTest::newRow("typed yen") << "type"
                               << "¥500"
                               << "￥500" << QString::fromUtf8("「¥」→「￥」") + tail;
    // The wave dash comes third and again last in the paste. Both are replaced, but the note names
    // it once, at its first place, and keeps the order of the text.
    QTest::newRow("pasted, each change named once")
        << "paste"
        << "‾−〜 ¢£¬—‖〜"
        << "￣－～ ￠￡￢―∥～"
        << QString::fromUtf8(
               "「‾」→「￣」、「−」→「－」、「〜」→「～」、「¢」→「￠」、「£」→「￡」、"
               "「¬」→「￢」、「—」→「―」、「‖」→「∥」") +
               tail;
    QTest::newRow("committed by an input method")
        << "commit"
        << "〜"
        << "～" << QString::fromUtf8("「〜」→「～」") + tail;
    // These ASCII characters are stored as they are, so the text stays the same. The empty note
    // stands for no tooltip at all.
    QTest::newRow("backslash and tilde stay") << "paste"
                                              << "\\~"
                                              << "\\~"
                                              << "";
}

void TestFormCommands::storedFormsReplaceAtOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QString, note);
    FormRig rig;
    rig.StartWith({"x"});
    QToolTip::hideText();
    // With a letter already in the box, the new text goes behind existing text, so replacing too
    // much or in the wrong place would show.
    TypeText(rig.edit, QStringLiteral("a"));
    if (how == QLatin1String("type")) {
        TypeText(rig.edit, given);
    } else if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(given);
        QTest::keyClick(rig.edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Input methods deliver finished text in an event without key presses, so a check made on
        // keys or on pasting alone would miss it. sendEvent returns after the event has been
        // handled, and the text can be compared right away.
        QInputMethodEvent event;
        event.setCommitString(given);
        QCoreApplication::sendEvent(rig.edit, &event);
    }
    QCOMPARE(rig.edit->text(), "a" + shown);
    // Replacing text can move the cursor. It must end up behind the new text, or further typing
    // would go into the wrong place.
    QCOMPARE(rig.edit->cursorPosition(), rig.edit->text().size());
    QVERIFY(rig.edit->Modified());
    // Checks both directions: a replacement must show a note, and a text taken as it is must not.
    QCOMPARE(QToolTip::isVisible(), !note.isEmpty());
    if (!note.isEmpty()) QCOMPARE(QToolTip::text(), note);
    QToolTip::hideText();
    // What the box shows is what the list holds, and what the clipboard
    // gets back from it.
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    // PageUp puts the text above "x" and empties the box, so the search below starts from a fresh
    // "a". That letter does not occur in "x", so the new entry is the one found.
    QCOMPARE(rig.List(), "a" + shown + "|x");
    TypeText(rig.edit, QStringLiteral("a"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(Clipboard(), "a" + shown);
    QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join(';')));
    rig.form->close();
    // The last place to compare is the file: it must hold the bytes of the replaced form, the same
    // that the box showed.
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes({"a" + shown, "x"}));
}

// Holding Ctrl steps on through the fields, as a held key repeats (the
// display repeats no modifier), and stops when Ctrl goes up; Ctrl held for
// Ctrl+C steps once only, however long it is held afterwards.
void TestFormCommands::ctrlRepeatsWhileHeld()
{
    FormRig rig;
    // Nine fields leave the walk room to go on past f4 before it would wrap round to f1.
    rig.StartWith({"f1 f2 f3 f4 f5 f6 f7 f8 f9"});
    QTest::keyClicks(rig.edit, QStringLiteral("f9"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // One key event each, with the modifiers a display reports for them.
    const auto hold = [&] {
        // keyClick would release the key at once, so press and release are sent apart. The events
        // are not marked as repeats, so any further step has to come from the program's own
        // timing.
        QTest::simulateEvent(rig.edit, true, Qt::Key_Control, Qt::ControlModifier, {}, false);
    };
    const auto release = [&] {
        QTest::simulateEvent(rig.edit, false, Qt::Key_Control, Qt::NoModifier, {}, false);
    };
    hold();
    // The first step happens on the press itself; no time has passed for a repeat.
    QCOMPARE(Clipboard(), QStringLiteral("f1"));
    // Getting from f1 to f4 takes three repeats. The wait handles events while it polls, which
    // lets them happen, and the long limit allows for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(Clipboard(), QStringLiteral("f4"), 10000);
    release();
    const QString last = Clipboard();
    // Gives a repeat still pending after the release time to show itself as a changed clipboard.
    QTest::qWait(300);
    QCOMPARE(Clipboard(), last);

    hold();
    // The new press steps once more from where the walk stood, so the value is read here and not
    // written out.
    const QString first = Clipboard();
    // Pressing C while Ctrl is down makes it a shortcut and must end the repeating. The copy takes
    // the selected field, which is already on the clipboard, so the clipboard still equals first
    // afterwards.
    QTest::simulateEvent(rig.edit, true, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"),
                         false);
    QTest::qWait(1200);  // beyond the repeat delay
    QCOMPARE(Clipboard(), first);
    // C goes up before Ctrl, as with a real shortcut, and no key is left held at the end.
    QTest::simulateEvent(rig.edit, false, Qt::Key_C, Qt::ControlModifier, {}, false);
    release();
}

// Provides main() with the application object that widgets, the clipboard and tooltips need, then
// runs the slots of the class.
QTEST_MAIN(TestFormCommands)
#include "test_form_commands.moc"
