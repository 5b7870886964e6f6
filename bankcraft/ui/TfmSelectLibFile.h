#pragma once
#include <QString>
#include <QWidget>
#include <optional>

class LibBrowser;
class MessageService;
class QListWidget;
class QListWidgetItem;
class QUrl;

namespace bankcraft {

// "Выбор раздела в документе": the question editor's companion window for a question's library link.
// It shows a library page with the page's anchors listed beside it in document order; "Выбрать" hands
// the editor the page's path inside the library folder, followed by "#" and the anchor selected in the
// list, if any. It stays open beside the editor (not modal) and follows the editor's current question;
// it frees itself when closed.
//
// The link and the anchor list belong to the page loaded last: following a link, the history, the
// catalogue or the table of contents re-reads both, while a jump to an anchor of the list or back to
// the page's top leaves them as they are.
class TfmSelectLibFile : public QWidget {
    Q_OBJECT
  public:
    // `libDir` and `libIndexFile`: the library folder and its catalogue. Messages go to `messages`, or
    // to message boxes when none is given.
    TfmSelectLibFile(const QString& libDir, const QString& libIndexFile, QWidget* parent = nullptr,
                     MessageService* messages = nullptr);

    // The editor's "Прикрепить файл библиотеки": shows `pagePath` (a full path) at `oldAnchor` (with or
    // without its "#"; empty for the top) and brings the window to the front.
    void openPage(const QString& pagePath, const QString& oldAnchor);
    // The editor moved to a question with this HELPFILE; `writable` tells whether the question may be
    // changed at this level. A link naming an existing page inside the library is shown; otherwise
    // the window stays on its page.
    void followQuestion(const QString& helpFile, bool writable);
    // Whether the editor's current question may be given a link, without moving to its page.
    void setWritable(bool writable) { m_writable = writable; }

    // The link "Выбрать" would hand over now from the page shown: nothing when that page lies outside
    // the library folder or does not exist.
    std::optional<QString> pageLink() const { return m_link; }
    LibBrowser* browser() const { return m_browser; }

    // The buttons of the bottom bar.
    void selectClicked();
    void toTopClicked();

  signals:
    // "Выбрать": the link to write into the editor's current question ("folder\page.htm#anchor").
    void linkChosen(const QString& reference);

  private:
    void navigate(const QUrl& url, bool parsePage);
    void pageLoaded(const QUrl& location);
    void anchorClicked(QListWidgetItem* item);
    void goToCatalogue();
    MessageService& messages() const;

    QString m_libDir;
    QString m_libIndexFile;
    MessageService* m_messages;
    LibBrowser* m_browser;
    QListWidget* m_tags;
    // The local file of the page shown, without its anchor.
    QString m_page;
    std::optional<QString> m_link;
    // Whether the next load re-reads the link and the anchors: cleared only for the jumps within the
    // page, and set again after every load.
    bool m_parseOnLoad = true;
    bool m_writable = true;
};

} // namespace bankcraft
