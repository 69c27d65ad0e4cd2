// The program entry: the application object named "q_card" and its one
// window, whose creation and destruction handlers load and save the files.
//
// One window per data file: the first start takes a lock beside the data
// file and listens on a local socket named after that folder; a second
// start finds the lock held, asks the running window to come to the front
// and exits, so that two sessions never overwrite each other's changes.
// The system drops the lock of a holder that died, so the next start after
// a crash simply takes it.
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
    return QApplication::exec();
}
