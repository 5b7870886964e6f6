#pragma once
#include <QPixmap>
#include <QWidget>

class AppContext;
class QLabel;

// The picture viewer: a non-modal window showing one picture file fitted into it. One per program,
// reached through AppContext::PictViewer; it frees itself when closed.
class TfmViewPict : public QWidget {
    Q_OBJECT
  public:
    explicit TfmViewPict(QWidget* owner = nullptr);

    // The program's viewer, created with `owner` as its owning window when there is none yet.
    static TfmViewPict* instance(AppContext& ctx, QWidget* owner);

    // Shows the picture; a file that cannot be read leaves a message in its place. False then.
    bool openFile(const QString& file);
    QString currentFile() const { return m_file; }
    bool hasPicture() const { return !m_picture.isNull(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fit();

    QLabel* m_image;
    QPixmap m_picture;
    QString m_file;
};
