#pragma once
#include <QSize>
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace bankcraft {

// A list window of the designer: named, titled, modal, gone when closed, of the size given and, where
// `maximizable`, with the maximize button.
void setUpWindow(QDialog* window, const QString& name, const QString& caption, QSize size,
                 bool maximizable = true);
// A window's button; Enter in a list never presses it.
QPushButton* windowButton(const QString& name, const QString& caption, QWidget* parent);

} // namespace bankcraft
