// The window as a desktop program: the toolkit's own texts in Japanese, the
// popup menu from the keyboard, and what a screen reader reads of the
// controls (through Qt's accessibility interface, which the AT-SPI bridge
// hands on).
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/toolkit_translation.h"
#include "form_rig.h"

namespace {

const char* const HintText = "Enter:検索 PageUp:登録 PageDown:削除 Ctrl:選択";

struct DesktopRig : FormRig {
    QMenu* menu = nullptr;

    void StartDesktop(const QStringList& entries)
    {
        StartWith(entries);
        menu = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
    }

    // What the platform sends the focused widget for the Menu key.
    void PressMenuKey()
    {
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
        QCoreApplication::sendEvent(edit, &event);
    }

    // Opens the popup menu from the keyboard and chooses item `n` (1-based)
    // with the arrow keys, as a keyboard user does.
    void ChooseByKeyboard(int n, bool shiftF10)
    {
        if (shiftF10)
            QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier);
        else
            PressMenuKey();
        QVERIFY(menu->isVisible());
        for (int i = 0; i < n; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
    }
};

QString AccessibleText(QObject* object, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(which) : QStringLiteral("(no interface)");
}

bool TranslationInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                             QStringLiteral("/qtbase_ja.qm"));
}

}  // namespace

class TestFormDesktop : public QObject {
    Q_OBJECT

private slots:
    void missingTranslationLeavesTheToolkitAsItIs();
    void toolkitTextsInJapanese();
    void keyboardOpensTheOptions_data();
    void keyboardOpensTheOptions();
    void accessibleNames();
};

// Runs first, while no translation is installed.
void TestFormDesktop::missingTranslationLeavesTheToolkitAsItIs()
{
    QTemporaryDir empty;
    QVERIFY(!InstallToolkitTranslation(*qApp, empty.path()));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The edit box's own menu, opened by a right click in it, and a message
// box's buttons speak Japanese once the translation is installed.
void TestFormDesktop::toolkitTextsInJapanese()
{
    if (!TranslationInstalled())
        QSKIP("qtbase_ja.qm is not installed (Debian package qt6-translations-l10n)");
    QVERIFY(InstallToolkitTranslation(*qApp));
    DesktopRig rig;
    rig.StartDesktop({"apple"});
    QTest::keyClicks(rig.edit, "abc");
    // Through the window, as the platform delivers it, so that the toolkit
    // makes the context-menu event of its own.
    QTest::mouseClick(rig.form->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      rig.edit->mapTo(rig.form.get(), rig.edit->rect().center()));
    auto* own = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY2(own && own != rig.menu, "a right click in the edit box opens no menu of its own");
    QStringList texts;
    for (const QAction* action : own->actions())
        if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(texts, (QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)",
                                 "貼り付け(&P)", "削除", "すべてを選択"}));
    own->close();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("q_card"), QStringLiteral("x"),
                    QMessageBox::Retry | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Retry)->text(), QStringLiteral("再試行"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

void TestFormDesktop::keyboardOpensTheOptions_data()
{
    QTest::addColumn<bool>("shiftF10");
    QTest::newRow("the Menu key") << false;
    QTest::newRow("Shift+F10") << true;
}

// Either key opens the options below the result panel's left end, the
// arrow keys and Enter choose an item, and the item acts and shows its mark
// as a mouse click does: here the fuzzy search, then always-on-top.
void TestFormDesktop::keyboardOpensTheOptions()
{
    QFETCH(bool, shiftF10);
    DesktopRig rig;
    rig.StartDesktop({"ab", "ＡＢＣ"});
    auto* k1 = rig.form->findChild<QAction*>(QStringLiteral("K1"));
    auto* k2 = rig.form->findChild<QAction*>(QStringLiteral("K2"));
    QVERIFY(k1 && k2);
    if (shiftF10)
        QTest::keyClick(rig.edit, Qt::Key_F10, Qt::ShiftModifier);
    else
        rig.PressMenuKey();
    QVERIFY(rig.menu->isVisible());
    QCOMPARE(rig.menu->pos(), rig.panel->mapToGlobal(QPoint(0, rig.panel->height())));
    rig.menu->close();

    rig.ChooseByKeyboard(2, shiftF10);
    QVERIFY(k2->isChecked() && !k1->isChecked());
    TypeText(rig.edit, QStringLiteral("abc"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.panel->text(), QStringLiteral("ＡＢＣ"));
    rig.ChooseByKeyboard(1, shiftF10);
    QVERIFY(k1->isChecked() && k2->isChecked());
    QVERIFY(rig.form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // Neither key typed anything: the search text is still all selected.
    QCOMPARE(rig.Edit(), QStringLiteral("[abc]"));
    QVERIFY(rig.messages.isEmpty());
}

// Names and descriptions in Japanese; the result panel's name follows the
// entry it shows, and each menu item's state follows its check mark.
void TestFormDesktop::accessibleNames()
{
    DesktopRig rig;
    rig.StartDesktop({"りんご,apple"});
    QCOMPARE(AccessibleText(rig.edit, QAccessible::Name), QStringLiteral("検索文字列"));
    QCOMPARE(AccessibleText(rig.edit, QAccessible::Description),
             QString::fromUtf8(HintText) + QStringLiteral(" Esc:終了 Shift+F10:メニュー"));
    QCOMPARE(AccessibleText(rig.panel, QAccessible::Name), QStringLiteral("検索結果"));
    QCOMPARE(AccessibleText(rig.panel, QAccessible::Description),
             QStringLiteral("ダブルクリック:削除 右クリック:メニュー"));
    QCOMPARE(AccessibleText(rig.menu, QAccessible::Name), QStringLiteral("メニュー"));

    TypeText(rig.edit, QStringLiteral("apple"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(AccessibleText(rig.panel, QAccessible::Name), QStringLiteral("検索結果 りんご,apple"));
    rig.edit->selectAll();
    QTest::keyClick(rig.edit, Qt::Key_Delete);
    QCOMPARE(AccessibleText(rig.panel, QAccessible::Name), QStringLiteral("検索結果"));

    rig.form->findChild<QAction*>(QStringLiteral("K3"))->trigger();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(rig.menu);
    QVERIFY(menu);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        const QAccessibleInterface* item = menu->child(i);
        QVERIFY(item->state().checkable);
        items << item->text(QAccessible::Name) +
                     (item->state().checked ? QStringLiteral("(checked)") : QString());
    }
    QCOMPARE(items, (QStringList{"最前面表示", "あいまい検索", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(checked)",
                                 "ローマ字検索", "候補一覧"}));
}

QTEST_MAIN(TestFormDesktop)
#include "test_form_desktop.moc"
