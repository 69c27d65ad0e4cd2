// Measures the window over a 100,000-entry data file: the start-up (loading
// the list in FormCreate until the window is exposed), Enter with a plain
// search that finds nothing (the whole list is scanned), and the same with
// fuzzy search on, for a new 10-character query (compiled by that Enter)
// and for a query already compiled. Prints the median
// and the largest of several runs; it asserts nothing and is not a test.
//
//   QT_QPA_PLATFORM=offscreen build/tests/app/bench_form
//   (or under an X server with QT_QPA_PLATFORM=xcb)
#include <QAction>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "form_rig.h"

namespace {

constexpr int EntryCount = 100000;

QByteArray BigDataFile()
{
    QByteArray bytes;
    for (int i = 0; i < EntryCount; ++i)
        bytes +=
            Cp932(QStringLiteral("entry %1 東京,とうきょう item-%2 some text").arg(i).arg(i * 7)) +
            "\r\n";
    return bytes;
}

void Report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.3f ms   max %8.3f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QByteArray data = BigDataFile();
    std::printf("data file: %d entries, %lld bytes\n", EntryCount,
                static_cast<long long>(data.size()));

    std::vector<double> startup, enter, fuzzyNew, fuzzyCached;
    for (int run = 0; run < 7; ++run) {
        FormRig rig;
        WriteBytes(rig.Path("q_data.txt"), data);
        QElapsedTimer timer;
        timer.start();
        rig.Start();
        startup.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (rig.form->Entries()->Count() != EntryCount) return 1;
        TypeText(rig.edit, QStringLiteral("zz-not-there"));
        for (int i = 0; i < 20; ++i) {
            timer.start();
            QTest::keyClick(rig.edit, Qt::Key_Return);
            enter.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        if (!rig.panel->text().isEmpty()) return 1;
        // Fuzzy search on. A typed text (the last one selected, so typing
        // replaces it) is a new search from the top: the whole list again.
        auto* fuzzy = rig.form->findChild<QAction*>(QStringLiteral("K2"));
        if (!fuzzy) return 1;
        fuzzy->trigger();
        for (int i = 0; i < 20; ++i) {
            // 7 kana and kanji and 3 digits: a query no earlier Enter compiled.
            TypeText(
                rig.edit,
                QStringLiteral("ぱーてぃー会場%1").arg(run * 100 + i, 3, 10, QLatin1Char('0')));
            timer.start();
            QTest::keyClick(rig.edit, Qt::Key_Return);
            fuzzyNew.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            TypeText(
                rig.edit,
                QStringLiteral("ぱーてぃー会場%1").arg(run * 100 + i, 3, 10, QLatin1Char('0')));
            timer.start();
            QTest::keyClick(rig.edit, Qt::Key_Return);
            fuzzyCached.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        if (!rig.panel->text().isEmpty() || !rig.messages.isEmpty()) return 1;
    }
    Report("start-up until the window is exposed", startup);
    Report("Enter, plain search that finds nothing", enter);
    Report("Enter, fuzzy, new 10-character query, no match", fuzzyNew);
    Report("Enter, fuzzy, compiled query, no match", fuzzyCached);
    return 0;
}
