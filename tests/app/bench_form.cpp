// Measures the window over a 100,000-entry data file: the start-up (loading
// the list in FormCreate until the window is exposed) and Enter with a plain
// search that finds nothing (the whole list is scanned). Prints the median
// and the largest of several runs; it asserts nothing and is not a test.
//
//   QT_QPA_PLATFORM=offscreen build/tests/app/bench_form
//   (or under an X server with QT_QPA_PLATFORM=xcb)
#include "form_rig.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int EntryCount = 100000;

QByteArray BigDataFile()
{
    QByteArray bytes;
    for (int i = 0; i < EntryCount; ++i)
        bytes += Cp932(QStringLiteral("entry %1 東京,とうきょう item-%2 some text").arg(i).arg(i * 7)) + "\r\n";
    return bytes;
}

void Report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.3f ms   max %8.3f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QByteArray data = BigDataFile();
    std::printf("data file: %d entries, %lld bytes\n", EntryCount, static_cast<long long>(data.size()));

    std::vector<double> startup, enter;
    for (int run = 0; run < 7; ++run) {
        FormRig rig;
        WriteBytes(rig.Path("q_data.txt"), data);
        QElapsedTimer timer;
        timer.start();
        rig.Start();
        startup.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (rig.form->Entries()->Count() != EntryCount)
            return 1;
        TypeText(rig.edit, QStringLiteral("zz-not-there"));
        for (int i = 0; i < 20; ++i) {
            timer.start();
            QTest::keyClick(rig.edit, Qt::Key_Return);
            enter.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        if (!rig.panel->text().isEmpty())
            return 1;
    }
    Report("start-up until the window is exposed", startup);
    Report("Enter, plain search that finds nothing", enter);
    return 0;
}
