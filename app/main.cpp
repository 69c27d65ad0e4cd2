// The program entry: the application object named "q_card" and its one
// window, whose creation and destruction handlers load and save the files.
#include "unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("q_card"));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
