#include "edit_box.h"

#include "display_text.h"

#include <QValidator>

#include <limits>

namespace {

// Refuses any edit whose result CP932 cannot hold, so that a character is
// never changed silently on its way into the data file.
class TCp932Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return FitsCp932(input) ? Acceptable : Invalid;
    }
};

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TCp932Validator(this));
    // textEdited comes only from the user's edits, never from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
}

void TEdit::SetText(const QString& text)
{
    if (text == this->text())
        return;
    setText(text);
    FModified = false;
}

void TEdit::Clear()
{
    SetText(QString());
    FModified = false;
}
