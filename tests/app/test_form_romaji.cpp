// Romaji search in the window: the fourth item of the popup menu, its
// state, Enter's lookup with and without the fuzzy widening, a refused
// expansion, a dictionary that cannot be had, and a libmigemo that crashes
// or does not answer while the window holds unsaved changes.
#include <signal.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <cstdlib>

#include "form_rig.h"
#include "romaji/dictionary_check.h"
#include "romaji/romaji_expander.h"

namespace {

// Whether the real dictionary can be used here; empty when it can.
QString RomajiUnavailable()
{
    return QString::fromStdString(TRomajiExpander(DebianMigemoDictionary).Unavailable());
}

#define REQUIRE_ROMAJI()                                                                   \
    do {                                                                                   \
        const QString why = RomajiUnavailable();                                           \
        if (!why.isEmpty()) QSKIP(qPrintable("romaji search cannot be had here: " + why)); \
    } while (0)

struct RomajiRig : FormRig {
    QMenu* menu = nullptr;
    QAction* k2 = nullptr;
    QAction* k4 = nullptr;

    // `dictionary`: what QCARD_MIGEMO_DICT names while the window is made
    // (empty: the variable is not set).
    void StartRomaji(const QStringList& entries, const QByteArray& dictionary = {})
    {
        if (dictionary.isEmpty())
            unsetenv(TRomajiExpander::DictionaryVariable);
        else
            setenv(TRomajiExpander::DictionaryVariable, dictionary.constData(), 1);
        StartWith(entries);
        unsetenv(TRomajiExpander::DictionaryVariable);
        menu = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        k2 = form->findChild<QAction*>(QStringLiteral("K2"));
        k4 = form->findChild<QAction*>(QStringLiteral("K4"));
        QVERIFY(menu && k2 && k4);
    }
    void OpenMenu() { emit menu->aboutToShow(); }
    // Enter on `text`, and the search made once the expansion has arrived.
    void Enter(const QString& text)
    {
        EnterOnly(text);
        AwaitLookup();
    }
    void EnterOnly(const QString& text)
    {
        edit->clear();
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void AwaitLookup() { QTRY_VERIFY_WITH_TIMEOUT(!form->RomajiWaiting(), 10000); }
    // The libmigemo child, started and past its opening (the item's
    // warm-up has begun, and a first search went through it).
    pid_t StartedChild()
    {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(form->Romaji().ChildPid() != 0, 10000); }();
        return form->Romaji().ChildPid();
    }
    // A change the list must keep: a new top entry, as PageUp makes it.
    void Register(const QString& text)
    {
        edit->clear();
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_PageUp);
        QVERIFY(!form->Changed().empty());
    }
    // q_data.txt after the window has closed with Esc, as text.
    QString SavedAfterEsc()
    {
        QTest::keyClick(edit, Qt::Key_Escape);
        [&] { QVERIFY(!form->isVisible()); }();
        return QString::fromStdString(Cp932ToUtf8(ReadBytes(Path("q_data.txt")).toStdString()))
            .replace(QLatin1String("\r\n"), QLatin1String("|"));
    }
};

}  // namespace

class TestFormRomaji : public QObject {
    Q_OBJECT

private slots:
    void fourthItem();
    void lookup_data();
    void lookup();
    void repeatStepsThroughMatches();
    void missingDictionaryDisablesTheItem();
    void brokenDictionaryIsFoundAtTheFirstLookup();
    void crashedLibmigemoLeavesTheWindowAndTheList();
    void libmigemoThatDoesNotAnswer();
    void enterAndTypingWhileAnExpansionRuns();
};

void TestFormRomaji::fourthItem()
{
    RomajiRig rig;
    rig.StartRomaji({});
    QCOMPARE(rig.menu->actions().size(), 5);
    QCOMPARE(rig.menu->actions().at(3), rig.k4);
    QCOMPARE(rig.k4->text(), QStringLiteral("ローマ字検索"));
    QVERIFY(rig.k4->isCheckable() && !rig.k4->isChecked());
    rig.k4->trigger();
    QVERIFY(rig.k4->isChecked());
    QVERIFY(!rig.k2->isChecked());  // the fuzzy mode is a mark of its own
    rig.k4->trigger();
    QVERIFY(!rig.k4->isChecked());
    if (RomajiUnavailable().isEmpty()) {
        rig.OpenMenu();
        QVERIFY(rig.k4->isEnabled());
        QVERIFY(rig.k4->toolTip() == rig.k4->text());  // no tooltip of its own
    }
    QVERIFY(rig.messages.isEmpty());
}

// One Enter with romaji search on: the entry found (panel, clipboard, top of
// the list) and the message shown, if any.
void TestFormRomaji::lookup_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    const QString tooMany = QStringLiteral("Ka").repeated(40);
    QTest::newRow("a kanji word") << QStringList{"ガイド", "東京タワー"} << false << "toukyou"
                                  << "東京タワー"
                                  << "";
    QTest::newRow("half-width kana") << QStringList{"abc", "ｶﾞｲﾄﾞ本"} << false << "gaido"
                                     << "ｶﾞｲﾄﾞ本"
                                     << "";
    QTest::newRow("upper case only widened") << QStringList{"GAIDO", "外道"} << false << "gaido"
                                             << "外道"
                                             << "";
    QTest::newRow("widened as well") << QStringList{"GAIDO", "外道"} << true << "gaido"
                                     << "GAIDO"
                                     << "";
    QTest::newRow("a metacharacter is a character") << QStringList{"ab", "a(b"} << false << "a(b"
                                                    << "a(b"
                                                    << "";
    QTest::newRow("nothing matches") << QStringList{"abc"} << false << "toukyou"
                                     << ""
                                     << "";
    QTest::newRow("an empty list") << QStringList{} << true << "ka"
                                   << ""
                                   << "";
    QTest::newRow("an expansion too complex") << QStringList{"ab"} << true << tooMany << ""
                                              << "正規表現が複雑すぎます";
    QTest::newRow("a query too long")
        << QStringList{"ab"} << false << QStringLiteral("a").repeated(129) << ""
        << "ローマ字検索の文字列が長すぎます (128 バイトまで)";
}

void TestFormRomaji::lookup()
{
    REQUIRE_ROMAJI();
    QFETCH(QStringList, entries);
    QFETCH(bool, fuzzy);
    QFETCH(QString, text);
    QFETCH(QString, found);
    QFETCH(QString, message);
    RomajiRig rig;
    rig.StartRomaji(entries);
    QGuiApplication::clipboard()->setText(ClipboardBeforeLookup);
    rig.k4->trigger();
    if (fuzzy) rig.k2->trigger();
    rig.Enter(text);
    ExpectLookup(rig, entries, text, found, message);
    QVERIFY(rig.k4->isChecked() && rig.k4->isEnabled());
}

// Enter again steps through the matches as the other lookups do; with the
// item unchecked, the plain search is back.
void TestFormRomaji::repeatStepsThroughMatches()
{
    REQUIRE_ROMAJI();
    RomajiRig rig;
    rig.StartRomaji({"トウキョウ", "x", "東京", "toukyou"});
    rig.k4->trigger();
    rig.Enter(QStringLiteral("toukyou"));
    QCOMPARE(rig.List(), QStringLiteral("トウキョウ|x|東京|toukyou"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    rig.AwaitLookup();
    QCOMPARE(rig.List(), QStringLiteral("東京|トウキョウ|x|toukyou"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    rig.AwaitLookup();
    QCOMPARE(rig.List(), QStringLiteral("toukyou|東京|トウキョウ|x"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    rig.AwaitLookup();
    QCOMPARE(rig.panel->text(), QStringLiteral("toukyou"));
    rig.k4->trigger();
    rig.Enter(QStringLiteral("東"));
    QCOMPARE(rig.panel->text(), QStringLiteral("東京"));
    QVERIFY(rig.messages.isEmpty());
}

// Seen when the menu opens: the item is disabled and its tooltip names what
// is missing; nothing else changes.
void TestFormRomaji::missingDictionaryDisablesTheItem()
{
    RomajiRig rig;
    const QString missing = rig.Path("none/migemo-dict");
    rig.StartRomaji({"東京"}, QFile::encodeName(missing));
    rig.k4->trigger();  // checked before the menu was ever shown
    rig.OpenMenu();
    QVERIFY(!rig.k4->isEnabled() && !rig.k4->isChecked());
    const QString why = rig.k4->toolTip();
    QVERIFY2(why.contains(missing) || why.contains(QLatin1String("libmigemo")), qPrintable(why));
    // a screen reader reads the item as disabled
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(rig.menu)->child(3);
    QCOMPARE(item->text(QAccessible::Name), rig.k4->text());
    QVERIFY(item->state().disabled);
    rig.k4->trigger();  // a disabled item does nothing
    QVERIFY(!rig.k4->isChecked());
    rig.Enter(QStringLiteral("東"));
    QCOMPARE(rig.panel->text(), QStringLiteral("東京"));  // the plain search
    QVERIFY(rig.messages.isEmpty());
}

// A dictionary that is there but not one (a binary file) passes the menu's
// look and is refused when the first lookup opens it: a message, the item
// taken away, and the list, panel and clipboard as they were.
void TestFormRomaji::brokenDictionaryIsFoundAtTheFirstLookup()
{
    REQUIRE_ROMAJI();
    RomajiRig rig;
    const QString broken = rig.Path("migemo-dict");
    WriteBytes(broken, QByteArray("\x7f"
                                  "ELF\x02\x01\x01\x00",
                                  8));
    rig.StartRomaji({"東京"}, QFile::encodeName(broken));
    rig.OpenMenu();
    QVERIFY(rig.k4->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("(start)"));
    rig.k4->trigger();
    rig.Enter(QStringLiteral("toukyou"));
    const QString why = QStringLiteral("ローマ字検索の辞書を読めません: ") + broken +
                        QStringLiteral(" (1 行目: 制御文字があります)");
    QCOMPARE(rig.messages, QStringList{why});
    QVERIFY(!rig.k4->isEnabled() && !rig.k4->isChecked());
    QCOMPARE(rig.k4->toolTip(), why);
    QCOMPARE(rig.panel->text(), QString());
    QCOMPARE(Clipboard(), QStringLiteral("(start)"));
    QCOMPARE(rig.List(), QStringLiteral("東京"));
    QVERIFY(rig.form->Changed().empty());
    rig.OpenMenu();  // and it stays away
    QVERIFY(!rig.k4->isEnabled());
}

// libmigemo's process ends with a signal of its own (as it does when a
// dictionary runs its stack out): the window stays, says so, takes the
// item away, and the change made before is saved at exit.
void TestFormRomaji::crashedLibmigemoLeavesTheWindowAndTheList()
{
    REQUIRE_ROMAJI();
    RomajiRig rig;
    rig.StartRomaji({"東京タワー", "ガイド"});
    rig.k4->trigger();
    rig.Enter(QStringLiteral("toukyou"));
    QCOMPARE(rig.panel->text(), QStringLiteral("東京タワー"));
    rig.Register(QStringLiteral("新しい項目"));
    QCOMPARE(::kill(rig.StartedChild(), SIGSEGV), 0);
    rig.EnterOnly(QStringLiteral("gaido"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), 1, 10000);
    QVERIFY2(rig.messages[0].startsWith(
                 QStringLiteral("libmigemo が異常終了したため、ローマ字検索を止めました")),
             qPrintable(rig.messages[0]));
    QVERIFY(!rig.k4->isEnabled() && !rig.k4->isChecked());
    QCOMPARE(rig.k4->toolTip(), rig.messages[0]);
    rig.Enter(QStringLiteral("ガイド"));  // the plain search now
    QCOMPARE(rig.panel->text(), QStringLiteral("ガイド"));
    QCOMPARE(rig.SavedAfterEsc(), QStringLiteral("ガイド|新しい項目|東京タワー|"));
}

// libmigemo's process stops answering (a dictionary it works on for far
// too long): the window answers meanwhile, the search ends at the deadline
// with a message and the item kept, the next search gets a new child, and
// the list is saved at exit.
void TestFormRomaji::libmigemoThatDoesNotAnswer()
{
    REQUIRE_ROMAJI();
    RomajiRig rig;
    rig.StartRomaji({"東京タワー", "ガイド"});
    rig.k4->trigger();
    rig.Register(QStringLiteral("新しい項目"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.form->Romaji().Warmed(), 10000);  // the child is idle
    const pid_t stopped = rig.StartedChild();
    QCOMPARE(::kill(stopped, SIGSTOP), 0);
    rig.EnterOnly(QStringLiteral("toukyou"));
    QVERIFY(rig.form->RomajiWaiting());
    rig.AwaitLookup();  // the deadline's three seconds
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages[0].startsWith(
                 QStringLiteral("libmigemo が時間内に終わらなかったため、この検索を止めました")),
             qPrintable(rig.messages[0]));
    QVERIFY(rig.k4->isEnabled() && rig.k4->isChecked());
    QCOMPARE(rig.panel->text(), QStringLiteral("新しい項目"));  // as PageUp left it
    rig.Enter(QStringLiteral("gaido"));
    QCOMPARE(rig.panel->text(), QStringLiteral("ガイド"));
    QVERIFY(rig.form->Romaji().ChildPid() != stopped);
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.SavedAfterEsc(), QStringLiteral("ガイド|新しい項目|東京タワー|"));
}

// While an expansion is on its way: a second Enter on the same text waits
// with it (one search, not two); a text typed meanwhile drops it; Esc
// closes the window at once and saves the list.
void TestFormRomaji::enterAndTypingWhileAnExpansionRuns()
{
    REQUIRE_ROMAJI();
    RomajiRig rig;
    rig.StartRomaji({"x", "東京タワー", "とうきょう"});
    rig.k4->trigger();
    const pid_t child = rig.StartedChild();
    rig.Enter(QStringLiteral("ka"));  // past the opening: the child answers
    QCOMPARE(::kill(child, SIGSTOP), 0);
    rig.EnterOnly(QStringLiteral("toukyou"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QVERIFY(rig.form->RomajiWaiting());
    QCOMPARE(::kill(child, SIGCONT), 0);
    rig.AwaitLookup();
    QCOMPARE(rig.messages, QStringList());
    QCOMPARE(rig.panel->text(), QStringLiteral("東京タワー"));  // the first match, once
    QCOMPARE(rig.List(), QStringLiteral("東京タワー|x|とうきょう"));

    QCOMPARE(::kill(child, SIGSTOP), 0);
    rig.EnterOnly(QStringLiteral("toukyouE"));
    TypeText(rig.edit, QStringLiteral("ki"));  // a new text: the search is not wanted
    QVERIFY(!rig.form->RomajiWaiting());
    QCOMPARE(::kill(child, SIGCONT), 0);
    QTest::qWait(200);
    QCOMPARE(rig.panel->text(), QString());  // emptied with the edit box, and no search came
    QCOMPARE(rig.List(), QStringLiteral("東京タワー|x|とうきょう"));

    QCOMPARE(::kill(child, SIGSTOP), 0);
    rig.EnterOnly(QStringLiteral("toukyouEki"));
    QVERIFY(rig.form->RomajiWaiting());
    QCOMPARE(rig.SavedAfterEsc(), QStringLiteral("東京タワー|x|とうきょう|"));
    QVERIFY(rig.messages.isEmpty());
}

QTEST_MAIN(TestFormRomaji)
#include "test_form_romaji.moc"
