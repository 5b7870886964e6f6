#pragma once
#include <QWidget>

class AppContext;
class LibBrowser;
class QToolButton;

// The library browser: a non-modal window showing one local HTML page of the library, with back and
// forward. One per program, reached through AppContext::LibViewer; it frees itself when closed.
class TfmViewLib : public QWidget {
    Q_OBJECT
  public:
    explicit TfmViewLib(QWidget* owner = nullptr);

    // The program's browser, created with `owner` as its owning window when there is none yet.
    static TfmViewLib* instance(AppContext& ctx, QWidget* owner);

    // Shows `file` and, when `anchor` is given, scrolls to it.
    void openFile(const QString& file, const QString& anchor = QString());
    // The local file now shown; empty before the first page.
    QString currentFile() const;
    LibBrowser* browser() const { return m_browser; }

  private:
    void updateCaption();

    LibBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
};
