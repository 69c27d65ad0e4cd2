// The window's start-up and exit over its two files in a temporary
// directory: settings restored and written, the data file created, loaded
// and saved only when changed, and the faults of both files.
#include "form_rig.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStyle>

namespace {

QStringList SettingsLines(const FormRig& rig)
{
    QStringList lines = QString::fromLatin1(ReadBytes(rig.Path("q_card.ini"))).split(QRegularExpression("\r?\n"));
    lines.removeAll(QString());
    return lines;
}

// An hour back, so that any write shows in the modification time.
void AgeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

QDateTime ModificationTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

}  // namespace

class TestFormFiles : public QObject {
    Q_OBJECT

private slots:
    void firstStartInEmptyDirectory();
    void settingsRestored_data();
    void settingsRestored();
    void sizeLimit();
    void unchangedSessionLeavesDataFile();
    void changedSessionWritesDataFile_data();
    void changedSessionWritesDataFile();
    void unreadableDataFile();
    void unwritableSettingsFile();
};

void TestFormFiles::firstStartInEmptyDirectory()
{
    FormRig rig;
    rig.Start();
    QVERIFY(rig.messages.isEmpty());
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), QByteArray());
    QCOMPARE(rig.form->frameGeometry(), QRect(0, 0, 555, 47));
    QCOMPARE(rig.form->windowTitle(), QStringLiteral("q_card"));
    QVERIFY(!(rig.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(rig.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(rig.form->focusWidget(), rig.edit);
    QCOMPARE(rig.edit->toolTip(), QStringLiteral("Enter:検索 PageUp:登録 PageDown:削除 Ctrl:選択"));
    QCOMPARE(rig.form->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);
    QVERIFY(!QFileInfo::exists(rig.Path("q_card.ini")));
    rig.form->close();
    QCOMPARE(SettingsLines(rig), (QStringList{"[setting]", "top=0", "height=47", "left=0", "width=555"}));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), QByteArray());
}

// The outer geometry the window takes from a settings file: a missing key
// or a value that is no integer gives -1, which for a size means the
// smallest size the window can take (1 pixel inside the frame).
void TestFormFiles::settingsRestored_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QSize>("inner");
    QTest::newRow("all four keys") << QByteArray("[setting]\r\ntop=10\r\nheight=40\r\nleft=20\r\nwidth=300\r\n")
                                   << QRect(20, 10, 300, 40) << QSize();
    QTest::newRow("no width") << QByteArray("[setting]\r\ntop=10\r\nheight=40\r\nleft=20\r\n")
                              << QRect(20, 10, -1, 40) << QSize(1, -1);
    QTest::newRow("0x20 and abc") << QByteArray("[setting]\r\ntop=0x20\r\nheight=47\r\nleft=30\r\nwidth=abc\r\n")
                                  << QRect(30, 32, -1, 47) << QSize(1, -1);
    QTest::newRow("beyond the size limit") << QByteArray("[setting]\ntop=5\nheight=300\nleft=6\nwidth=5000\n")
                                           << QRect(6, 5, 2048, 47) << QSize();
    QTest::newRow("another section only") << QByteArray("[other]\r\ntop=10\r\n")
                                          << QRect(-1, -1, -1, -1) << QSize(1, 1);
}

void TestFormFiles::settingsRestored()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, outer);
    QFETCH(QSize, inner);
    FormRig rig;
    WriteBytes(rig.Path("q_card.ini"), settings);
    rig.Start();
    const QRect frame = rig.form->frameGeometry();
    QCOMPARE(frame.topLeft(), outer.topLeft());
    if (inner.width() > 0)
        QCOMPARE(rig.form->width(), inner.width());
    else
        QCOMPARE(frame.width(), outer.width());
    if (inner.height() > 0)
        QCOMPARE(rig.form->height(), inner.height());
    else
        QCOMPARE(frame.height(), outer.height());
    QVERIFY(rig.messages.isEmpty());
}

// The user cannot make the window larger than 2048 x 47, frame included.
void TestFormFiles::sizeLimit()
{
    FormRig rig;
    rig.Start();
    rig.form->resize(3000, 300);
    QCOMPARE(rig.form->frameGeometry().size(), QSize(2048, 47));
    rig.form->resize(700, 30);
    QCOMPARE(rig.form->size(), QSize(700, 30));
}

// Starting and closing without a change rewrites the settings but leaves
// the data file as it was, also when it holds a Ctrl-Z near its end (the
// loader still stops there). A search that finds nothing is no change.
void TestFormFiles::unchangedSessionLeavesDataFile()
{
    FormRig rig;
    const QByteArray data = DataFileBytes({"東京", "apple"}) + "\x1a" + "after the end\r\n";
    WriteBytes(rig.Path("q_data.txt"), data);
    AgeFile(rig.Path("q_data.txt"));
    const QDateTime before = ModificationTime(rig.Path("q_data.txt"));
    rig.Start();
    QCOMPARE(rig.List(), QStringLiteral("東京|apple"));
    TypeText(rig.edit, QStringLiteral("kiwi"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QVERIFY(!rig.form->isVisible());
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), data);
    QCOMPARE(ModificationTime(rig.Path("q_data.txt")), before);
    QCOMPARE(SettingsLines(rig).size(), 5);
    QVERIFY(rig.messages.isEmpty());
}

// Every change of the list is written at exit (here by Esc), also a search
// whose entry was on top already; the bytes stay CP932 with CR LF.
void TestFormFiles::changedSessionWritesDataFile_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("a search for the top entry") << QStringList{"type:東", "enter"} << QStringList{"東京", "apple", "last"};
    QTest::newRow("a search") << QStringList{"type:APP", "enter"} << QStringList{"apple", "東京", "last"};
    QTest::newRow("PageUp") << QStringList{"type:新しい", "pgup"} << QStringList{"新しい", "東京", "apple", "last"};
    QTest::newRow("PageDown") << QStringList{"type:la", "enter", "pgdn"} << QStringList{"東京", "apple"};
    QTest::newRow("a double-click") << QStringList{"type:東", "enter", "dbl"} << QStringList{"apple", "last"};
}

void TestFormFiles::changedSessionWritesDataFile()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, saved);
    FormRig rig;
    // The last line has no line break; saving adds one.
    WriteBytes(rig.Path("q_data.txt"), DataFileBytes({"東京", "apple"}) + "last");
    AgeFile(rig.Path("q_data.txt"));
    const QDateTime before = ModificationTime(rig.Path("q_data.txt"));
    rig.Start();
    for (const QString& action : actions) {
        if (action.startsWith(QLatin1String("type:")))
            TypeText(rig.edit, action.mid(5));
        else if (action == QLatin1String("enter"))
            QTest::keyClick(rig.edit, Qt::Key_Return);
        else if (action == QLatin1String("pgup"))
            QTest::keyClick(rig.edit, Qt::Key_PageUp);
        else if (action == QLatin1String("pgdn"))
            QTest::keyClick(rig.edit, Qt::Key_PageDown);
        else if (action == QLatin1String("dbl"))
            QTest::mouseDClick(rig.panel, Qt::LeftButton);
    }
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QVERIFY(!rig.form->isVisible());
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes(saved));
    QVERIFY(ModificationTime(rig.Path("q_data.txt")) > before);
    QVERIFY(rig.messages.isEmpty());
}

// A data file that cannot be read (here a directory) is reported once, at
// start; the list is then absent: no command touches it, and nothing is
// written at exit.
void TestFormFiles::unreadableDataFile()
{
    FormRig rig;
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("q_data.txt")));
    rig.Start();
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages[0].contains(QLatin1String("q_data.txt")), qPrintable(rig.messages[0]));
    QCOMPARE(rig.List(), QStringLiteral("(none)"));
    TypeText(rig.edit, QStringLiteral("new"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.edit->text(), QStringLiteral("new"));
    QCOMPARE(rig.panel->text(), QString());
    QVERIFY(rig.form->Changed().empty());
    rig.form->close();
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY(QFileInfo(rig.Path("q_data.txt")).isDir());
    QCOMPARE(SettingsLines(rig).size(), 5);
}

// A settings file that can be neither read nor written (a directory): each
// fault is reported, the list is loaded all the same, and a changed list is
// saved at exit although the settings could not be.
void TestFormFiles::unwritableSettingsFile()
{
    FormRig rig;
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("q_card.ini")));
    WriteBytes(rig.Path("q_data.txt"), DataFileBytes({"apple"}));
    rig.Start();
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.List(), QStringLiteral("apple"));
    TypeText(rig.edit, QStringLiteral("new"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    rig.form->close();
    QCOMPARE(rig.messages.size(), 2);
    QVERIFY2(rig.messages[1].contains(QLatin1String("q_card.ini")), qPrintable(rig.messages[1]));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes({"new", "apple"}));
}

QTEST_MAIN(TestFormFiles)
#include "test_form_files.moc"
