// The window against hostile input: settings files with junk, extreme
// values and positions off every screen; patterns that would make the
// fuzzy search's automaton explode; huge clipboard texts under the
// clipboard monitor. The window must come up where it can be seen, answer
// each search with a result or a message, and stay usable afterwards.
//
// The offscreen platform is started with three screens side by side of
// different heights (see ScreenLayout), so that positions left of the
// primary screen, across two screens and in the gap below a low screen can
// be tried.
#include <QAction>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <functional>

#include "form_rig.h"
#include "sanitizer.h"

namespace {

// left: x 0..1023, y 200..967; main: x 1024..2623, y 0..899;
// right: x 2624..3903, y 0..1023. (All of them at positive coordinates:
// the offscreen platform nudges a window with a negative position.)
const char* const ScreenLayout = R"({"screens": [
    {"name": "main", "x": 1024, "y": 0, "width": 1600, "height": 900},
    {"name": "left", "x": 0, "y": 200, "width": 1024, "height": 768},
    {"name": "right", "x": 2624, "y": 0, "width": 1280, "height": 1024}]})";

// A generous bound for one search: it tells a window that answers from one
// that hangs, not a fast one from a slow one. An unoptimised sanitizer build
// runs the compile several times slower, so it gets four times the bound.
constexpr qint64 AnswerBoundMs = SanitizerBuild ? 20000 : 5000;

QStringList SettingsLines(const FormRig& rig)
{
    QStringList lines =
        QString::fromLatin1(ReadBytes(rig.Path("q_card.ini"))).split(QRegularExpression("\r?\n"));
    lines.removeAll(QString());
    return lines;
}

QByteArray AllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes.repeated(8);
}

QString Repeat(const char* text, int count)
{
    return QString::fromUtf8(text).repeated(count);
}

// A clipboard text whose reads are counted: the monitor must read once per
// change, however often it ticks.
class TCountingMimeData : public QMimeData {
public:
    explicit TCountingMimeData(QString text, int* reads) : FReads(reads)
    {
        setText(std::move(text));
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        ++*FReads;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    int* FReads;
};

struct HostileRig : FormRig {
    QAction* k2 = nullptr;
    QAction* k3 = nullptr;
    QTimer* timer = nullptr;

    void StartMenus(const QStringList& entries)
    {
        StartWith(entries);
        k2 = form->findChild<QAction*>(QStringLiteral("K2"));
        k3 = form->findChild<QAction*>(QStringLiteral("K3"));
        timer = form->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(k2 && k3 && timer);
    }

    // A tick that the test expects to come.
    void Tick()
    {
        QVERIFY(timer->isActive());
        FormRig::Tick();
    }

    // Enter on the text in the edit box; the time the window took for it.
    qint64 Enter()
    {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(edit, Qt::Key_Return);
        return clock.elapsed();
    }
};

}  // namespace

class TestFormHostile : public QObject {
    Q_OBJECT

private slots:
    void settingsOntoScreen_data();
    void settingsOntoScreen();
    void hostilePatterns_data();
    void hostilePatterns();
    void clipboardCaptionCut_data();
    void clipboardCaptionCut();
    void clipboardReadOncePerChange();
};

// The outer geometry the window takes from a settings file: kept where
// enough of it shows on a screen (8 pixels over an edge still count), else
// moved, and if need be shrunk, into the screen nearest to it. A size too
// small to use becomes the least usable one (the offscreen frame adds 2
// pixels on each side). The settings written at exit hold the geometry the
// window took.
void TestFormHostile::settingsOntoScreen_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QRect>("outer");
    const auto row = [](const char* name, int top, int left, int width, int height, QRect outer) {
        QTest::newRow(name) << QStringLiteral(
                                   "[setting]\r\ntop=%1\r\nheight=%2\r\nleft=%3\r\nwidth=%4\r\n")
                                   .arg(top)
                                   .arg(height)
                                   .arg(left)
                                   .arg(width)
                                   .toLatin1()
                            << outer;
    };
    row("on the main screen", 100, 1200, 555, 47, QRect(1200, 100, 555, 47));
    row("on the left screen", 300, 300, 555, 47, QRect(300, 300, 555, 47));
    row("across two screens", 10, 2400, 555, 47, QRect(2400, 10, 555, 47));
    row("8 pixels over a top edge", 192, 100, 555, 47, QRect(100, 192, 555, 47));
    row("mostly over a top edge", 160, 100, 555, 47, QRect(100, 200, 555, 47));
    row("a sliver at the right edge", 10, 3894, 555, 47, QRect(3349, 10, 555, 47));
    row("in the gap below the main screen", 950, 1100, 555, 47, QRect(1100, 853, 555, 47));
    row("far right and below", 100000, 100000, 555, 47, QRect(3349, 977, 555, 47));
    row("far left", 300, -100000, 555, 47, QRect(0, 300, 555, 47));
    row("far above", -100000, 1300, 555, 47, QRect(1300, 0, 555, 47));
    row("the largest integers", 2147483647, 2147483647, 2147483647, 2147483647,
        QRect(2624, 977, 1280, 47));
    row("the smallest integers", -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1,
        QRect(0, 200, 208, 24));
    row("negative sizes", 60, 1050, -100000, -5, QRect(1050, 60, 208, 24));
    QTest::newRow("binary junk only") << AllBytes() << QRect(0, 200, 208, 24);
    static const char junkAround[] =
        "\x00\xff\x81\r\n[setting]\r\n\x81\x40=\x00\x01\r\ntop=120\r\n\xfe\xfe\r\n"
        "left=1140\r\nwidth=600\r\nheight=40\r\n\x1a\x00\xff";
    QTest::newRow("junk lines around the keys")
        << QByteArray(junkAround, sizeof junkAround - 1) << QRect(1140, 120, 600, 40);
}

void TestFormHostile::settingsOntoScreen()
{
    QFETCH(QByteArray, settings);
    QFETCH(QRect, outer);
    FormRig rig;
    WriteBytes(rig.Path("q_card.ini"), settings);
    rig.Start();
    QCOMPARE(rig.form->frameGeometry(), outer);
    QVERIFY(rig.messages.isEmpty());
    rig.form->close();
    const QStringList lines = SettingsLines(rig);
    for (const QString& key : {QStringLiteral("top=%1").arg(outer.top()),
                               QStringLiteral("height=%1").arg(outer.height()),
                               QStringLiteral("left=%1").arg(outer.left()),
                               QStringLiteral("width=%1").arg(outer.width())})
        QVERIFY2(lines.contains(key), qPrintable(key + " not in: " + lines.join(QLatin1Char('|'))));
}

// Patterns that would nest, repeat or branch without end, typed (pasted)
// into the edit box in fuzzy mode: each Enter ends with the message or a
// result, the list is as the search left it, and the next ordinary search
// works.
void TestFormHostile::hostilePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    const QString tooComplex = QStringLiteral("正規表現が複雑すぎます");
    QTest::newRow("10,000 open parentheses") << Repeat("(", 10000) << ""
                                             << "右(閉じ)括弧が必要です";
    QTest::newRow("10,000 nested groups around a")
        << Repeat("(", 10000) + "a" + Repeat(")", 10000) << "aaa"
        << "";
    QTest::newRow("a+ nested twenty deep")
        << Repeat("(", 20) + "a" + Repeat(")+", 20) << "" << tooComplex;
    QTest::newRow("(a|b)*a and twenty (a|b)")
        << "(a|b)*a" + Repeat("(a|b)", 20) << "" << tooComplex;
    QTest::newRow("100,000 bytes of a") << Repeat("a", 100000) << "" << tooComplex;
    QTest::newRow("100,000 bytes of kana") << Repeat("あい", 25000) << ""
                                           << "";
}

void TestFormHostile::hostilePatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, found);
    QFETCH(QString, message);
    const QStringList entries{"xyz", "aaa", "ab"};
    HostileRig rig;
    rig.StartMenus(entries);
    rig.k2->trigger();
    QGuiApplication::clipboard()->setText(pattern);
    rig.edit->paste();
    QCOMPARE(rig.edit->text(), pattern);
    const qint64 ms = rig.Enter();
    qInfo("%s: %lld ms", QTest::currentDataTag(), static_cast<long long>(ms));
    QVERIFY2(ms < AnswerBoundMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(rig.messages.join(QLatin1Char(';')), message);
    QCOMPARE(rig.panel->text(), found);
    QStringList list = entries;
    if (!found.isEmpty()) list.move(list.indexOf(found), 0);
    QCOMPARE(rig.List(), list.join(QLatin1Char('|')));

    // Still usable: the selected pattern is replaced by typing, and an
    // ordinary search finds its entry without a further message.
    QVERIFY(rig.k2->isChecked() && rig.edit->hasSelectedText());
    TypeText(rig.edit, QStringLiteral("b"));
    rig.Enter();
    QCOMPARE(rig.panel->text(), QStringLiteral("ab"));
    list.move(list.indexOf(QStringLiteral("ab")), 0);
    QCOMPARE(rig.List(), list.join(QLatin1Char('|')));
    QCOMPARE(rig.messages.join(QLatin1Char(';')), message);
}

// The caption shows a clipboard text unchanged up to 1000 characters and
// cuts a longer one there, never between the halves of a pair.
void TestFormHostile::clipboardCaptionCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("1000 characters") << Repeat("x", 1000) << Repeat("x", 1000);
    QTest::newRow("1001 characters") << Repeat("x", 1001) << Repeat("x", 1000) + QChar(0x2026);
    QTest::newRow("a pair across the cut")
        << Repeat("x", 999) + pair + "y" << Repeat("x", 999) + QChar(0x2026);
    QTest::newRow("50 MB of text") << Repeat("x", 50'000'000) << Repeat("x", 1000) + QChar(0x2026);
}

void TestFormHostile::clipboardCaptionCut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    HostileRig rig;
    rig.StartMenus({"apple"});
    rig.k3->trigger();
    QGuiApplication::clipboard()->setText(text);
    rig.Tick();
    QCOMPARE(rig.form->windowTitle(), "q_card '" + shown + "'");
    // The monitor still tells the next text from this one.
    TypeText(rig.edit, QStringLiteral("app"));
    rig.Enter();
    rig.Tick();
    QCOMPARE(rig.form->windowTitle(), QStringLiteral("q_card 'apple'"));
    QVERIFY(rig.messages.isEmpty());
}

// However often the monitor ticks, it reads the clipboard once per change;
// a search's own copy is a change too.
void TestFormHostile::clipboardReadOncePerChange()
{
    HostileRig rig;
    rig.StartMenus({"apple"});
    int reads = 0;
    QGuiApplication::clipboard()->setMimeData(
        new TCountingMimeData(Repeat("x", 1'000'000), &reads));
    rig.k3->trigger();
    rig.Tick();
    QVERIFY(reads > 0);
    const int firstReads = reads;
    for (int i = 0; i < 20; ++i) rig.Tick();
    QCOMPARE(reads, firstReads);
    QVERIFY(rig.form->windowTitle().startsWith(QStringLiteral("q_card 'xxx")));

    TypeText(rig.edit, QStringLiteral("app"));
    rig.Enter();
    rig.Tick();
    QCOMPARE(rig.form->windowTitle(), QStringLiteral("q_card 'apple'"));
    QGuiApplication::clipboard()->setMimeData(
        new TCountingMimeData(QStringLiteral("again"), &reads));
    rig.Tick();
    rig.Tick();
    QCOMPARE(rig.form->windowTitle(), QStringLiteral("q_card 'again'"));
    QCOMPARE(reads, 2 * firstReads);
}

// The three screens are the platform's own, so they are set before the
// application object exists.
int main(int argc, char* argv[])
{
    QTemporaryFile layout;
    if (!layout.open() || layout.write(ScreenLayout) < 0 || !layout.flush()) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(layout.fileName()));
    QApplication application(argc, argv);
    TestFormHostile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_form_hostile.moc"
