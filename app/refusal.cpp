/*
 * Beeps, then shows the reason at the widget's lower left corner, in global coordinates.
 */
#include "refusal.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

void ShowRefusal(QWidget* widget, const QString& why)
{
    QApplication::beep();
    QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), why, widget);
}
