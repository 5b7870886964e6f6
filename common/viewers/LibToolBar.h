#pragma once
#include <QToolBar>

class FindInPageDialog;
class LibBrowser;

// The tool bar of the windows that show library pages, its buttons known by their hints: "Назад" and
// "Вперед" through the browser's history (each enabled exactly when the browser can go that way),
// "Найти на этой странице", "Перейти к каталогу библиотеки" (the window decides what the catalogue
// is) and "Перейти к оглавлению документа" (the "Index.htm" of the folder of the page shown).
class LibToolBar : public QToolBar {
    Q_OBJECT
  public:
    LibToolBar(LibBrowser* browser, QWidget* window);

    // The find dialog once "Найти на этой странице" has opened it; null before.
    FindInPageDialog* findDialog() const { return m_find; }
    void openFind();
    void goToDocumentIndex();

  signals:
    void catalogueRequested();

  private:
    LibBrowser* m_browser;
    FindInPageDialog* m_find = nullptr;
};
