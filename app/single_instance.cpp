#include "single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>

#include "messages.h"
#include "platform/exception.h"

namespace {

const char* const LockFileName = ".q_card.lock";
// What a later start sends, and what the holder answers.
const QByteArray RaiseRequest = "raise\n";
const QByteArray RaisedAnswer = "ok\n";
// How long a later start keeps trying to reach the window: the holder
// listens a moment after it took the lock, so a window is reached at once;
// a lock held with nobody listening is reported after this.
constexpr int ConnectForMs = 3000;
// The wait for one try and the pause before the next: a local socket
// connects at once or not at all, so ten tries a second lose no time.
constexpr int ConnectRetryMs = 100;
// How long the holder may take to answer: it answers from its event loop,
// which runs once it has loaded the list (a large list takes a second or
// two); a holder that hangs is reported after this.
constexpr int AnswerWithinMs = 10000;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A folder of this user's that no one else may enter. `tighten`: a folder
// of the user's own with wider permissions is narrowed to 0700 (only for a
// folder that q_card made; a symlink is never taken).
bool IsPrivateFolder(const QString& path, bool tighten)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) == 0) return true;
    return tighten && ::chmod(Native(path).constData(), 0700) == 0;
}

// The folder for the socket: the session's runtime folder, else one of the
// user's in the temporary folder, made when missing. Empty when neither is
// this user's alone (another user made the second one first).
QString PrivateSocketFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.startsWith(QLatin1Char('/')) && IsPrivateFolder(runtime, false)) return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/q_card-%1").arg(::getuid());
    ::mkdir(Native(own).constData(), 0700);
    return IsPrivateFolder(own, true) ? own : QString();
}

QString SocketPathFor(const QString& dataDir)
{
    const QString folder = PrivateSocketFolder();
    if (folder.isEmpty()) return {};
    const QByteArray hash = QCryptographicHash::hash(Native(dataDir), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/q_card-") + QString::fromLatin1(hash.toHex().left(16));
}

bool PeerIsThisUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           peer.uid == ::getuid();
}

// Asks the window that listens on `socketPath` to come to the front; true
// when it answered.
bool AskToRaise(const QString& socketPath)
{
    if (socketPath.isEmpty()) return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(ConnectRetryMs)) {
            socket.write(RaiseRequest);
            return socket.waitForBytesWritten(AnswerWithinMs) &&
                   socket.waitForReadyRead(AnswerWithinMs) && socket.readLine() == RaisedAnswer;
        }
        if (clock.elapsed() >= ConnectForMs) return false;
        QThread::msleep(ConnectRetryMs);
    }
}

}  // namespace

TSingleInstance::TSingleInstance(QString dataDir) : FDataDir(std::move(dataDir)) {}

QString TSingleInstance::LockFilePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QLatin1String(LockFileName));
}

TSingleInstance::TClaim TSingleInstance::Claim()
{
    FSocketPath = SocketPathFor(FDataDir);
    const QString lockPath = LockFilePath(FDataDir);
    try {
        if (FLock.TryAcquire(Native(lockPath).toStdString())) {
            Listen();
            return TClaim::Own;
        }
    } catch (const Exception& e) {
        // In a folder that cannot be written no list is saved either: the
        // window may show it. Anywhere else a second window could overwrite
        // the first one's changes.
        if (::access(Native(FDataDir).constData(), W_OK) != 0) return TClaim::Own;
        FMessage = QString::fromUtf8(QC_MsgLockUnusable).arg(QString::fromStdString(e.Message()));
        return TClaim::Refused;
    }
    if (TInstanceLock::HolderOf(Native(lockPath).toStdString()) == TLockHolder::Import) {
        FMessage = QString::fromUtf8(QC_MsgLockedByImport).arg(lockPath);
        return TClaim::Refused;
    }
    if (AskToRaise(FSocketPath)) return TClaim::HandedOver;
    FMessage = QString::fromUtf8(QC_MsgLockedSilent).arg(lockPath);
    return TClaim::Refused;
}

// Listens from the moment the lock is held, so that a later start finds the
// socket; requests are answered from the event loop.
void TSingleInstance::Listen()
{
    if (FSocketPath.isEmpty()) {
        std::fprintf(stderr, "q_card: %s\n", QC_MsgNoSocketFolder);
        return;
    }
    QLocalServer::removeServer(FSocketPath);  // a socket left by a holder that died
    FServer.setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer.listen(FSocketPath)) {
        std::fprintf(stderr, "q_card: %s: %s\n", Native(FSocketPath).constData(),
                     FServer.errorString().toLocal8Bit().constData());
        return;
    }
    QObject::connect(&FServer, &QLocalServer::newConnection, &FServer, [this] { AnswerPeers(); });
}

// A request is answered as soon as it has arrived, also while the window is
// still being made (a message at start may hold it); the raise waits for the
// window. The answer goes only after the request was read: a socket closed
// with the request still unread could reach the asking start as a broken
// pipe before its request was out, and that start would take the window for
// one that does not answer.
void TSingleInstance::AnswerPeers()
{
    while (QLocalSocket* client = FServer.nextPendingConnection()) {
        if (!PeerIsThisUser(*client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QLocalSocket::readyRead, client,
                         [this, client] { Answer(*client); });
        Answer(*client);  // the request may be there already
    }
}

void TSingleInstance::Answer(QLocalSocket& client)
{
    if (client.state() != QLocalSocket::ConnectedState || !client.canReadLine()) return;
    const bool raise = client.readLine() == RaiseRequest;
    if (raise) client.write(RaisedAnswer);
    client.disconnectFromServer();
    if (!raise) return;
    FRaiseAsked = true;
    RaiseIfAsked();
}

void TSingleInstance::RaiseIfAsked()
{
    if (!FWindow || !FRaiseAsked) return;
    FRaiseAsked = false;
    FWindow->showNormal();
    FWindow->raise();
    FWindow->activateWindow();
}

void TSingleInstance::ServeRaise(QWidget& window)
{
    FWindow = &window;
    RaiseIfAsked();
}
