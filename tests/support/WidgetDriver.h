#pragma once
// Driving windows in tests the way a user does: by the controls' names.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QPointer>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

// Clicks the named button; a missing or disabled button fails the test.
inline void click(QWidget* window, const QString& name) {
    auto* b = window->findChild<QAbstractButton*>(name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name + " is disabled"));
    b->click();
}

// Sends the text to a widget one key at a time, as a user types it (any letters, not only ASCII).
inline void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Types into the named edit one key at a time, as a user would: a read-only edit ignores the keys.
inline void typeInto(QWidget* window, const QString& name, const QString& text) {
    auto* e = window->findChild<QLineEdit*>(name);
    QVERIFY2(e, qPrintable(name));
    e->selectAll();
    typeText(e, text);
}

// Double-clicks a cell as a mouse does: a click, then the second press that makes it double (a
// double-click event alone leaves a view without the press it pairs with).
inline void doubleClickCell(QAbstractItemView* view, const QModelIndex& index) {
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Deletes the dialogs a test left open, so the next test starts without them. A dialog deleted with
// its owner leaves its entry empty.
inline void deleteLeftoverDialogs() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        if (qobject_cast<QDialog*>(w.data()))
            delete w.data();
}
