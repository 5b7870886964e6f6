#pragma once
#include <QLabel>
#include <QPushButton>

namespace testdesk {

// A button of a testing window, known by its name. Enter in a field or a list must not press it.
inline QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A label of a testing window that shows a value, known by its name.
inline QLabel* label(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The bold label of the chosen testing type's name at the top of a window that launches a test.
inline QLabel* titleLabel(QWidget* parent) {
    QLabel* l = label("lbTitle", parent);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

} // namespace testdesk
