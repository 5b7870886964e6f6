#pragma once
#include "protocols/ModalRunner.h"
#include "protocols/ProtocolData.h"

#include <QDialog>
#include <QPalette>
#include <memory>

class AppContext;
class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextDocument;
class RowSet;

namespace protocols {

// "Протокол": one protocol with its header and, in full mode, its questions, the options chosen for
// the current question, all its options on request, its library document and picture, and the
// printout. Full mode is what the protocol list opens; short mode, header, commission and printout,
// is what testdesk shows at the end of a test. Beside the result its meaning is written out
// ("2 — неудовлетворительно", "7,92 балла из 10,00"). Nothing here writes to the database. Modal over its
// opener, one at a time, freed when closed.
class TfmProtView : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Full, Short };

    explicit TfmProtView(AppContext& ctx, QWidget* parent = nullptr);
    ~TfmProtView() override;

    // The open viewer, if any.
    static TfmProtView* instance();

    // Opens protocol `protCode` in `mode` and shows the viewer modally over `parent` (through
    // `runner` when given); returns once it is closed. The card-set flag and the next-date visibility
    // come from the protocol's FLQCARDSET and SHOWNEXTDATE. A database error is reported ("Ошибка")
    // and nothing is shown.
    static void showProtocol(AppContext& ctx, int protCode, Mode mode, QWidget* parent,
                             const ModalRunner& runner = {});

    // Reads the protocol into the viewer; throws db::Error. A code no protocol has leaves it empty.
    void openProtocol(int protCode, Mode mode);

    Mode mode() const { return m_mode; }
    int protCode() const { return m_protCode; }
    bool cardSet() const { return m_header.cardSet; }
    bool nextDateShown() const { return m_header.showNextDate; }
    RowSet& questions() const { return *m_quest; }
    RowSet& answers() const { return *m_ans; }
    RowSet& allAnswers() const { return *m_allAns; }
    DataGrid* questionGrid() const { return m_sgQuest; }
    DataGrid* answerGrid() const { return m_sgAns; }
    DataGrid* allAnswerGrid() const { return m_sgAllAns; }

    // How the print preview is shown; modal by default.
    void setPreviewRunner(ModalRunner runner) { m_previewRunner = std::move(runner); }
    // The printout of the open protocol as "Печать" builds it, with the progress bar running; throws
    // db::Error.
    std::unique_ptr<QTextDocument> buildReport();

    // The buttons' actions.
    void toggleAllAnswers();
    void openLibrary();
    void showPicture();
    void print();

    // The "верно" cell of the answer grid: green for 1, red for 0, nothing for any other value.
    static QColor answerMarkColour(const QVariant& value);
    static QString answerMarkText(const QVariant& value);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildHeaderPane();
    void buildAllAnswersPane();
    void buildQuestionPane();
    void buildButtons();
    void applyMode();
    void fillHeader();
    void questionChanged();
    void updateQuestionButtons();
    void markChanged(const QString& text);
    void setMarkColour(const QColor& colour);
    QVariantMap currentQuestionKey() const;

    AppContext& m_ctx;
    Mode m_mode = Mode::Full;
    int m_protCode = 0;
    ProtocolHeader m_header;
    std::unique_ptr<RowSet> m_quest;
    std::unique_ptr<RowSet> m_ans;
    std::unique_ptr<RowSet> m_allAns;
    ModalRunner m_previewRunner;

    QWidget* m_p1 = nullptr;
    QWidget* m_p2 = nullptr;
    QWidget* m_p3 = nullptr;
    QWidget* m_p4 = nullptr;
    QLineEdit* m_edFio = nullptr;
    QLineEdit* m_edDate = nullptr;
    QLineEdit* m_edFirm = nullptr;
    QLineEdit* m_edPost = nullptr;
    QLabel* m_lbProg = nullptr;
    QPlainTextEdit* m_edProg = nullptr;
    QPlainTextEdit* m_edTema = nullptr;
    QLabel* m_lbMark = nullptr;
    QLineEdit* m_edMark = nullptr;
    QLineEdit* m_edMarkText = nullptr;
    QLineEdit* m_edTestName = nullptr;
    QLineEdit* m_edTestTime = nullptr;
    QLabel* m_lbMinutes = nullptr;
    QLabel* m_lbNextDate = nullptr;
    QLineEdit* m_edNextDate = nullptr;
    QPlainTextEdit* m_memEx = nullptr;
    DataGrid* m_sgQuest = nullptr;
    DataGrid* m_sgAns = nullptr;
    DataGrid* m_sgAllAns = nullptr;
    QPushButton* m_bAllAns = nullptr;
    QPushButton* m_bPrint = nullptr;
    QPushButton* m_bExit = nullptr;
    QPushButton* m_bLib = nullptr;
    QCheckBox* m_cbAllQuest = nullptr;
    QPushButton* m_bPicture = nullptr;
    QProgressBar* m_pb = nullptr;
    QPalette m_markPalette;
    QPalette m_markLabelPalette;
    bool m_markChanging = false;
};

} // namespace protocols
