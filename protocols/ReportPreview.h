#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QPrinter>
#include <memory>

class AppContext;
class QLabel;
class QPrintPreviewWidget;
class QSpinBox;
class QTextDocument;

namespace protocols {

// Writing a printout to a file. Each returns false and says why in `error` when the file cannot be
// written.
namespace ReportExport {
// A PDF laid out on the sheets of `sheet` within its margins.
bool toPdf(QTextDocument& doc, const QString& file, QString* error,
           const QPageLayout& sheet = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
bool toHtml(const QTextDocument& doc, const QString& file, QString* error);
bool toOdt(const QTextDocument& doc, const QString& file, QString* error);
} // namespace ReportExport

// The print preview of a printout: zoom, pages, page set-up and print, and export to PDF, HTML and
// ODT. Every action is on one of its two tool bars (no overflow menu); the page set-up's margins
// are the printout's margins on the screen, on paper and in the PDF. An export proposes the file
// name given with setFileName and says where the file went. It owns the document and frees itself
// when closed.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    enum class Export { Pdf, Html, Odt };

    ReportPreview(AppContext& ctx, std::unique_ptr<QTextDocument> doc, QWidget* parent = nullptr);
    ~ReportPreview() override;

    QTextDocument* document() const { return m_doc.get(); }
    QPrintPreviewWidget* preview() const { return m_preview; }
    QPrinter& printer() { return m_printer; }
    int pageCount() const;

    // The name an export proposes, without extension (e.g. "Протокол 6 Иванов И.И."); characters a
    // file name cannot hold and a trailing point are dropped.
    void setFileName(const QString& baseName);
    QString fileName() const { return m_fileName; }

    // Asks for the file through the message service and writes it; the outcome is reported there.
    void exportAs(Export format);
    // Writes the file; false (and the message "Ошибка") when it cannot be written.
    bool exportTo(Export format, const QString& file);

    // The margins chosen in the page set-up, in report units.
    QMarginsF margins() const;
    // Takes a new sheet or new margins (as the page set-up leaves them) into the preview.
    void pageLayoutChanged();

  private:
    void render(QPrinter* printer);
    void pagesChanged();
    void printDocument();
    void pageSetup();

    AppContext& m_ctx;
    std::unique_ptr<QTextDocument> m_doc;
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pages = nullptr;
    QString m_fileName;
};

} // namespace protocols
