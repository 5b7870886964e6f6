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
// A PDF laid out on the sheets of `sheet` (its margins are ignored: the document has its own).
bool toPdf(QTextDocument& doc, const QString& file, QString* error,
           const QPageLayout& sheet = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
bool toHtml(const QTextDocument& doc, const QString& file, QString* error);
bool toOdt(const QTextDocument& doc, const QString& file, QString* error);
} // namespace ReportExport

// The print preview of a printout: zoom, pages, page set-up and print, and export to PDF, HTML and
// ODT. It owns the document and frees itself when closed.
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

    // Asks for the file through the message service and writes it; a failure is reported there.
    void exportAs(Export format);
    // Writes the file; false (and the message "Ошибка") when it cannot be written.
    bool exportTo(Export format, const QString& file);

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
};

} // namespace protocols
