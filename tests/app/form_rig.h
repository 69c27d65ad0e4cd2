// A TForm1 in a temporary directory, with its messages collected instead of
// shown, and the helpers the window's tests share.
#pragma once

#include "app/edit_box.h"
#include "app/unit1.h"

#include "platform/encoding.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

inline QByteArray Cp932(const QString& text)
{
    return QByteArray::fromStdString(Utf8ToCp932(text.toStdString()));
}

// The data-file bytes of `entries`, each followed by CR LF.
inline QByteArray DataFileBytes(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& e : entries)
        bytes += Cp932(e) + "\r\n";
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
    QStringList askedAfterFailedSave;  // the faults the window asked about
    std::unique_ptr<TForm1> form;
    TEdit* edit = nullptr;
    QLabel* panel = nullptr;

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Creates the window over the files already in `dir` and shows it.
    void Start()
    {
        form = std::make_unique<TForm1>(dir.path(), [this](const QString& m) { messages << m; });
        form->SetSaveFailureAsker([this](const QString& fault) {
            askedAfterFailedSave << fault;
            return TSaveChoice::CloseWithoutSaving;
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
        if (!list)
            return QStringLiteral("(none)");
        QStringList out;
        for (std::int32_t i = 0; i < list->Count(); ++i)
            out << QString::fromStdString(Cp932ToUtf8(list->Get(i)));
        return out.join(QLatin1Char('|'));
    }

    // The edit box's text, in brackets when all of it is selected.
    QString Edit() const
    {
        const QString text = edit->text();
        return !text.isEmpty() && edit->selectedText() == text ? QLatin1Char('[') + text + QLatin1Char(']') : text;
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

// The clipboard's text before a lookup that ExpectLookup checks.
inline const QString ClipboardBeforeLookup = QStringLiteral("(start)");

// After one Enter on `text` over `entries` that found `found` (empty: none)
// with `message` shown (empty: none): the panel, the clipboard (which held
// ClipboardBeforeLookup), the changed flag, the list with the entry found
// on top and the others in their order, and the text still selected.
inline void ExpectLookup(const FormRig& rig, const QStringList& entries, const QString& text, const QString& found,
                         const QString& message)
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
