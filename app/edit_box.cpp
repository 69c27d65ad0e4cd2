#include "edit_box.h"

#include <QValidator>
#include <limits>

#include "display_text.h"
#include "one_line.h"
#include "refusal.h"

namespace {

const char* const NotCp932Refusal = "コードページ932で表せない文字を含むため、入力できません";

// Every edit of the user's passes here: its line breaks are made one line,
// and an edit whose result CP932 cannot hold is refused whole, so that a
// character is never changed silently on its way into the data file.
class TEditValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        qsizetype cursor = pos;
        input = OneLine(input, cursor);
        pos = static_cast<int>(cursor);
        return FitsCp932(input) ? Acceptable : Invalid;
    }
};

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TEditValidator(this));
    connect(this, &QLineEdit::inputRejected, this,
            [this] { ShowRefusal(this, QString::fromUtf8(NotCp932Refusal)); });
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
