/*
 * Fills, draws and places a list window that holds either candidate lines or a single message.
 * ShowLines stores each line's match range as item data, and the delegate reads it back when it
 * paints the row. FMessage records which kind of content is in the list; Choice, MoveChoice and
 * the click handler check it so that a message can't be chosen. ShowLines and ShowMessage both
 * fill the list before Place, which takes the row height from the first item and shows the window.
 */
#include "app/candidate_popup.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/messages.h"

namespace {

// Where a line's matched part lies (characters), for the delegate.
constexpr int MatchStartRole = Qt::UserRole;
constexpr int MatchLengthRole = Qt::UserRole + 1;

// A line: the text cut to the width with an ellipsis, its matched part on
// the selection's colours (a chosen line is all selection, its match
// underlined instead).
class TCandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style then draws only the background and selection; the text follows below in three
        // parts.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect area = opt.rect.adjusted(4, 0, -4, 0);
        const QFontMetrics& fm = opt.fontMetrics;
        const QString shown = fm.elidedText(text, Qt::ElideRight, area.width());
        const bool chosen = opt.state & QStyle::State_Selected;
        const QPalette::ColorRole textRole = chosen ? QPalette::HighlightedText : QPalette::Text;
        // Cutting can leave fewer characters than the stored range expects. With 12 characters
        // left, a match at 10 of length 5 gives start 10 and length 2; a match at 20 gives 12 and
        // 0, so nothing is marked.
        const int start = std::min<int>(index.data(MatchStartRole).toInt(), int(shown.size()));
        const int length =
            std::min<int>(index.data(MatchLengthRole).toInt(), int(shown.size()) - start);

        painter->save();
        int x = area.left();
        const auto draw = [&](const QString& part, bool match) {
            const int w = fm.horizontalAdvance(part);
            const QRect r(x, area.top(), w, area.height());
            QFont font = opt.font;
            if (match && !chosen) {
                painter->fillRect(r, opt.palette.brush(QPalette::Highlight));
                painter->setPen(opt.palette.color(QPalette::HighlightedText));
            } else {
                painter->setPen(opt.palette.color(textRole));
            }
            font.setUnderline(match && chosen);
            painter->setFont(font);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, part);
            x += w;
        };
        draw(shown.left(start), false);
        draw(shown.mid(start, std::max(0, length)), true);
        draw(shown.mid(start + std::max(0, length)), false);
        painter->restore();
    }
};

}  // namespace

// The list gets no Qt parent, so the owner's end does not delete it: the feed that creates it
// does. FOwner only supplies the position.
TCandidatePopup::TCandidatePopup(QWidget* owner) : QListWidget(nullptr), FOwner(owner)
{
    setObjectName(QStringLiteral("CandidateList"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new TCandidateDelegate(this));
    setAccessibleName(QString::fromUtf8(QC_MsgCandidates));
    setMouseTracking(true);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A message item is enabled and still reports clicks, hence the check.
        if (FClicked && !FMessage) FClicked(row(item));
    });
}

void TCandidatePopup::ShowLines(const std::vector<TCandidateLine>& lines)
{
    FMessage = false;
    clear();
    const int rows = std::min<int>(int(lines.size()), MaxLines);
    for (int i = 0; i < rows; ++i) {
        auto* item = new QListWidgetItem(lines[i].Text, this);
        item->setData(MatchStartRole, lines[i].MatchStart);
        item->setData(MatchLengthRole, lines[i].MatchLength);
        item->setToolTip(QString());
    }
    setCurrentRow(-1);
    clearSelection();
    Place(rows);
}

void TCandidatePopup::ShowMessage(const QString& message)
{
    FMessage = true;
    clear();
    auto* item = new QListWidgetItem(message, this);
    item->setFlags(Qt::ItemIsEnabled);  // a message is no line to choose
    Place(1);
}

void TCandidatePopup::Close()
{
    hide();
    clear();
    FMessage = false;
}

int TCandidatePopup::Choice() const
{
    // The selection decides, not the current row.
    if (FMessage) return -1;
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.front());
}

void TCandidatePopup::MoveChoice(int step)
{
    if (FMessage || count() == 0) return;
    // None counts as -1, so one step down from it gives row 0, and a step past the last row stays
    // there. A step of -MaxLines clears any choice: from row 9, 9 - 10 = -1.
    const int next = std::clamp(Choice() + step, -1, count() - 1);
    if (next < 0) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
}

bool TCandidatePopup::viewportEvent(QEvent* event)
{
    const bool handled = QListWidget::viewportEvent(event);
    // The base class has finished painting by now, so a time taken in the callback includes it.
    if (event->type() == QEvent::Paint && FPainted) FPainted();
    return handled;
}

void TCandidatePopup::Follow()
{
    // Place ends in show(), which would bring a closed popup back.
    if (isVisible()) Place(count());
}

// Under the owner's frame, as wide as it; above it where the screen ends.
void TCandidatePopup::Place(int rows)
{
    const QRect frame = FOwner->frameGeometry();
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height() + 4);
    const int height = rows * rowHeight + 2 * frameWidth();
    // A QRect's bottom is its last row of pixels, so one more is the first row below the frame.
    QPoint at = frame.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = FOwner->screen()) {
        const QRect free = screen->availableGeometry();
        // It moves above only if it fits there; otherwise it stays below, even if cut off. With
        // the screen's rows 0 to 1079, a frame from 900 to 999 and a height of 202, 1000 + 202
        // passes 1079, so the top becomes 698.
        if (at.y() + height > free.bottom() && frame.top() - height >= free.top())
            at.setY(frame.top() - height);
    }
    setGeometry(QRect(at, QSize(frame.width(), height)));
    show();
    raise();
}
