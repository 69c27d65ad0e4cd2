#include "edit_box.h"

#include <QValidator>
#include <functional>
#include <limits>

#include "display_text.h"
#include "messages.h"
#include "one_line.h"
#include "refusal.h"

namespace {

// 「〜」→「～」, each change once, in the order met.
QString ChangeNote(const std::vector<TCharChange>& changes)
{
    QStringList named;
    for (const TCharChange& change : changes) {
        const QString one =
            QString::fromUtf8("「%1」→「%2」")
                .arg(QString::fromStdString(change.From), QString::fromStdString(change.To));
        if (!named.contains(one)) named << one;
    }
    return named.join(QString::fromUtf8("、")) + QString::fromUtf8(QC_MsgReplaced);
}

// Every edit of the user's passes here: its line breaks are made one line,
// an edit whose result CP932 cannot hold is refused whole, and a character
// that CP932 stores as another is replaced by that one, so that a character
// is never changed silently on its way into the data file.
class TEditValidator : public QValidator {
public:
    using TNoteChanges = std::function<void(const std::vector<TCharChange>&)>;
    TEditValidator(QObject* parent, TNoteChanges noteChanges)
        : QValidator(parent), FNoteChanges(std::move(noteChanges))
    {
    }

    State validate(QString& input, int& pos) const override
    {
        qsizetype cursor = pos;
        input = OneLine(input, cursor);
        pos = static_cast<int>(cursor);
        std::optional<TStoredWidgetText> stored = ToStoredWidgetText(input);
        if (!stored) return Invalid;
        if (!stored->Changes.empty()) {
            // One character for one: the cursor stays where it was.
            input = std::move(stored->Text);
            FNoteChanges(stored->Changes);
        }
        return Acceptable;
    }

private:
    TNoteChanges FNoteChanges;
};

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TEditValidator(this, [this](const std::vector<TCharChange>& changes) {
        ShowNote(this, ChangeNote(changes));
    }));
    connect(this, &QLineEdit::inputRejected, this,
            [this] { ShowRefusal(this, QString::fromUtf8(QC_MsgNotCp932Input)); });
    // textEdited comes only from the user's edits, never from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
}

void TEdit::SetText(const QString& text)
{
    const QString line = OneLine(text);
    if (line == this->text()) return;
    setText(line);
    FModified = false;
}

void TEdit::Clear()
{
    SetText(QString());
    FModified = false;
}
