// The program entry: the application object named "q_card" and its one
// window, whose creation and destruction handlers load and save the files.
//
// One window per data file: the first start takes a lock beside the data
// file and listens on a local socket named after that folder; a second
// start finds the lock held, asks the running window to come to the front
// and exits, so that two sessions never overwrite each other's changes.
// The system drops the lock of a holder that died, so the next start after
// a crash simply takes it.
//
// A termination signal (the session ending, a kill from the shell) closes
// the window as Esc does, so the list is saved rather than lost, but asks
// nobody: a save that fails then is reported on the standard error output
// and the program exits with status 1. The signal handler only writes a
// byte to a pipe that the event loop watches.
#include "unit1.h"

#include "platform/exception.h"
#include "platform/instance_lock.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

const char* const LockFileName = ".q_card.lock";

std::string NativeLockPath(const QString& dir)
{
    return QFile::encodeName(QDir(dir).filePath(QString::fromLatin1(LockFileName))).toStdString();
}

QString ServerNameFor(const QString& dir)
{
    QByteArray hash = QCryptographicHash::hash(QFile::encodeName(dir), QCryptographicHash::Sha256);
    return QStringLiteral("q_card-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash.toHex().left(16)));
}

// Asks the window that holds the lock to come to the front.
void RaiseRunningWindow(const QString& serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (socket.waitForConnected(2000)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
}

int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// Closes `window` on SIGTERM, SIGHUP or SIGINT, without asking anyone.
void CloseOnTerminationSignals(TForm1& window)
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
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
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("q_card"));
    QApplication::setDesktopFileName(QStringLiteral("q_card"));
    QApplication::setWindowIcon(ApplicationIcon());

    const QString dir = QCoreApplication::applicationDirPath();
    const QString serverName = ServerNameFor(dir);
    TInstanceLock lock;
    try {
        if (!lock.TryAcquire(NativeLockPath(dir))) {
            RaiseRunningWindow(serverName);
            return 0;
        }
    } catch (const Exception&) {
        // No lock can be had in a folder that cannot be written; the window
        // still opens and reports what fails there.
    }

    TForm1 Form1;
    CloseOnTerminationSignals(Form1);
    QLocalServer server;
    if (lock.Held()) {
        QLocalServer::removeServer(serverName);  // a socket left by a holder that died
        server.listen(serverName);
        QObject::connect(&server, &QLocalServer::newConnection, &Form1, [&] {
            while (QLocalSocket* client = server.nextPendingConnection()) {
                client->deleteLater();
                Form1.showNormal();
                Form1.raise();
                Form1.activateWindow();
            }
        });
    }
    Form1.show();
    const int status = QApplication::exec();
    return Form1.SaveFailedUnattended() ? 1 : status;
}
