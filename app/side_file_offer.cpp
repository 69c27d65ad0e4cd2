/*
 * Puts a two-way question in a modal box that lists the paths one per line; it only returns the
 * answer and touches no file itself.
 */
#include "side_file_offer.h"

#include <QMessageBox>
#include <QPushButton>

#include "messages.h"

namespace {

}  // namespace

bool AskToBringInSideFiles(QWidget* parent, const QStringList& files)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("q_card"),
                    QString::fromUtf8(QC_MsgSideFiles), QMessageBox::NoButton, parent);
    box.setInformativeText(files.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                           QString::fromUtf8(QC_MsgSideFilesChoices));
    QPushButton* bring = box.addButton(QString::fromUtf8(QC_MsgBringIn), QMessageBox::AcceptRole);
    QPushButton* leave = box.addButton(QString::fromUtf8(QC_MsgLeave), QMessageBox::RejectRole);
    box.setDefaultButton(bring);
    box.setEscapeButton(leave);
    box.exec();
    // Esc and closing the box report `leave` as the clicked button, so they give false.
    return box.clickedButton() == bring;
}
