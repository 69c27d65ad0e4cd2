#include "side_file_offer.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const char* const Question =
    "以前の保存で、別のプログラムが書き換えたデータファイルを上書きしないよう、q_card "
    "の一覧を次のファイルに保存しました";
const char* const Choices =
    "「取り込む」を選ぶと、これらのファイルの項目のうち一覧にないものを一覧の末尾に加えて保存し、"
    "ファイルを削除します。\n"
    "「そのままにする」を選ぶと、一覧もファイルも変えません（次の起動でもまた尋ねます）。";

}  // namespace

bool AskToBringInSideFiles(QWidget* parent, const QStringList& files)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("q_card"), QString::fromUtf8(Question),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(files.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                           QString::fromUtf8(Choices));
    QPushButton* bring = box.addButton(QString::fromUtf8("取り込む(&I)"), QMessageBox::AcceptRole);
    QPushButton* leave =
        box.addButton(QString::fromUtf8("そのままにする(&L)"), QMessageBox::RejectRole);
    box.setDefaultButton(bring);
    box.setEscapeButton(leave);
    box.exec();
    return box.clickedButton() == bring;
}
