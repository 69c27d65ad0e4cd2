// One window per data file.
//
// Takes: the folder that holds the data file.
// Hands on: whether this process may open the window on that folder; while
// it does, a raise of its window whenever another start on the folder asks.
// Owns: the folder's lock (".q_card.lock" beside the data file) and the local
// socket, from `Claim` to the end of the object.
// Invariants:
//  - After `Claim` returned Own, this process holds the folder's lock, or
//    the folder cannot be written at all (then no list is saved there).
//  - A start that finds the lock held hands over to the window that answers
//    on the socket, or says that none answers (or that an import holds the
//    list, which it tells by the lock's mark); it never ends silently.
//  - The socket lies in a folder that only this user can enter
//    ($XDG_RUNTIME_DIR, else a 0700 folder of the user's in the temporary
//    folder), is owner-only whatever the umask, and answers only peers of
//    this user.
// Tests: tests/e2e/run_single_instance.sh, tests/e2e/run_other_user.sh.
#pragma once

#include <QLocalServer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/instance_lock.h"

class QLocalSocket;

class TSingleInstance {
public:
    enum class TClaim {
        Own,         // this process opens the window
        HandedOver,  // the window that holds the folder was asked to come up
        Refused,     // no window may open: Message() says why
    };

    explicit TSingleInstance(QString dataDir);
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the folder's lock and listens for later starts; when another
    // process holds the lock, asks its window to come to the front.
    TClaim Claim();
    // Why the start was refused, in Japanese.
    const QString& Message() const noexcept { return FMessage; }
    // Brings `window` to the front whenever another start asks (after Own).
    void ServeRaise(QWidget& window);

    // The lock file of the data folder `dataDir`.
    static QString LockFilePath(const QString& dataDir);

private:
    void Listen();
    void AnswerPeers();
    void Answer(QLocalSocket& client);
    void RaiseIfAsked();
    QString FDataDir;
    QString FSocketPath;  // empty when no private folder for it can be had
    TInstanceLock FLock;
    QLocalServer FServer;
    QPointer<QWidget> FWindow;
    bool FRaiseAsked = false;  // a later start asked before the window was there
    QString FMessage;
};
