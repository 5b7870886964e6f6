/*
 * Shows a printout in a print preview whose printer paints on the whole sheet, so the margins live
 * only in the document's own layout. Each time the preview repaints, render lays the document out
 * again for the printer's current sheet and margins and then prints it into the preview. Page
 * set-up briefly leaves full-page mode so its dialog can edit the margins, then restores it and
 * repaints. PDF export lays the document out for the printer's layout, while HTML and ODT are
 * written through QTextDocumentWriter. The page count reaches the spin box and label through
 * previewChanged.
 */
#include "protocols/ReportPreview.h"

#include "AppContext.h"
#include "MessageService.h"
#include "protocols/ProtocolReport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QToolBar>
#include <QVBoxLayout>

namespace protocols {

namespace {

// Report units run 96 to the inch and points 72, so one point is about 1.333 units: an A4 sheet of
// 595.28 × 841.89 points becomes about 793.7 × 1122.5 units.
constexpr double kReportUnitsPerPoint = 96.0 / 72.0;

// The whole sheet of a page layout in report units (96 to the inch).
QSizeF sheetOf(const QPageLayout& layout) {
    return layout.fullRect(QPageLayout::Point).size() * kReportUnitsPerPoint;
}

// In millimetres, as the page set-up gives them: points would round them to whole points.
QMarginsF marginsOf(const QPageLayout& layout) {
    // 96/25.4 gives about 3.78 units per millimetre, so the 10 mm default margin becomes about
    // 37.8 units, the 1 cm of ReportGeometry::Margin.
    return layout.margins(QPageLayout::Millimeter) * (96.0 / 25.4);
}

// When writing fails, `error` gets the device's message, or an empty string if the writer has no
// device; exportTo then prints no second line.
bool writeWith(const QTextDocument& doc, const QString& file, const QByteArray& format, QString* error) {
    QTextDocumentWriter writer(file, format);
    if (writer.write(&doc))
        return true;
    if (error)
        *error = writer.device() ? writer.device()->errorString() : QString();
    return false;
}

} // namespace

namespace ReportExport {

// The file is opened first so that an open failure can be reported; once it is open, the function
// returns true.
bool toPdf(QTextDocument& doc, const QString& file, QString* error, const QPageLayout& sheet) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QPdfWriter pdf(&out);
    // The document carries the margins: the writer gets the whole sheet.
    const QMarginsF margins = marginsOf(sheet);
    QPageLayout layout = sheet;
    // The minimum margins are cleared first because QPageLayout refuses margins below its minimum,
    // so zero margins would otherwise be rejected for a printer-derived layout.
    layout.setMinimumMargins({});
    layout.setMargins({});
    pdf.setPageLayout(layout);
    pdf.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    // The layout is changed in place, so the document stays laid out for this sheet until the
    // preview's next render lays it out again.
    paginate(doc, sheetOf(layout), margins);
    doc.print(&pdf);
    return true;
}

bool toHtml(const QTextDocument& doc, const QString& file, QString* error) {
    return writeWith(doc, file, "HTML", error);
}

bool toOdt(const QTextDocument& doc, const QString& file, QString* error) {
    return writeWith(doc, file, "ODF", error);
}

} // namespace ReportExport

ReportPreview::ReportPreview(AppContext& ctx, std::unique_ptr<QTextDocument> doc, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_doc(std::move(doc)), m_printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    // The document brings the margins of the page set-up: the printer paints on the whole sheet.
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    // The 10 mm margins stay in the page layout for marginsOf to read; full-page mode then puts
    // the painter's origin at the sheet's corner.
    m_printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    m_printer.setFullPage(true);
    m_printer.setDocName(m_doc->metaInformation(QTextDocument::DocumentTitle));

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("pvReport"));
    // Every repaint of the preview, including the first one, goes through render.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::render);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::pagesChanged);

    // Two bars, so that every action shows at the window's smallest width: the document's actions
    // above, viewing and pages below.
    auto* actions = new QToolBar(this);
    actions->setObjectName(QStringLiteral("tbActions"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbView"));
    // Each action gets an object name so it can be found by name; `this` as the connection context
    // drops the connection along with the dialog.
    const auto addTo = [this](QToolBar* target, const char* name, const QString& text, auto slot) {
        QAction* a = target->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    const auto add = [&addTo, bar](const char* name, const QString& text, auto slot) {
        return addTo(bar, name, text, slot);
    };
    addTo(actions, "bPrint", QStringLiteral("Печать"), [this] { printDocument(); });
    addTo(actions, "bPageSetup", QStringLiteral("Параметры страницы"), [this] { pageSetup(); });
    actions->addSeparator();
    addTo(actions, "bExportPdf", QStringLiteral("Экспорт в PDF"), [this] { exportAs(Export::Pdf); });
    addTo(actions, "bExportHtml", QStringLiteral("Экспорт в HTML"), [this] { exportAs(Export::Html); });
    addTo(actions, "bExportOdt", QStringLiteral("Экспорт в ODT"), [this] { exportAs(Export::Odt); });
    actions->addSeparator();
    addTo(actions, "bClose", QStringLiteral("Закрыть"), [this] { close(); });
    add("bZoomIn", QStringLiteral("Увеличить"), [this] { m_preview->zoomIn(); });
    add("bZoomOut", QStringLiteral("Уменьшить"), [this] { m_preview->zoomOut(); });
    add("bFitWidth", QStringLiteral("По ширине"), [this] { m_preview->fitToWidth(); });
    add("bFitPage", QStringLiteral("Страница целиком"), [this] { m_preview->fitInView(); });
    bar->addSeparator();
    add("bFirst", QStringLiteral("<<"), [this] { m_preview->setCurrentPage(1); });
    add("bPrior", QStringLiteral("<"), [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    m_page = new QSpinBox(bar);
    m_page->setObjectName(QStringLiteral("sePage"));
    // The maximum is set later by pagesChanged, once the preview knows its page count.
    m_page->setMinimum(1);
    bar->addWidget(m_page);
    m_pages = new QLabel(bar);
    m_pages->setObjectName(QStringLiteral("lbPages"));
    bar->addWidget(m_pages);
    add("bNext", QStringLiteral(">"), [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    add("bLast", QStringLiteral(">>"), [this] { m_preview->setCurrentPage(m_preview->pageCount()); });

    // setValue with the value the spin box already holds emits nothing, so this connection and the
    // one below do not feed each other endlessly.
    connect(m_page, &QSpinBox::valueChanged, m_preview, &QPrintPreviewWidget::setCurrentPage);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this,
            [this] { m_page->setValue(m_preview->currentPage()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(actions);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    // The width of the wider bar becomes the minimum, so neither bar has to hide actions.
    setMinimumWidth(qMax(actions->sizeHint().width(), bar->sizeHint().width()));
    m_preview->fitToWidth();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const {
    return m_preview->pageCount();
}

void ReportPreview::render(QPrinter* printer) {
    // Laid out afresh for the sheet and margins chosen, so a question block is never split across pages.
    paginate(*m_doc, sheetOf(printer->pageLayout()), marginsOf(printer->pageLayout()));
    m_doc->print(printer);
}

QMarginsF ReportPreview::margins() const {
    return marginsOf(m_printer.pageLayout());
}

void ReportPreview::pageLayoutChanged() {
    // Full-page mode is forced again before repainting; updatePreview then reaches render with the
    // new layout.
    m_printer.setFullPage(true);
    m_preview->updatePreview();
}

void ReportPreview::setFileName(const QString& baseName) {
    // The pattern drops backslash, slash, colon, * ? " < > | and control characters. For example,
    // "Протокол 6: Иванов И.И." loses its colon and then its final point, giving "Протокол 6
    // Иванов И.И". simplified() first collapses any blanks the removal left doubled.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = baseName;
    name.remove(forbidden);
    name = name.simplified();
    while (name.endsWith(u'.'))
        name.chop(1);
    m_fileName = name;
}

void ReportPreview::pagesChanged() {
    const int count = m_preview->pageCount();
    // At least 1, so the range stays valid against the minimum of 1 while the preview has no
    // pages.
    m_page->setMaximum(qMax(1, count));
    m_pages->setText(QStringLiteral(" из %1 ").arg(count));
}

void ReportPreview::printDocument() {
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_preview->print();
}

void ReportPreview::pageSetup() {
    // The dialog edits the margins only of a printer that keeps them.
    m_printer.setFullPage(false);
    QPageSetupDialog dialog(&m_printer, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_printer.setFullPage(true);
    if (accepted)
        pageLayoutChanged();
}

void ReportPreview::exportAs(Export format) {
    // Both arrays are indexed by int(format), so their order must follow the enum: Pdf, Html, Odt.
    static const QString filters[] = {QStringLiteral("Документ PDF|*.pdf"),
                                      QStringLiteral("Документ HTML|*.htm;*.html"),
                                      QStringLiteral("Документ OpenDocument|*.odt")};
    static const QString suffixes[] = {QStringLiteral("pdf"), QStringLiteral("htm"), QStringLiteral("odt")};
    const int i = int(format);
    const QDir start(m_ctx.StartDir);
    // Without a file name, only the start directory is proposed; otherwise a name such as
    // "<start>/Протокол 6.pdf".
    const QString proposed = m_fileName.isEmpty() ? start.path() : start.filePath(m_fileName + u'.' + suffixes[i]);
    const QString file = m_ctx.messages().saveFile(this, proposed, filters[i], suffixes[i]);
    // An empty `file` (the dialog was cancelled) does nothing. A write failure is reported by
    // exportTo, so only success is announced here.
    if (!file.isEmpty() && exportTo(format, file))
        m_ctx.messages().information(QStringLiteral("Внимание!"),
                                     QStringLiteral("Файл записан:") + QStringLiteral("\r\n") +
                                         QDir::toNativeSeparators(file));
}

bool ReportPreview::exportTo(Export format, const QString& file) {
    QString error;
    bool ok = false;
    switch (format) {
    case Export::Pdf:
        // PDF takes the printer's current layout, so the page set-up's margins and sheet also
        // apply to the file.
        ok = ReportExport::toPdf(*m_doc, file, &error, m_printer.pageLayout());
        break;
    case Export::Html:
        ok = ReportExport::toHtml(*m_doc, file, &error);
        break;
    case Export::Odt:
        ok = ReportExport::toOdt(*m_doc, file, &error);
        break;
    }
    if (!ok)
        m_ctx.messages().error(QStringLiteral("Ошибка"),
                               QStringLiteral("Не удалось записать файл ") + file +
                                   (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
    return ok;
}

} // namespace protocols
