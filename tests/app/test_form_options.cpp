// The popup menu of the result panel: always-on-top, the clipboard monitor
// with its timer, and the fuzzy search mode, driven through the menu's
// actions and real key events.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "form_rig.h"

namespace {

// One row holds an action and the whole state expected right after it, so a value that must not
// change is spelled out again in the next row.
struct OptionStep {
    const char* action;  // as Perform (form_rig.h) takes it
    // The complete window title, decoded as UTF-8 before the comparison; a line break in the
    // copied text is expected in it unaltered.
    const char* caption;
    bool onTop;    // K1's mark and the stay-on-top state
    bool monitor;  // K3's mark and the timer running
};

// The steps run in order on one window, so each starts from the state the previous one left. The
// name becomes the tag of the test row.
struct OptionScenario {
    const char* name;
    std::vector<OptionStep> steps;
};

// Copying alone never changes the caption here; only a tick with K3 on does. With the single entry
// "a,b c,d" that options() starts with, typing "b c" and Enter copies the whole entry, and the
// Ctrl step then copies its part "a". Switching K3 off puts the caption back to "q_card" but does
// not forget the text last shown, so "abc" stays hidden until another text arrives. An empty text
// counts as a change only after a non-empty one: nothing is shown at the start, but '' after
// 'abc'.
const std::vector<OptionScenario> OptionScenarios = {
    {"the monitor shows a copied text at the next tick",
     {
         {"clip:abc", "q_card", false, false},
         {"tick", "q_card", false, false},
         {"k3", "q_card", false, true},
         {"tick", "q_card 'abc'", false, true},
         {"clip:two\nlines", "q_card 'abc'", false, true},
         {"tick", "q_card 'two\nlines'", false, true},
     }},
    {"a search and a Ctrl step show what they copied",
     {
         {"k3", "q_card", false, true},
         {"type:b c", "q_card", false, true},
         {"enter", "q_card", false, true},
         {"tick", "q_card 'a,b c,d'", false, true},
         {"ctrl", "q_card 'a,b c,d'", false, true},
         {"tick", "q_card 'a'", false, true},
     }},
    {"an empty clipboard leaves the caption as it is",
     {
         {"clip:", "q_card", false, false},
         {"k3", "q_card", false, true},
         {"tick", "q_card", false, true},
     }},
    {"switched off and on again, the same text is not shown again",
     {
         {"clip:abc", "q_card", false, false},
         {"k3", "q_card", false, true},
         {"tick", "q_card 'abc'", false, true},
         {"k3", "q_card", false, false},
         {"k3", "q_card", false, true},
         {"tick", "q_card", false, true},
         {"clip:xyz", "q_card", false, true},
         {"tick", "q_card 'xyz'", false, true},
     }},
    {"a picture reads as the empty text",
     {
         {"clip:abc", "q_card", false, false},
         {"k3", "q_card", false, true},
         {"tick", "q_card 'abc'", false, true},
         {"image", "q_card 'abc'", false, true},
         {"tick", "q_card ''", false, true},
     }},
    {"always-on-top toggles its mark and the state together",
     {
         {"k1", "q_card", true, false},
         {"k1", "q_card", false, false},
         {"k1", "q_card", true, false},
     }},
};

// The pointers are null until StartOptions has run. They point to children of the form, so they
// are valid only as long as it exists and must not be deleted here.
struct OptionRig : FormRig {
    QMenu* menu = nullptr;
    QAction* k1 = nullptr;
    QAction* k2 = nullptr;
    QAction* k3 = nullptr;
    QTimer* timer = nullptr;

    // StartWith has to come first, because the lookups search the children of the form it creates.
    // findChild matches both type and object name and gives null otherwise, so renaming one of
    // these objects in the form fails the check here.
    void StartOptions(const QStringList& entries)
    {
        StartWith(entries);
        menu = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        k1 = form->findChild<QAction*>(QStringLiteral("K1"));
        k2 = form->findChild<QAction*>(QStringLiteral("K2"));
        k3 = form->findChild<QAction*>(QStringLiteral("K3"));
        timer = form->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(menu && k1 && k2 && k3 && timer);
    }
};

}  // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table, and its partner
// then runs once per row. Each run builds its own rig, so no marks, list or caption carry over
// from one row to the next.
class TestFormOptions : public QObject {
    Q_OBJECT

private slots:
    void menuAtStart();
    void options_data();
    void options();
    void captionSetOnlyOnChange();
    void fuzzySearch_data();
    void fuzzySearch();
    void fuzzyRepeatStepsThroughMatches();
    void onTopKeepsTheEditBoxAndTheRepeat();
};

void TestFormOptions::menuAtStart()
{
    OptionRig rig;
    rig.StartOptions({});
    // Gathered in menu order and compared as a whole, so a missing, additional or moved item fails
    // as well as a changed text.
    QStringList texts;
    for (const QAction* action : rig.menu->actions()) {
        texts << action->text();
        QVERIFY(action->isCheckable() && !action->isChecked());
        QVERIFY(action->shortcut().isEmpty());
    }
    // the three items of the stored layout, then romaji search and the
    // candidates while typing
    QCOMPARE(texts, (QStringList{"最前面表示", "あいまい検索", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示", "ローマ字検索",
                                 "候補一覧"}));
    // The timer stands still while K3 is off; its interval of 200 ms is set beforehand, so the
    // monitor looks at most about five times a second.
    QVERIFY(!rig.timer->isActive());
    QCOMPARE(rig.timer->interval(), 200);
    // With this policy Qt emits a signal for a context menu request instead of handling it in the
    // panel, which leaves it to the form to open the menu.
    QCOMPARE(rig.panel->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestFormOptions::options_data()
{
    // A row carries just the index of its scenario; options() looks the steps up in the same
    // vector.
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < OptionScenarios.size(); ++i)
        QTest::newRow(OptionScenarios[i].name) << static_cast<int>(i);
}

void TestFormOptions::options()
{
    QFETCH(int, row);
    const OptionScenario& scenario = OptionScenarios[static_cast<std::size_t>(row)];
    OptionRig rig;
    rig.StartOptions({"a,b c,d"});
    // Remembered before the first step, as the reference for the comparison after each one. A
    // widget has no window handle until its native window is created, hence the check.
    QWindow* const nativeWindow = rig.form->windowHandle();
    QVERIFY(nativeWindow);
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const OptionStep& step = scenario.steps[i];
        const QString action = QString::fromUtf8(step.action);
        Perform(rig, action);
        // Steps are counted from 1 in the failure text, so step 1 is the first row of the
        // scenario.
        const QString at = QStringLiteral("after step %1 (%2)").arg(i + 1).arg(action);
        QVERIFY2(rig.form->windowTitle() == QString::fromUtf8(step.caption),
                 qPrintable(at + ": " + rig.form->windowTitle()));
        QVERIFY2(rig.k1->isChecked() == step.onTop, qPrintable(at + ": K1"));
        // The flag lives on the native window, which stays the same one.
        QVERIFY2(rig.form->windowHandle() == nativeWindow,
                 qPrintable(at + ": a new native window"));
        // Read from the native window rather than from the widget, so K1's mark alone cannot
        // satisfy this check.
        QVERIFY2(bool(nativeWindow->flags() & Qt::WindowStaysOnTopHint) == step.onTop,
                 qPrintable(at + ": on top"));
        QVERIFY2(rig.k3->isChecked() == step.monitor, qPrintable(at + ": K3"));
        QVERIFY2(rig.timer->isActive() == step.monitor, qPrintable(at + ": timer"));
        QVERIFY2(rig.form->isVisible(), qPrintable(at + ": window hidden"));
    }
    QVERIFY(rig.messages.isEmpty());
}

// With the clipboard unchanged, further ticks do not set the caption again.
void TestFormOptions::captionSetOnlyOnChange()
{
    OptionRig rig;
    rig.StartOptions({});
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    rig.k3->trigger();
    // Attached after K3 is switched on, so it counts only what the ticks do: the first one shows
    // "abc", the other two find the same text, which makes one signal.
    QSignalSpy titles(rig.form.get(), &QWidget::windowTitleChanged);
    rig.Tick();
    rig.Tick();
    rig.Tick();
    QCOMPARE(titles.count(), 1);
}

// One Enter with the fuzzy mode on or off: the entry found (panel) and the
// message shown, if any.
void TestFormOptions::fuzzySearch_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("half-width katakana finds full-width")
        << QStringList{"ガイ", "ガイド"} << true << "ｶﾞｲﾄﾞ"
        << "ガイド"
        << "";
    QTest::newRow("ASCII finds full-width letters") << QStringList{"ab", "ＡＢＣ"} << true << "abc"
                                                    << "ＡＢＣ"
                                                    << "";
    // Both entries match here, so the first in the list wins. The match may lie inside an entry
    // and ignores case: "a.c" fits the "A.C" in "xA.Cx".
    QTest::newRow("fuzzy: a dot matches any character")
        << QStringList{"xA.Cx", "abc"} << true << "a.c"
        << "xA.Cx"
        << "";
    QTest::newRow("fuzzy: the dot finds abc") << QStringList{"abd", "abc"} << true << "a.c"
                                              << "abc"
                                              << "";
    // The order is reversed against the fuzzy row: a dot standing for any character would stop at
    // "abc", while the plain search passes it and finds "A.C", also ignoring case.
    QTest::newRow("plain: a dot is a dot") << QStringList{"abc", "xA.Cx"} << false << "a.c"
                                           << "xA.Cx"
                                           << "";
    QTest::newRow("the only entry") << QStringList{"only"} << true << "onl"
                                    << "only"
                                    << "";
    QTest::newRow("the last entry") << QStringList{"x", "y", "last"} << true << "las"
                                    << "last"
                                    << "";
    QTest::newRow("an empty list") << QStringList{} << true << "abc"
                                   << ""
                                   << "";
    QTest::newRow("a pattern error") << QStringList{"ab"} << true << "(ab"
                                     << ""
                                     << "右(閉じ)括弧が必要です";
    // x* also matches the empty text, so an entry without any x is a match and the first one, "p",
    // is found.
    QTest::newRow("x* matches every entry") << QStringList{"p", "q"} << true << "x*"
                                            << "p"
                                            << "";
}

void TestFormOptions::fuzzySearch()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, fuzzy);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(QString, message);
    OptionRig rig;
    rig.StartOptions(entries);
    // Set before the Enter, since a successful search puts its own text on the clipboard.
    QGuiApplication::clipboard()->setText(ClipboardBeforeLookup);
    // A new window starts with K2 unchecked, so one trigger switches the mode on; the comparison
    // below covers the rows that leave it off too.
    if (fuzzy) rig.k2->trigger();
    QCOMPARE(rig.k2->isChecked(), fuzzy);
    TypeText(rig.edit, text);
    QTest::keyClick(rig.edit, Qt::Key_Return);
    ExpectLookup(rig, entries, text, found, message);
}

// The fuzzy mode steps through the matches as the plain search does, and
// switching it off again brings the plain search back.
void TestFormOptions::fuzzyRepeatStepsThroughMatches()
{
    OptionRig rig;
    rig.StartOptions({"カキ", "x", "かき"});
    rig.k2->trigger();
    TypeText(rig.edit, QStringLiteral("かき"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // Hiragana and katakana count as equal in this mode, so カキ matches first. It is already at the
    // front, and the list keeps its order.
    QCOMPARE(rig.List(), QStringLiteral("カキ|x|かき"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // The repeated Enter goes on to the next match, passing x, and moves かき to the front.
    QCOMPARE(rig.List(), QStringLiteral("かき|カキ|x"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // A further Enter stays on かき and does not return to カキ.
    QCOMPARE(rig.panel->text(), QStringLiteral("かき"));
    rig.k2->trigger();
    QVERIFY(!rig.k2->isChecked());
    // かき now stands first, and the fuzzy mode would accept it for this text. That カキ moves ahead
    // of it shows that the plain search tells the two scripts apart.
    TypeText(rig.edit, QStringLiteral("カキ"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.List(), QStringLiteral("カキ|かき|x"));
    QVERIFY(rig.messages.isEmpty());
}

// Switching always-on-top keeps the native window, the focus and the edit
// box's selection, so an Enter right after it still steps on.
void TestFormOptions::onTopKeepsTheEditBoxAndTheRepeat()
{
    OptionRig rig;
    rig.StartOptions({"apple", "grape", "pineapple"});
    QWindow* const window = rig.form->windowHandle();
    TypeText(rig.edit, QStringLiteral("apple"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("apple"));
    rig.k1->trigger();
    QCOMPARE(rig.form->windowHandle(), window);
    // The brackets mark the selection: the whole text is still selected after the switch.
    QCOMPARE(rig.Edit(), QStringLiteral("[apple]"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    // A fresh search would find "apple" again. Reaching "pineapple", past "grape", which does not
    // contain the text, shows that the Enter continued the earlier search.
    QCOMPARE(rig.panel->text(), QStringLiteral("pineapple"));
    rig.k1->trigger();
    QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(rig.messages.isEmpty());
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// meta-object code, needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestFormOptions)
#include "test_form_options.moc"
