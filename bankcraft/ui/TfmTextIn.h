#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <optional>

class QPlainTextEdit;

namespace bankcraft {

// "Ввод текста": one longer text typed in a box of its own. "Готово" confirms the text, "Выход"
// (or closing the window) leaves it unconfirmed.
class TfmTextIn : public QDialog {
    Q_OBJECT
  public:
    TfmTextIn(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* box() const { return m_box; }
    bool confirmed() const { return m_confirmed; }
    QString text() const;

    // Texts of the bank break their lines with CR LF; a text box breaks them with LF.
    static QString forBox(QString stored);
    static QString forBank(QString typed);

    // Shows the dialog on `text` and destroys it; the text when this showing was confirmed.
    static std::optional<QString> ask(QWidget* parent, const QString& text, const ModalRunner& runner = {});

  private:
    QPlainTextEdit* m_box;
    bool m_confirmed = false;
};

} // namespace bankcraft
