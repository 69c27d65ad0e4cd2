// A TForm1 in a temporary directory, with its messages collected instead of
// shown, and the helpers the window's tests share.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <functional>
#include <memory>
#include <string>

#include "app/edit_box.h"
#include "app/unit1.h"
#include "platform/encoding.h"

inline QByteArray Cp932(const QString& text)
{
    return QByteArray::fromStdString(Utf8ToCp932(text.toStdString()));
}

// The data-file bytes of `entries`, each followed by CR LF.
inline QByteArray DataFileBytes(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& e : entries) bytes += Cp932(e) + "\r\n";
    return bytes;
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct FormRig {
    QTemporaryDir dir;
    QStringList messages;
    // Called with each message after it is collected: a test may show it
    // as the window's own box would.
    std::function<void(const QString&)> onMessage;
    QStringList askedAfterFailedSave;  // the faults the window asked about
    QStringList askedSideFiles;        // the side files offered at start
    bool bringInSideFiles = false;     // the answer to that offer
    std::unique_ptr<TForm1> form;
    TEdit* edit = nullptr;
    QLabel* panel = nullptr;

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Creates the window over the files already in `dir` and shows it.
    void Start()
    {
        form = std::make_unique<TForm1>(dir.path(), [this](const QString& m) {
            messages << m;
            if (onMessage) onMessage(m);
        });
        form->SetSaveFailureAsker([this](const QString& fault) {
            askedAfterFailedSave << fault;
            return TSaveChoice::CloseWithoutSaving;
        });
        form->SetSideFileAsker([this](const QStringList& files) {
            askedSideFiles << files;
            return bringInSideFiles;
        });
        edit = form->findChild<TEdit*>(QStringLiteral("Edit1"));
        panel = form->findChild<QLabel*>(QStringLiteral("Panel2"));
        QVERIFY(edit && panel);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void StartWith(const QStringList& entries)
    {
        WriteBytes(Path("q_data.txt"), DataFileBytes(entries));
        Start();
    }

    // The list as "top|second|...", "(none)" when it is absent.
    QString List() const
    {
        const TLightStrings* list = form->Entries();
        if (!list) return QStringLiteral("(none)");
        QStringList out;
        for (std::int32_t i = 0; i < list->Count(); ++i)
            out << QString::fromStdString(Cp932ToUtf8(list->Get(i)));
        return out.join(QLatin1Char('|'));
    }

    // One tick of Timer1, as its event; only a running timer ticks.
    void Tick() const
    {
        auto* timer = form->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        if (!timer->isActive()) return;
        QTimerEvent tick(timer->timerId());
        QCoreApplication::sendEvent(timer, &tick);
    }

    // The edit box's text, in brackets when all of it is selected.
    QString Edit() const
    {
        const QString text = edit->text();
        return !text.isEmpty() && edit->selectedText() == text
                   ? QLatin1Char('[') + text + QLatin1Char(']')
                   : text;
    }
};

// Types `text` one character at a time, as a keyboard or an input method
// delivers it: a key event whose text is the character (QTest::keyClicks
// takes Latin-1 only).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, n);
        const char16_t c = character.front().unicode();
        const Qt::Key key = c < 0x80 ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, character, Qt::NoModifier);
        i += n;
    }
}

inline QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// One step of a scenario table, as a user makes it. Keys in the edit box:
// type:TEXT enter ctrl ctrl+enter ctrl+c pgup pgdn end bs; the mouse: click
// (into the text), dbl (a double-click on the panel); the popup menu: k1 to
// k4 (the item chosen); the clipboard: clip:TEXT, image (a picture); tick
// (one tick of the clipboard monitor's timer, when it runs).
inline void Perform(FormRig& rig, const QString& action)
{
    TEdit* edit = rig.edit;
    if (action.startsWith(QLatin1String("type:")))
        TypeText(edit, action.mid(5));
    else if (action == QLatin1String("enter"))
        QTest::keyClick(edit, Qt::Key_Return);
    else if (action == QLatin1String("ctrl"))
        QTest::keyClick(edit, Qt::Key_Control);
    else if (action == QLatin1String("ctrl+enter"))
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    else if (action == QLatin1String("ctrl+c"))  // Ctrl goes down first, as on a keyboard
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    else if (action == QLatin1String("pgup"))
        QTest::keyClick(edit, Qt::Key_PageUp);
    else if (action == QLatin1String("pgdn"))
        QTest::keyClick(edit, Qt::Key_PageDown);
    else if (action == QLatin1String("end"))
        QTest::keyClick(edit, Qt::Key_End);
    else if (action == QLatin1String("bs"))
        QTest::keyClick(edit, Qt::Key_Backspace);
    else if (action == QLatin1String("click"))
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    else if (action == QLatin1String("dbl"))
        QTest::mouseDClick(rig.panel, Qt::LeftButton);
    else if (action.size() == 2 && action[0] == QLatin1Char('k') && action[1] >= QLatin1Char('1') &&
             action[1] <= QLatin1Char('4')) {
        QAction* item = rig.form->findChild<QAction*>(action.toUpper());
        QVERIFY2(item, qPrintable(action));
        item->trigger();
    } else if (action.startsWith(QLatin1String("clip:")))
        QGuiApplication::clipboard()->setText(action.mid(5));
    else if (action == QLatin1String("image")) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
    } else if (action == QLatin1String("tick"))
        rig.Tick();
    else
        QFAIL(qPrintable(QLatin1String("unknown action ") + action));
}

// The clipboard's text before a lookup that ExpectLookup checks.
inline const QString ClipboardBeforeLookup = QStringLiteral("(start)");

// After one Enter on `text` over `entries` that found `found` (empty: none)
// with `message` shown (empty: none): the panel, the clipboard (which held
// ClipboardBeforeLookup), the changed flag, the list with the entry found
// on top and the others in their order, and the text still selected.
inline void ExpectLookup(const FormRig& rig, const QStringList& entries, const QString& text,
                         const QString& found, const QString& message)
{
    QCOMPARE(rig.panel->text(), found);
    QCOMPARE(Clipboard(), found.isEmpty() ? ClipboardBeforeLookup : found);
    QCOMPARE(rig.form->Changed().empty(), found.isEmpty());
    QStringList list = entries;
    if (!found.isEmpty()) {
        list.removeOne(found);
        list.prepend(found);
    }
    QCOMPARE(rig.List(), list.join(QLatin1Char('|')));
    QCOMPARE(rig.messages.join(QLatin1Char(';')), message);
    QCOMPARE(rig.Edit(), QLatin1Char('[') + text + QLatin1Char(']'));
}
