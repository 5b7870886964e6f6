#pragma once
// Driving the list windows' grids in tests the way a user does.
#include "DataGrid.h"
#include "WidgetDriver.h"

#include <QTableView>

// Begins a row with the window's navigator and types its name into the cell that opens, then saves it.
inline void insertNamed(QWidget& list, DataGrid* grid, const QString& name) {
    click(&list, "nbInsert");
    QTableView* view = grid->view();
    QWidget* editor = view->indexWidget(view->currentIndex());
    QVERIFY2(editor, "the new row's name is not open for typing");
    typeText(editor, name);
    click(&list, "nbPost");
}

// Double-clicks a row of a grid, after the click that makes it current.
inline void doubleClickRow(DataGrid* grid, int row) {
    QTableView* view = grid->view();
    const QModelIndex index = view->model()->index(row, 0);
    QVERIFY2(index.isValid(), "no such row");
    const QRect rect = view->visualRect(index);
    QVERIFY2(rect.isValid(), "row not laid out");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}
