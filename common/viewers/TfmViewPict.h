#pragma once
#include <QImage>
#include <QWidget>

class AppContext;
class QLabel;
class QScrollArea;
class QToolButton;

// The picture viewer "Рисунок": a non-modal window showing one picture (a file or bytes in memory),
// fitted into the window or zoomed. A picture that cannot be read leaves a message in its place. One
// per program, reached through AppContext::PictViewer, owned by the window that opened it; it frees
// itself when closed.
class TfmViewPict : public QWidget {
    Q_OBJECT
  public:
    explicit TfmViewPict(QWidget* owner = nullptr);

    // The program's viewer, created with the window of `owner` as its owner when there is none yet.
    static TfmViewPict* instance(AppContext& ctx, QWidget* owner);

    // Show the picture fitted into the window; false (and the message instead) when it cannot be read.
    bool openFile(const QString& file);
    bool openBytes(const QByteArray& bytes);

    QString currentFile() const { return m_file; }
    bool hasPicture() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }
    // The text shown instead of a picture that could not be read; empty while a picture is shown.
    QString message() const;
    // The scale the picture is shown at (1 = its own size).
    double scale() const;
    bool fitsWindow() const { return m_zoom <= 0; }

    void zoomIn();
    void zoomOut();
    void fitToWindow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool display(const QImage& image, const QString& reason);
    void setZoom(double zoom);
    double fittedScale() const;
    void render();

    QScrollArea* m_area;
    QLabel* m_label;
    QImage m_image;
    QString m_file;
    double m_zoom = 0; // 0: fitted to the window
};
