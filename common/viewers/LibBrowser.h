#pragma once
#include <QTextBrowser>

// The text browser of the library. Library pages are old HTML in Windows-1251 whose links use
// backslashes and do not agree with the files on letter case: every local address the browser is
// given, by a caller, a link or the history, is first turned into the file on disk, and pages are
// decoded by LibPage. A local page that does not exist shows a short error page of the browser.
class LibBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    explicit LibBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
    // The status text of the browser: the address of the link under the mouse, empty when none.
    QString statusText() const { return m_statusText; }

  signals:
    void statusTextChanged(const QString& text);

  protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

  private:
    void setStatusText(const QUrl& link);

    QString m_statusText;
};
