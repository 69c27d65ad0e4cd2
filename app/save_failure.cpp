/*
 * Builds a modal warning box from the fault and the fixed texts, blocks until it is closed, and
 * turns the clicked button into the caller's choice.
 */
#include "save_failure.h"

#include <QMessageBox>
#include <QPushButton>

#include "messages.h"

namespace {

}  // namespace

TSaveChoice AskAfterFailedSave(QWidget* parent, const QString& fault)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("q_card"),
                    QString::fromUtf8(QC_MsgSaveFailed), QMessageBox::NoButton, parent);
    box.setInformativeText(fault + QStringLiteral("\n\n") +
                           QString::fromUtf8(QC_MsgSaveFailedChoices));
    QPushButton* retry = box.addButton(QString::fromUtf8(QC_MsgRetry), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QString::fromUtf8(QC_MsgCloseWithoutSaving), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(QString::fromUtf8(QC_MsgStayOpen), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    // Esc and closing the box then count as a click on this button, so they reach the StayOpen
    // return at the end, which also takes whatever matches neither comparison.
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == retry) return TSaveChoice::Retry;
    if (box.clickedButton() == discard) return TSaveChoice::CloseWithoutSaving;
    return TSaveChoice::StayOpen;
}
