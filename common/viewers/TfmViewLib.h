#pragma once
#include <QMainWindow>
#include <QString>

class AppContext;
class FindInPageDialog;
class LibBrowser;
class LibToolBar;
class QUrl;

// The library browser "Библиотека": a non-modal window showing the library's HTML pages with back,
// forward, find in page, the library catalogue and the table of contents of the document shown. One
// per program, reached through AppContext::LibViewer, owned by the window that opened it; it frees
// itself when closed.
class TfmViewLib : public QMainWindow {
    Q_OBJECT
  public:
    // Without a context the window has no catalogue to go to.
    explicit TfmViewLib(QWidget* owner = nullptr);
    TfmViewLib(AppContext& ctx, QWidget* owner);

    // The program's browser, created with the window of `owner` as its owner when there is none yet.
    static TfmViewLib* instance(AppContext& ctx, QWidget* owner);

    // Shows `url`; a fragment scrolls the page to that anchor.
    void navigate(const QUrl& url);
    // Shows `file` and, when `anchor` is given, scrolls to it.
    void openFile(const QString& file, const QString& anchor = QString());
    // The local file now shown; empty before the first page.
    QString currentFile() const;
    LibBrowser* browser() const { return m_browser; }
    // The find dialog once "Найти на этой странице" has opened it; null before.
    FindInPageDialog* findDialog() const;

    // The actions of the tool bar.
    void openFind();
    void goToCatalogue();
    void goToDocumentIndex();

  private:
    AppContext* m_ctx = nullptr;
    LibBrowser* m_browser;
    LibToolBar* m_tools;
};

// How a caller opens the library; the defaults are those of a question's reference.
struct LibOpenOptions {
    // Shown (caption "Ошибка") when the file part does not exist.
    QString missingMessage = QStringLiteral("Файл библиотеки не найден");
    // False: the whole reference names the file, "#" included.
    bool splitAnchor = true;
    // False: the reference is a full path, not relative to the library folder.
    bool relativeToLibrary = true;
    // An open browser is only brought to the front and focused, whatever the reference.
    bool onlyFocusOpenWindow = false;
    // The browser is restored to its normal size.
    bool normalSize = false;

    // The main windows' "Библиотека": the catalogue file itself.
    static LibOpenOptions catalogue();
    // The document list: the document file as a whole.
    static LibOpenOptions document();
    // The question editor: an open browser keeps its page.
    static LibOpenOptions questionEditor();
    // The library path dialog's "Тест": the catalogue typed in the dialog.
    static LibOpenOptions pathDialog();
};

// Opens the program's library browser at `reference` for the window `opener`: when the file part does
// not exist shows the caller's message and leaves every window as it was; otherwise creates the
// browser if needed (owned by the opener's window), shows the whole target and brings the browser to
// the front. Returns the browser, or null when the file is missing.
TfmViewLib* openAtReference(AppContext& ctx, const QString& reference, QWidget* opener,
                            const LibOpenOptions& options);
TfmViewLib* openAtReference(AppContext& ctx, const QString& reference, QWidget* opener,
                            const QString& missingMessage = QStringLiteral("Файл библиотеки не найден"),
                            bool splitAnchor = true);
