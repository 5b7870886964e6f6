#pragma once
#include <QDialog>

class AppContext;
class QLineEdit;

// The layout and the file choice shared by the library and picture path dialogs: a help text, the
// path edit, "..." to browse for the file, "Тест" to check and take it, "Выход".
class TfmPathBase : public QDialog {
    Q_OBJECT
  protected:
    struct Setup {
        QString caption;
        QString help;
        QString editName;
        QString filter;
        QString defaultSuffix;
    };
    TfmPathBase(AppContext& ctx, const Setup& setup, QWidget* parent);

    // Checks the file named in the edit and takes it.
    virtual void test() = 0;
    // The window that owns the viewers opened from here: the dialog's own owner, as the dialog
    // itself is gone once it closes.
    QWidget* viewerOwner() const;
    // True when the edit names an existing file; otherwise shows `missing` and gives false.
    bool fileExists(const QString& missing) const;

    AppContext& m_ctx;
    QLineEdit* m_edit;

  private:
    void browse();

    QString m_filter;
    QString m_defaultSuffix;
};
