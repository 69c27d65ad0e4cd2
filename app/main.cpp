// The program entry: the application object named "q_card" and its one
// window, whose creation and destruction handlers load and save the files.
// With one of the shell's options (--import, --export, --help, --version)
// the program runs that command instead, without a window or a display; a
// fault in the arguments ends it with status 64 before any window, and a
// window without a display to open on with status 69 (display_check.h).
// A standard descriptor that the parent closed is opened on /dev/null
// first (standard_streams.h), so that no file or toolkit descriptor takes
// its number.
// Started as the clipboard holder (clipboard_holder.h), it only holds the
// clipboard; after the window, the clipboard is kept (clipboard_keep.h).
//
// One window per data file (single_instance.h): a second start on the same
// folder asks the running window to come to the front and exits, so that two
// sessions never overwrite each other's changes; when no window can be had
// safely, it says why and exits.
//
// A termination signal (the session ending, a kill from the shell) closes
// the window as Esc does, so the list is saved rather than lost, but asks
// nobody: a save that fails then is reported on the standard error output
// and the program exits with status 1. The signal handler only writes a
// byte to a pipe that the event loop watches.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>

#include "clipboard_holder.h"
#include "clipboard_keep.h"
#include "command_line.h"
#include "data_files.h"
#include "display_check.h"
#include "list_command.h"
#include "platform/standard_streams.h"
#include "single_instance.h"
#include "toolkit_translation.h"
#include "unit1.h"

namespace {

int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// Closes `window` on SIGTERM, SIGHUP or SIGINT, without asking anyone.
void CloseOnTerminationSignals(TForm1& window)
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char buffer[64];
        while (::read(SignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        window.CloseUnattended();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/q_card_%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

int main(int argc, char* argv[])
{
    ReopenClosedStandardStreams();
    if (const std::optional<int> status = RunClipboardHolder(argc, argv)) return *status;
    if (const std::optional<int> status = RunListCommand(argc, argv)) return *status;
    if (const std::string missing = MissingDisplay(ParseCommandLine(argc, argv).Platform);
        !missing.empty()) {
        std::fprintf(stderr, "q_card: %s\n", missing.c_str());
        return NoDisplayStatus;
    }
    TToolkitStart start;
    QApplication application(argc, argv);
    start.Done();
    InstallToolkitTranslation(application);  // without the file, the toolkit stays English
    QApplication::setApplicationName(QStringLiteral("q_card"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.qcard"));
    QApplication::setWindowIcon(ApplicationIcon());

    const TDataPlace place = OpenDataPlace();
    if (!AnnounceDataPlace(place)) return 1;
    const QString& dataFolder = place.Folder;
    TSingleInstance instance(dataFolder);
    switch (instance.Claim()) {
        case TSingleInstance::TClaim::Own:
            break;
        case TSingleInstance::TClaim::HandedOver:
            return 0;
        case TSingleInstance::TClaim::Refused:
            std::fprintf(stderr, "q_card: %s\n", instance.Message().toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QStringLiteral("q_card"), instance.Message());
            return 1;
    }

    TForm1 Form1(dataFolder);
    CloseOnTerminationSignals(Form1);
    instance.ServeRaise(Form1);
    Form1.show();
    const int status = QApplication::exec();
    KeepClipboard();
    return Form1.SaveFailedUnattended() ? 1 : status;
}
