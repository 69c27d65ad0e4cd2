/*
 * Notes appear at the widget's bottom-left corner, mapped to the global coordinates that QToolTip
 * expects.
 */
#include "refusal.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

void ShowRefusal(QWidget* widget, const QString& why)
{
    QApplication::beep();
    ShowNote(widget, why);
}

void ShowNote(QWidget* widget, const QString& what)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), what, widget);
}
