#pragma once
#include <QDialog>

class QLineEdit;

// "Поиск": asks for the line of a record search. The line is taken only when it is not empty;
// a cancelled dialog leaves the search text empty.
class TfmFind : public QDialog {
    Q_OBJECT
  public:
    explicit TfmFind(QWidget* parent = nullptr);

    // The accepted line; empty when the dialog was cancelled or is still open.
    QString searchText() const { return m_searchText; }

    // Creates the dialog, shows it modally and destroys it; the accepted line or an empty text.
    static QString ask(QWidget* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void findClicked();

    QLineEdit* m_edit;
    QString m_searchText;
};
