#include "save_failure.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const char* const Question = "変更した一覧を保存できませんでした";
const char* const Choices =
    "空きを作るなどしてから「再試行」を選ぶと、もう一度保存します。\n"
    "「保存せずに終了」を選ぶと、今回の変更は失われ、ファイルは元のまま残ります。\n"
    "「終了しない」を選ぶと、変更を残したままウィンドウを開いておきます。";

}  // namespace

TSaveChoice AskAfterFailedSave(QWidget* parent, const QString& fault)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("q_card"), QString::fromUtf8(Question),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(fault + QStringLiteral("\n\n") + QString::fromUtf8(Choices));
    QPushButton* retry = box.addButton(QString::fromUtf8("再試行(&R)"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QString::fromUtf8("保存せずに終了(&D)"), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(QString::fromUtf8("終了しない(&C)"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == retry) return TSaveChoice::Retry;
    if (box.clickedButton() == discard) return TSaveChoice::CloseWithoutSaving;
    return TSaveChoice::StayOpen;
}
