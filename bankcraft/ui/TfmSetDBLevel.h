#pragma once
#include <QDialog>

class QLineEdit;

namespace bankcraft {

class Tdm;

// "Уровень доступа к БД": the bank's current level and the field for a new one. "Установить" checks
// the entry, writes it into the bank and closes; "Отмена" closes without a change.
class TfmSetDBLevel : public QDialog {
    Q_OBJECT
  public:
    explicit TfmSetDBLevel(Tdm& dm, QWidget* parent = nullptr);

    void setClicked();

  protected:
    bool event(QEvent* event) override;

  private:
    Tdm& m_dm;
    QLineEdit* m_edSetLevel = nullptr;
};

} // namespace bankcraft
