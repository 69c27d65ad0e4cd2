// The candidates shown while typing: the fifth item of the popup menu, off
// by default and remembered in a section of its own; the first entries
// Enter would find, in each mode; choosing one by keys or a click; Esc; a
// stale search dropped; a refused pattern shown in the list's place.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QListWidget>

#include "app/candidate_feed.h"
#include "app/candidate_popup.h"
#include "form_rig.h"
#include "romaji/dictionary_check.h"
#include "romaji/romaji_expander.h"

namespace {

struct CandidateRig : FormRig {
    QAction* Item(const char* name) const
    {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    const TCandidateFeed& Feed() const { return form->CandidateFeed(); }
    TCandidatePopup& Popup() const { return Feed().Popup(); }

    void StartCandidates(const QStringList& entries)
    {
        StartWith(entries);
        Item("K5")->trigger();
        QVERIFY(Item("K5")->isChecked());
    }
    // Types `text` into an emptied edit box and waits until the newest
    // text's search is done.
    void TypeAndWait(const QString& text)
    {
        edit->clear();
        TypeText(edit, text);
        QTRY_VERIFY_WITH_TIMEOUT(!Feed().Busy(), 10000);
    }
    QStringList Lines() const
    {
        QStringList lines;
        if (!Popup().Open()) return {QStringLiteral("(closed)")};
        for (int i = 0; i < Popup().count(); ++i) lines << Popup().item(i)->text();
        return lines;
    }
};

QStringList Numbered(const QString& stem, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << stem + QString::number(i);
    return out;
}

}  // namespace

class TestFormCandidates : public QObject {
    Q_OBJECT

private slots:
    void offByDefaultAndRemembered();
    void typingShowsTheFirstEntries_data();
    void typingShowsTheFirstEntries();
    void romajiShowsItsSpellings();
    void downAndEnterChooseAndMoveToTheTop();
    void aClickChooses();
    void escClosesTheListThenTheWindow();
    void aStaleSearchIsDropped();
    void aRefusedPatternShowsInTheListsPlace();
    void linesAreReadableByAScreenReader();
    void aNewTextTakesTheOldChoiceAway();
    void anotherSearchKindRefreshesTheList();
    void theWindowGoesWhileARomajiTextIsExpanded();
};

void TestFormCandidates::offByDefaultAndRemembered()
{
    CandidateRig rig;
    rig.StartWith({QStringLiteral("apple")});
    QAction* k5 = rig.Item("K5");
    QVERIFY(k5 && k5->isCheckable() && !k5->isChecked());
    QCOMPARE(k5->text(), QStringLiteral("候補一覧"));
    TypeText(rig.edit, QStringLiteral("ap"));
    QTest::qWait(20);
    QVERIFY(!rig.Popup().Open());
    rig.form->close();
    rig.form.reset();
    // Off and never used: the settings file holds the stored layout's keys only.
    QVERIFY(!ReadBytes(rig.Path("q_card.ini")).contains("candidates"));

    rig.Start();
    rig.Item("K5")->trigger();
    rig.form->close();
    rig.form.reset();
    QVERIFY2(ReadBytes(rig.Path("q_card.ini")).contains("[candidates]\nshow=1"),
             ReadBytes(rig.Path("q_card.ini")).constData());
    rig.Start();
    QVERIFY(rig.Item("K5")->isChecked());
    rig.Item("K5")->trigger();
    rig.form->close();
    rig.form.reset();
    QVERIFY(ReadBytes(rig.Path("q_card.ini")).contains("show=0"));
}

void TestFormCandidates::typingShowsTheFirstEntries_data()
{
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    const QStringList fruit = {"kiwi", "Apple pie", "grape", "apricot", "ｱｯﾌﾟﾙ", "アップル"};
    QTest::newRow("plain, in list order, either case")
        << false << fruit << "ap" << QStringList{"Apple pie", "grape", "apricot"};
    QTest::newRow("plain: no match closes") << false << fruit << "zz" << QStringList{"(closed)"};
    QTest::newRow("plain: at most ten lines")
        << false << Numbered("item", 1, 15) << "item" << Numbered("item", 1, 10);
    QTest::newRow("fuzzy: the equivalent spellings")
        << true << fruit << "あっぷる" << QStringList{"ｱｯﾌﾟﾙ", "アップル"};
    QTest::newRow("fuzzy: a pattern") << true << fruit << "^a.*t$" << QStringList{"apricot"};
}

void TestFormCandidates::typingShowsTheFirstEntries()
{
    QFETCH(bool, fuzzy);
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    CandidateRig rig;
    rig.StartCandidates(entries);
    if (fuzzy) rig.Item("K2")->trigger();
    rig.TypeAndWait(typed);
    QCOMPARE(rig.Lines(), lines);
    QCOMPARE(rig.List(), entries.join(QLatin1Char('|')));  // typing changes no list
    QCOMPARE(rig.panel->text(), QString());
    QVERIFY(rig.edit->hasFocus());
    rig.TypeAndWait(QString());  // an empty text closes the list
    QVERIFY(!rig.Popup().Open());
}

void TestFormCandidates::romajiShowsItsSpellings()
{
    const std::string why = TRomajiExpander(DebianMigemoDictionary).Unavailable();
    if (!why.empty()) QSKIP(("romaji search cannot be had here: " + why).c_str());
    unsetenv(TRomajiExpander::DictionaryVariable);
    CandidateRig rig;
    rig.StartCandidates({"kiwi", "東京タワー", "とうきょう", "toukyou", "大阪"});
    rig.Item("K4")->trigger();
    rig.TypeAndWait(QStringLiteral("toukyou"));
    QCOMPARE(rig.Lines(), (QStringList{"東京タワー", "とうきょう", "toukyou"}));
    rig.TypeAndWait(QStringLiteral("k"));  // every word that begins with the sound
    QCOMPARE(rig.Lines(), (QStringList{"kiwi", "東京タワー", "とうきょう", "toukyou"}));
}

void TestFormCandidates::downAndEnterChooseAndMoveToTheTop()
{
    CandidateRig rig;
    const QStringList entries = {"kiwi", "apple", "grape", "apricot"};
    rig.StartCandidates(entries);
    QGuiApplication::clipboard()->setText(QStringLiteral("(start)"));
    rig.TypeAndWait(QStringLiteral("ap"));
    QCOMPARE(rig.Lines(), (QStringList{"apple", "grape", "apricot"}));
    QTest::keyClick(rig.edit, Qt::Key_Down);  // from the edit box into the list
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QTest::keyClick(rig.edit, Qt::Key_Up);
    QCOMPARE(rig.Popup().Choice(), 1);
    QCOMPARE(rig.edit->text(), QStringLiteral("ap"));  // the keys left the text alone
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QVERIFY(!rig.Popup().Open());
    QCOMPARE(rig.panel->text(), QStringLiteral("grape"));
    QCOMPARE(Clipboard(), QStringLiteral("grape"));
    QCOMPARE(rig.List(), QStringLiteral("grape|kiwi|apple|apricot"));
    QCOMPARE(rig.Edit(), QStringLiteral("[ap]"));
    QVERIFY(!rig.form->Changed().empty());
    // Enter with no line chosen is Enter as ever: on from the chosen entry.
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("apricot"));
    QCOMPARE(rig.List(), QStringLiteral("apricot|grape|kiwi|apple"));
    // Up from the first line leaves the list: Enter then searches.
    rig.TypeAndWait(QStringLiteral("ki"));
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QTest::keyClick(rig.edit, Qt::Key_Up);
    QCOMPARE(rig.Popup().Choice(), -1);
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("kiwi"));
    QVERIFY(!rig.Popup().Open());
}

void TestFormCandidates::aClickChooses()
{
    CandidateRig rig;
    rig.StartCandidates({"kiwi", "apple", "grape", "apricot"});
    rig.TypeAndWait(QStringLiteral("ap"));
    TCandidatePopup& popup = rig.Popup();
    const QRect third = popup.visualItemRect(popup.item(2));
    QTest::mouseClick(popup.viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(!popup.Open());
    QCOMPARE(rig.panel->text(), QStringLiteral("apricot"));
    QCOMPARE(rig.List(), QStringLiteral("apricot|kiwi|apple|grape"));
}

void TestFormCandidates::escClosesTheListThenTheWindow()
{
    CandidateRig rig;
    rig.StartCandidates({"apple"});
    rig.TypeAndWait(QStringLiteral("a"));
    QVERIFY(rig.Popup().Open());
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QVERIFY(!rig.Popup().Open());
    QVERIFY(rig.form->isVisible());
    QCOMPARE(rig.edit->text(), QStringLiteral("a"));
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QVERIFY(!rig.form->isVisible());
}

// A text typed while the search of the one before is under way replaces
// it: the lines of the older text never show.
void TestFormCandidates::aStaleSearchIsDropped()
{
    CandidateRig rig;
    QStringList entries = Numbered(QStringLiteral("n"), 100000, 399999);
    entries << QStringLiteral("slow-last");
    rig.StartCandidates(entries);
    QStringList shown;
    QObject::connect(rig.Popup().model(), &QAbstractItemModel::rowsInserted, [&] {
        for (int i = 0; i < rig.Popup().count(); ++i) shown << rig.Popup().item(i)->text();
    });
    TypeText(rig.edit, QStringLiteral("slow"));
    QCoreApplication::processEvents();  // one slice of the 300,001 entries
    QVERIFY(rig.Feed().Busy());
    rig.edit->selectAll();
    TypeText(rig.edit, QStringLiteral("n1000"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Feed().Busy(), 10000);
    QCOMPARE(rig.Lines(), Numbered(QStringLiteral("n"), 100000, 100009));
    QVERIFY2(!shown.contains(QStringLiteral("slow-last")), qPrintable(shown.join(',')));
}

void TestFormCandidates::aRefusedPatternShowsInTheListsPlace()
{
    CandidateRig rig;
    rig.StartCandidates({"apple"});
    rig.Item("K2")->trigger();
    rig.TypeAndWait(QStringLiteral("(a"));
    QVERIFY(rig.Popup().Open() && rig.Popup().ShowsMessage());
    QCOMPARE(rig.Popup().count(), 1);
    QVERIFY(!rig.Popup().item(0)->text().isEmpty());
    QVERIFY(rig.messages.isEmpty());  // no message box while typing
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QTest::keyClick(rig.edit, Qt::Key_Return);  // nothing to choose: Enter as ever
    QCOMPARE(rig.messages.size(), 1);
}

// Each line's name is its entry; the chosen one is reported as selected.
void TestFormCandidates::linesAreReadableByAScreenReader()
{
    CandidateRig rig;
    rig.StartCandidates({"kiwi", "東京タワー", "東京駅"});
    rig.TypeAndWait(QStringLiteral("東京"));
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QTest::keyClick(rig.edit, Qt::Key_Down);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&rig.Popup());
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("候補一覧"));
    QStringList lines;
    for (int i = 0; i < list->childCount(); ++i) {
        const QAccessibleInterface* line = list->child(i);
        lines << line->text(QAccessible::Name) +
                     (line->state().selected ? QStringLiteral("(selected)") : QString());
    }
    QCOMPARE(lines, (QStringList{"東京タワー", "東京駅(selected)"}));
}

// A line chosen for «item», then «1» typed and Enter at once, before the
// new text's search has its lines: Enter is Enter for «item1», never the
// older text's choice.
void TestFormCandidates::aNewTextTakesTheOldChoiceAway()
{
    CandidateRig rig;
    QStringList entries = Numbered(QStringLiteral("item"), 1, 12);
    entries << Numbered(QStringLiteral("n"), 100000, 199999);
    rig.StartCandidates(entries);
    rig.TypeAndWait(QStringLiteral("item"));
    for (int i = 0; i < 3; ++i) QTest::keyClick(rig.edit, Qt::Key_Down);
    QCOMPARE(rig.Popup().Choice(), 2);
    QTest::keyClicks(rig.edit, QStringLiteral("1"));
    QVERIFY(rig.Feed().Busy());
    QCOMPARE(rig.Popup().Choice(), -1);
    QTest::keyClick(rig.edit, Qt::Key_Down);  // the older lines are only to be seen
    QCOMPARE(rig.Popup().Choice(), -1);
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("item1"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("item10"));
}

// Checking the fuzzy mode while the list shows makes it the fuzzy search's.
void TestFormCandidates::anotherSearchKindRefreshesTheList()
{
    CandidateRig rig;
    rig.StartCandidates({"kiwi", "ｱｯﾌﾟﾙ", "a.c", "abc"});
    rig.TypeAndWait(QStringLiteral("a.c"));
    QCOMPARE(rig.Lines(), (QStringList{"a.c"}));
    rig.Item("K2")->trigger();
    QTRY_VERIFY(!rig.Feed().Busy());
    QCOMPARE(rig.Lines(), (QStringList{"a.c", "abc"}));
    rig.Item("K2")->trigger();
    QTRY_VERIFY(!rig.Feed().Busy());
    QCOMPARE(rig.Lines(), (QStringList{"a.c"}));
}

// The window destroyed while the expander's worker expands a romaji text
// for the list: it goes without waiting for the answer (which once hung it
// for good), and the answer reaches no feed that is gone (under the
// sanitizer, a read of freed memory would end the test).
void TestFormCandidates::theWindowGoesWhileARomajiTextIsExpanded()
{
    const std::string why = TRomajiExpander(DebianMigemoDictionary).Unavailable();
    if (!why.empty()) QSKIP(("romaji search cannot be had here: " + why).c_str());
    unsetenv(TRomajiExpander::DictionaryVariable);
    CandidateRig rig;
    rig.StartCandidates({"kiwi", "東京タワー"});
    rig.Item("K4")->trigger();
    TypeText(rig.edit, QStringLiteral("shinjuku"));  // no memo yet: the worker expands it
    QVERIFY(rig.Feed().Busy());
    rig.form->close();
    rig.form.reset();
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestFormCandidates)
#include "test_form_candidates.moc"
