// The window's start-up and exit over its two files in a temporary
// directory: settings restored and written, the data file created, loaded
// and saved only when changed, and the faults of both files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QStyle>
#include <csignal>
#include <filesystem>

#include "app/layout.h"
#include "app/start_hints.h"
#include "form_rig.h"

namespace {

QStringList SettingsLines(const FormRig& rig)
{
    QStringList lines =
        QString::fromLatin1(ReadBytes(rig.Path("q_card.ini"))).split(QRegularExpression("\r?\n"));
    lines.removeAll(QString());
    return lines;
}

// An hour back, so that any write shows in the modification time.
void AgeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
}

QDateTime ModificationTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails (EFBIG) as one on a full disk does, so the saves at exit
// fail and leave the files as they were.
class TWriteLimit {
public:
    explicit TWriteLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        const rlimit limit{bytes, FOld.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TWriteLimit() { Lift(); }
    void Lift() { setrlimit(RLIMIT_FSIZE, &FOld); }

private:
    rlimit FOld{};
};

// What the program writes on its standard error output while this lives
// (into a pipe: the write limit above holds for files only).
class TStderrCapture {
public:
    TStderrCapture()
    {
        if (pipe2(FPipe, O_NONBLOCK) == 0) {
            FSaved = dup(STDERR_FILENO);
            dup2(FPipe[1], STDERR_FILENO);
        }
    }
    ~TStderrCapture() { Text(); }
    QString Text()
    {
        if (FSaved >= 0) {
            std::fflush(stderr);
            dup2(FSaved, STDERR_FILENO);
            close(FSaved);
            close(FPipe[1]);
            FSaved = -1;
            char buffer[4096];
            for (ssize_t n; (n = read(FPipe[0], buffer, sizeof buffer)) > 0;)
                FText += QByteArray(buffer, static_cast<qsizetype>(n));
            close(FPipe[0]);
        }
        return QString::fromUtf8(FText);
    }

private:
    int FPipe[2] = {-1, -1};
    int FSaved = -1;
    QByteArray FText;
};

}  // namespace

class TestFormFiles : public QObject {
    Q_OBJECT

private slots:
    void firstStartInEmptyDirectory();
    void settingsRestored_data();
    void settingsRestored();
    void sizeLimit();
    void unchangedSessionLeavesDataFile();
    void dataFileHints_data();
    void dataFileHints();
    void hintCommandIsQuoted();
    void fontHint();
    void changedSessionWritesDataFile_data();
    void changedSessionWritesDataFile();
    void unreadableDataFile_data();
    void unreadableDataFile();
    void unreadableSettingsFile_data();
    void unreadableSettingsFile();
    void outsideEditIsKept_data();
    void outsideEditIsKept();
    void stampAloneIsNoConflict_data();
    void stampAloneIsNoConflict();
    void sideFilesOffered_data();
    void sideFilesOffered();
    void staleTemporariesRemovedAtStart();
    void failedSave_data();
    void failedSave();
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
    QCOMPARE(SettingsLines(rig),
             (QStringList{"[setting]", "top=0", "height=47", "left=0", "width=555"}));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), QByteArray());
}

// The outer geometry the window takes from a settings file: a missing key
// or a value that is no integer gives -1. A size below the least usable one
// (which once gave a window 1 pixel wide, saved back at exit) becomes that
// least size inside the frame; any larger size is kept as it was stored.
void TestFormFiles::settingsRestored_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QSize>("inner");
    QTest::newRow("all four keys")
        << QByteArray("[setting]\r\ntop=10\r\nheight=40\r\nleft=20\r\nwidth=300\r\n")
        << QRect(20, 10, 300, 40) << QSize();
    QTest::newRow("no width") << QByteArray("[setting]\r\ntop=10\r\nheight=40\r\nleft=20\r\n")
                              << QRect(20, 10, -1, 40) << QSize(MinUsableInner.width(), -1);
    QTest::newRow("0x20 and abc")
        << QByteArray("[setting]\r\ntop=0x20\r\nheight=47\r\nleft=30\r\nwidth=abc\r\n")
        << QRect(30, 32, -1, 47) << QSize(MinUsableInner.width(), -1);
    QTest::newRow("negative width, tiny height")
        << QByteArray("[setting]\r\ntop=10\r\nheight=3\r\nleft=20\r\nwidth=-7\r\n")
        << QRect(20, 10, -1, -1) << MinUsableInner;
    QTest::newRow("small but usable")
        << QByteArray("[setting]\r\ntop=10\r\nheight=30\r\nleft=20\r\nwidth=260\r\n")
        << QRect(20, 10, 260, 30) << QSize();
    QTest::newRow("beyond the size limit")
        << QByteArray("[setting]\ntop=5\nheight=300\nleft=6\nwidth=5000\n") << QRect(6, 5, 2048, 47)
        << QSize();
    QTest::newRow("another section only")
        << QByteArray("[other]\r\ntop=10\r\n") << QRect(-1, -1, -1, -1) << MinUsableInner;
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

// The user cannot make the window larger than 2048 x 47, frame included,
// nor smaller than the least usable size inside it.
void TestFormFiles::sizeLimit()
{
    FormRig rig;
    rig.Start();
    rig.form->resize(3000, 300);
    QCOMPARE(rig.form->frameGeometry().size(), QSize(2048, 47));
    rig.form->resize(700, 30);
    QCOMPARE(rig.form->size(), QSize(700, 30));
    rig.form->resize(3, 2);
    QCOMPARE(rig.form->size(), MinUsableInner);
}

// Starting and closing without a change rewrites the settings but leaves
// the data file as it was, also when it ends with a Ctrl-Z (the old
// end-of-file mark, which the loader stops at). A search that finds nothing
// is no change.
void TestFormFiles::unchangedSessionLeavesDataFile()
{
    FormRig rig;
    const QByteArray data = DataFileBytes({"東京", "apple"}) + "\x1a" + "\r\n";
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

// A data file written by another editor (UTF-8, LF line ends) loads as it
// did, shown as it reads in CP932, and is left as it was; a message at start
// says what it looks like and gives the command that brings it in. A list
// as q_card writes it, ASCII in UTF-8 among them, gets no message.
void TestFormFiles::dataFileHints_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("says");  // empty: no message at all
    QTest::addColumn<QStringList>("never");
    const QString replace = QStringLiteral(" --replace");
    QTest::newRow("UTF-8 with CR LF")
        << QByteArray("東京\r\nりんご\r\n") << 2 << QStringList{"UTF-8", "文字化け", replace}
        << QStringList{"LF だけ", "--cp932"};
    QTest::newRow("UTF-8 with LF")
        << QByteArray("東京\nりんご\n") << 1 << QStringList{"UTF-8", "LF だけ", replace}
        << QStringList{"--cp932"};
    QTest::newRow("CP932 with LF")
        << DataFileBytes({"東京", "りんご"}).replace("\r", "") << 1
        << QStringList{"LF だけ", replace + " --cp932"} << QStringList{"UTF-8 で"};
    QTest::newRow("ASCII with LF")
        << QByteArray("a\nb\n") << 1 << QStringList{"LF だけ", replace} << QStringList{"--cp932"};
    QTest::newRow("CP932 with CR LF")
        << DataFileBytes({"東京", "りんご", "a"}) << 3 << QStringList{} << QStringList{};
    QTest::newRow("ASCII with CR LF")
        << QByteArray("a\r\nb\r\n") << 2 << QStringList{} << QStringList{};
    QTest::newRow("one line without a break")
        << QByteArray("東京") << 1 << QStringList{} << QStringList{};
}

void TestFormFiles::dataFileHints()
{
    QFETCH(QByteArray, data);
    QFETCH(int, entries);
    QFETCH(QStringList, says);
    QFETCH(QStringList, never);
    FormRig rig;
    WriteBytes(rig.Path("q_data.txt"), data);
    AgeFile(rig.Path("q_data.txt"));
    const QDateTime before = ModificationTime(rig.Path("q_data.txt"));
    rig.Start();
    QCOMPARE(rig.form->Entries()->Count(), entries);
    QCOMPARE(rig.messages.size(), says.isEmpty() ? 0 : 1);
    if (!says.isEmpty()) {
        const QString& message = rig.messages[0];
        const QString command = "'" + QCoreApplication::applicationFilePath() + "' --import '" +
                                rig.Path("q_data.txt") + "'" + says.last();
        QVERIFY2(message.endsWith(command), qPrintable(message));
        QVERIFY2(message.contains("q_card を閉じてから"), qPrintable(message));
        for (const QString& text : says)
            QVERIFY2(message.contains(text), qPrintable(text + " in " + message));
        for (const QString& text : never)
            QVERIFY2(!message.contains(text), qPrintable(text + " in " + message));
    }
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), data);
    QCOMPARE(ModificationTime(rig.Path("q_data.txt")), before);
}

// The command is one a shell runs as it stands, whatever the paths hold.
void TestFormFiles::hintCommandIsQuoted()
{
    TLightStrings list;
    list.Add("りんご");  // in UTF-8
    const QString hint = DataFileHint(list, QStringLiteral("/home/me/my 'list'/q_data.txt"),
                                      QStringLiteral("/opt/q card/q_card"));
    QVERIFY2(
        hint.endsWith("\n'/opt/q card/q_card' --import '/home/me/my '\\''list'\\''/q_data.txt' "
                      "--replace"),
        qPrintable(hint));
}

// Without a font for Japanese the panel shows empty boxes: the hint names
// a package that brings one, in words that need no such font too. (The
// machine's own fonts give no message, as every other window test shows.)
void TestFormFiles::fontHint()
{
    QVERIFY(FontHint({}).contains("sudo apt install fonts-ipafont-gothic"));
    // Without such a font the Japanese lines are boxes as well.
    QVERIFY(FontHint({}).contains("No font for Japanese text was found"));
    QCOMPARE(FontHint({QStringLiteral("IPAGothic")}), QString());
}

// Every change of the list is written at exit (here by Esc), also a search
// whose entry was on top already; the bytes stay CP932 with CR LF.
void TestFormFiles::changedSessionWritesDataFile_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("a search for the top entry")
        << QStringList{"type:東", "enter"} << QStringList{"東京", "apple", "last"};
    QTest::newRow("a search") << QStringList{"type:APP", "enter"}
                              << QStringList{"apple", "東京", "last"};
    QTest::newRow("PageUp") << QStringList{"type:新しい", "pgup"}
                            << QStringList{"新しい", "東京", "apple", "last"};
    QTest::newRow("PageDown") << QStringList{"type:la", "enter", "pgdn"}
                              << QStringList{"東京", "apple"};
    QTest::newRow("a double-click")
        << QStringList{"type:東", "enter", "dbl"} << QStringList{"apple", "last"};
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
    for (const QString& action : actions) Perform(rig, action);
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QVERIFY(!rig.form->isVisible());
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes(saved));
    QVERIFY(ModificationTime(rig.Path("q_data.txt")) > before);
    QVERIFY(rig.messages.isEmpty());
}

// A data file that cannot be read whole is reported once, at start, naming
// the file; the list is then absent: no command touches it, and nothing is
// written at exit, so the file stays as it was (a FIFO is not waited for,
// nor replaced by a regular file).
void TestFormFiles::unreadableDataFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "dir"
                              << "フォルダー";
    QTest::newRow("a FIFO") << "fifo"
                            << "FIFO";
    QTest::newRow("data after a Ctrl+Z") << "ctrl-z"
                                         << "Ctrl+Z";
}

void TestFormFiles::unreadableDataFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    FormRig rig;
    const QString path = rig.Path("q_data.txt");
    const QByteArray cut = DataFileBytes({"apple"}) + "\x1a" + DataFileBytes({"banana"});
    if (kind == QLatin1String("dir"))
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("q_data.txt")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        WriteBytes(path, cut);
    rig.Start();
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages[0].contains(path), qPrintable(rig.messages[0]));
    QVERIFY2(rig.messages[0].contains(message), qPrintable(rig.messages[0]));
    QCOMPARE(rig.List(), QStringLiteral("(none)"));
    TypeText(rig.edit, QStringLiteral("new"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    QTest::keyClick(rig.edit, Qt::Key_Return);
    QCOMPARE(rig.edit->text(), QStringLiteral("new"));
    QCOMPARE(rig.panel->text(), QString());
    QVERIFY(rig.form->Changed().empty());
    rig.form->close();
    QCOMPARE(rig.messages.size(), 1);
    if (kind == QLatin1String("dir"))
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == QLatin1String("fifo"))
        QVERIFY(std::filesystem::is_fifo(QFile::encodeName(path).toStdString()));
    else
        QCOMPARE(ReadBytes(path), cut);
    QCOMPARE(SettingsLines(rig).size(), 5);
}

// A settings file that cannot be read (no regular file, larger than any
// settings file): reported at start, the window opens where a first start
// puts it, the list loads and a changed list is saved; at exit the file is
// reported again and left as it was (a device is not replaced).
void TestFormFiles::unreadableSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "dir"
                              << "フォルダー";
    QTest::newRow("a FIFO") << "fifo"
                            << "FIFO";
    QTest::newRow("a device") << "device"
                              << "デバイス";
    QTest::newRow("too large") << "large"
                               << "大きすぎます";
}

void TestFormFiles::unreadableSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    FormRig rig;
    const QString path = rig.Path("q_card.ini");
    const QByteArray large = "[setting]\r\ntop=100\r\nleft=100\r\n" + QByteArray(70000, ';');
    if (kind == QLatin1String("dir"))
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("q_card.ini")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        WriteBytes(path, large);
    WriteBytes(rig.Path("q_data.txt"), DataFileBytes({"apple"}));
    rig.Start();
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(rig.messages[0].contains(message), qPrintable(rig.messages[0]));
    QCOMPARE(rig.form->frameGeometry(), QRect(0, 0, 555, 47));
    QCOMPARE(rig.List(), QStringLiteral("apple"));
    TypeText(rig.edit, QStringLiteral("new"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    rig.form->close();
    QCOMPARE(rig.messages.size(), 2);
    QVERIFY2(rig.messages[1].contains(QLatin1String("q_card.ini")), qPrintable(rig.messages[1]));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes({"new", "apple"}));
    const QFileInfo info(path);
    if (kind == QLatin1String("device"))
        QCOMPARE(info.symLinkTarget(), QStringLiteral("/dev/zero"));
    else if (kind == QLatin1String("large"))
        QCOMPARE(ReadBytes(path), large);
    else
        QVERIFY(!info.isFile());
}

// Another program rewrote the data file while the window ran: its edit is
// kept, the window's list goes beside it, and the message names both files
// (on the standard error output when the window closes unattended). A
// termination signal while that message shows once left its box open, and
// the program waited for someone to answer it.
void TestFormFiles::outsideEditIsKept_data()
{
    QTest::addColumn<QString>("close");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("a termination signal") << "signal";
    QTest::newRow("a termination signal while the message shows") << "esc+signal";
}

void TestFormFiles::outsideEditIsKept()
{
    QFETCH(QString, close);
    const bool unattended = close == QLatin1String("signal");
    FormRig rig;
    rig.StartWith({"apple", "banana"});
    const QByteArray outside = DataFileBytes({"apple", "banana", "cherry"});
    WriteBytes(rig.Path("q_data.txt"), outside);
    TypeText(rig.edit, QStringLiteral("banana"));
    QTest::keyClick(rig.edit, Qt::Key_Return);
    bool boxLeftOpen = false;
    if (close == QLatin1String("esc+signal"))
        rig.onMessage = [&](const QString& message) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("q_card"), message,
                            QMessageBox::Ok, rig.form.get());
            QTimer::singleShot(0, rig.form.get(), [&] { rig.form->CloseUnattended(); });
            QTimer::singleShot(5000, &box, [&] {  // nobody answers it
                boxLeftOpen = true;
                box.close();
            });
            box.exec();
        };
    TStderrCapture error;
    if (unattended)
        rig.form->CloseUnattended();
    else
        QTest::keyClick(rig.edit, Qt::Key_Escape);
    const QString reported = error.Text();
    QVERIFY(!boxLeftOpen);
    QVERIFY(!rig.form->isVisible());
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), outside);
    const QStringList sides =
        QDir(rig.dir.path()).entryList({QStringLiteral("q_data.conflict-*.txt")});
    QCOMPARE(sides.size(), 1);
    const QString side = rig.Path(sides[0].toUtf8().constData());
    QCOMPARE(ReadBytes(side), DataFileBytes({"banana", "apple"}));
    QCOMPARE(rig.messages.size(), unattended ? 0 : 1);
    const QString message = unattended ? reported : rig.messages.value(0);
    QVERIFY2(message.contains(rig.Path("q_data.txt")) && message.contains(side),
             qPrintable(message));
    QCOMPARE(reported.contains(side),
             close != QLatin1String("esc"));  // a box closed unread is no report
    QVERIFY(!rig.form->SaveFailedUnattended());
}

// A data file that another program only touched, or wrote again with the
// same bytes, is no outside edit: the session's entry is saved into it.
void TestFormFiles::stampAloneIsNoConflict_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("touch") << "touch";
    QTest::newRow("same bytes written again") << "rewrite";
}

void TestFormFiles::stampAloneIsNoConflict()
{
    QFETCH(QString, edit);
    FormRig rig;
    rig.StartWith({"apple"});
    const QString path = rig.Path("q_data.txt");
    if (edit == QLatin1String("touch")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    } else {
        WriteBytes(path, DataFileBytes({"apple"}));
    }
    TypeText(rig.edit, QStringLiteral("banana"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QCOMPARE(ReadBytes(path), DataFileBytes({"banana", "apple"}));
    QVERIFY(QDir(rig.dir.path()).entryList({QStringLiteral("q_data.conflict-*")}).isEmpty());
    QVERIFY(rig.messages.isEmpty());
}

// Side files left by earlier conflicts are offered at start. Bringing them
// in appends their new entries, saves the list and removes them; leaving
// them changes nothing; one that cannot be read whole is reported and
// nothing is brought in or removed.
void TestFormFiles::sideFilesOffered_data()
{
    QTest::addColumn<bool>("bringIn");
    QTest::addColumn<bool>("readable");
    QTest::newRow("brought in") << true << true;
    QTest::newRow("left") << false << true;
    QTest::newRow("one unreadable") << true << false;
}

void TestFormFiles::sideFilesOffered()
{
    QFETCH(bool, bringIn);
    QFETCH(bool, readable);
    FormRig rig;
    const QString first = rig.Path("q_data.conflict-20250101-000000.txt");
    const QString second = rig.Path("q_data.conflict-20250101-000000-2.txt");
    const QByteArray list = DataFileBytes({"apple", "banana"});
    const QByteArray secondBytes =
        DataFileBytes({"durian", "cherry"}) + (readable ? "" : "\x1amore");
    WriteBytes(rig.Path("q_data.txt"), list);
    WriteBytes(first, DataFileBytes({"banana", "cherry"}));
    WriteBytes(second, secondBytes);
    WriteBytes(rig.Path("other.conflict-20250101-000000.txt"), "not of this list\r\n");
    rig.bringInSideFiles = bringIn;
    rig.Start();
    QTRY_COMPARE(rig.askedSideFiles, (QStringList{first, second}));
    QTest::qWait(50);  // the answer's work is done at once
    const bool brought = bringIn && readable;
    QCOMPARE(rig.List(), brought ? QStringLiteral("apple|banana|cherry|durian")
                                 : QStringLiteral("apple|banana"));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")),
             brought ? DataFileBytes({"apple", "banana", "cherry", "durian"}) : list);
    QCOMPARE(QFileInfo::exists(first), !brought);
    QCOMPARE(QFileInfo::exists(second), !brought);
    if (!brought) QCOMPARE(ReadBytes(second), secondBytes);
    QCOMPARE(rig.messages.size(), bringIn && !readable ? 1 : 0);
    if (!rig.messages.isEmpty())
        QVERIFY2(rig.messages[0].contains(second), qPrintable(rig.messages[0]));
    QTest::keyClick(rig.edit, Qt::Key_Escape);
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")),
             brought ? DataFileBytes({"apple", "banana", "cherry", "durian"}) : list);
}

// Temporary files of saves that were killed are removed at start; one whose
// writer still runs is left alone.
void TestFormFiles::staleTemporariesRemovedAtStart()
{
    FormRig rig;
    const QStringList dead = {".q_data.txt.tmp999999999.1", ".q_card.ini.tmp999999999.2"};
    const QString live = QStringLiteral(".q_data.txt.tmp%1.3").arg(getppid());
    for (const QString& name : dead + QStringList{live})
        WriteBytes(rig.dir.filePath(name), "half a save");
    rig.StartWith({"apple"});
    for (const QString& name : dead)
        QVERIFY2(!QFileInfo::exists(rig.dir.filePath(name)), qPrintable(name));
    QVERIFY(QFileInfo::exists(rig.dir.filePath(live)));
    QVERIFY(rig.messages.isEmpty());
}

// A list that cannot be saved at exit (here every write fails, as on a full
// disk) once closed the window after one message box: every change of the
// session was lost. Now the user chooses, as often as the save fails: save
// again (after freeing space), close without saving (the file stays as it
// was), or keep the window open with the changes in it. A close that nobody
// can answer (a termination signal, also one that comes while the question
// is open) asks nothing: the fault goes to the standard error output and
// the window closes, the file as it was.
void TestFormFiles::failedSave_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<QStringList>("answers");  // free: the space is freed first
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("retry after freeing space")
        << false << QStringList{"free+retry"} << true << true;
    QTest::newRow("retry in vain, then close without saving")
        << false << QStringList{"retry", "discard"} << true << false;
    QTest::newRow("close without saving") << false << QStringList{"discard"} << true << false;
    QTest::newRow("stay open, the changes kept") << false << QStringList{"stay"} << false << false;
    QTest::newRow("a termination signal asks nobody") << true << QStringList{} << true << false;
    QTest::newRow("a signal while the question is open")
        << false << QStringList{"signal+retry"} << true << false;
}

void TestFormFiles::failedSave()
{
    QFETCH(bool, unattended);
    QFETCH(QStringList, answers);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    FormRig rig;
    const QByteArray old = DataFileBytes({"apple"});
    rig.StartWith({"apple"});
    TypeText(rig.edit, QStringLiteral("new"));
    QTest::keyClick(rig.edit, Qt::Key_PageUp);
    TWriteLimit limit(4);  // less than either file
    QStringList asked;
    rig.form->SetSaveFailureAsker([&](const QString& fault) {
        asked << fault;
        const QString answer =
            asked.size() <= answers.size() ? answers[asked.size() - 1] : QStringLiteral("stay");
        if (answer.startsWith(QLatin1String("free"))) limit.Lift();
        if (answer.startsWith(QLatin1String("signal"))) rig.form->CloseUnattended();
        return answer.endsWith(QLatin1String("retry")) ? TSaveChoice::Retry
               : answer == QLatin1String("discard")    ? TSaveChoice::CloseWithoutSaving
                                                       : TSaveChoice::StayOpen;
    });
    TStderrCapture error;
    if (unattended)
        rig.form->CloseUnattended();
    else
        rig.form->close();
    const QString reported = error.Text();
    limit.Lift();
    QCOMPARE(rig.form->isVisible(), !closed);
    QCOMPARE(asked.size(), unattended ? 0 : answers.size());
    for (const QString& fault : asked)  // the list's fault, and the settings' with it
        QVERIFY2(fault.contains(rig.Path("q_data.txt")) && fault.contains(rig.Path("q_card.ini")),
                 qPrintable(fault));
    QCOMPARE(ReadBytes(rig.Path("q_data.txt")), saved ? DataFileBytes({"new", "apple"}) : old);
    const bool nobodyAsked = unattended || answers.value(0).startsWith(QLatin1String("signal"));
    QCOMPARE(rig.form->SaveFailedUnattended(), nobodyAsked);
    QVERIFY2(nobodyAsked == reported.contains(rig.Path("q_data.txt")), qPrintable(reported));
    QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join(';')));
    if (!closed) {  // the window goes on with its changes; the next close saves them
        QCOMPARE(rig.List(), QStringLiteral("new|apple"));
        rig.form->close();
        QVERIFY(!rig.form->isVisible());
        QCOMPARE(ReadBytes(rig.Path("q_data.txt")), DataFileBytes({"new", "apple"}));
    }
}

QTEST_MAIN(TestFormFiles)
#include "test_form_files.moc"
