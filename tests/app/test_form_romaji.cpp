// Romaji search in the window: the fourth item of the popup menu, its
// state, Enter's lookup with and without the fuzzy widening, a refused
// expansion, and a dictionary that cannot be had.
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
    void Enter(const QString& text)
    {
        edit->clear();
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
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
    QCOMPARE(rig.List(), QStringLiteral("東京|トウキョウ|x|toukyou"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.List(), QStringLiteral("toukyou|東京|トウキョウ|x"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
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

QTEST_MAIN(TestFormRomaji)
#include "test_form_romaji.moc"
