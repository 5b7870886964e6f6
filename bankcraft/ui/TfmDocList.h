#pragma once
#include "bankcraft/ui/BankList.h"

namespace bankcraft {

// "Справочник документов": the documents of the bank over the data module's document list, with
// the choice of a document's library page ("Файл") and a look at it ("Посмотреть в библиотеке").
class TfmDocList : public BankList {
    Q_OBJECT
  public:
    // Throws db::Error when the list cannot be read.
    TfmDocList(Tdm& dm, QWidget* parent = nullptr);

    // "Файл": the page must lie in the library folder; it is saved at once, whatever the
    // document's level.
    void chooseLibFile();
    // "Посмотреть в библиотеке".
    void viewLibFile();

  private:
    void updateButtons();

    QPushButton* m_libFile = nullptr;
    QPushButton* m_viewLib = nullptr;
};

} // namespace bankcraft
