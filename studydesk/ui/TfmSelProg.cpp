/*
 * Programme chooser. It is a StudyPicker over the data module's programme list, with a count
 * footer on the code column. The constructor connects the bank and opens the list before
 * registering the window as the open instance. choose() refuses an empty list or a programme
 * without questions. Otherwise it stores the programme code and level in the data module, shows
 * the learning window for the programme, and closes itself when that window was shown.
 */
#include "studydesk/ui/TfmSelProg.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "MessageService.h"
#include "RowSet.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"
#include "studydesk/ui/TfmLearn.h"

#include <QPointer>

namespace studydesk {

namespace {

QPointer<TfmSelProg> g_instance;

QList<GridColumn> progColumns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("PROGCODE"), QStringLiteral("Код"), 60, right, false, {}},
            {QStringLiteral("PROGLEVEL"), QStringLiteral("Ур."), 35, right, false, {}},
            {QStringLiteral("PROGNUM"), QStringLiteral("Номер"), 55, right, false, {}},
            {QStringLiteral("PROGNAME"),
             QStringLiteral("Программа"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Заданий"), 60, right, false, {}}};
}

} // namespace

TfmSelProg::TfmSelProg(Tdm& dm, ModalRunner runner, QWidget* parent)
    : StudyPicker(dm, dm.dstProg(),
                  {QStringLiteral("TfmSelProg"), QStringLiteral("Выбор программы обучения"),
                   QStringLiteral("sgProg"), QStringLiteral("navProg")},
                  progColumns(), SearchInstance::Programmes, std::move(runner), parent) {
    // The footer counts the programme rows and prints the count as an integer.
    grid()->setFooter(QStringLiteral("PROGCODE"), DataGrid::Footer::Count,
                      [](double n) { return QString::number(qint64(n)); });
    // The bank is connected before the list opens. If either throws, g_instance is never set to
    // this window.
    dm.bank();
    rows().open();
    g_instance = this;
}

TfmSelProg* TfmSelProg::instance() {
    return g_instance.data();
}

void TfmSelProg::choose() {
    const db::Row& row = rows().current();
    // An empty list or a QCNT of 0 or below shows the notice and leaves the chooser open.
    if (row.count() == 0 || row.integer(QStringLiteral("QCNT")) <= 0) {
        dm().app().messages().information(QStringLiteral("Внимание"),
                                          QStringLiteral("По выбранной программе нет заданий"));
        return;
    }
    // The chosen code and level are stored in the data module before the learning window is built
    // or updated.
    dm().SelProgCode = row.integer(QStringLiteral("PROGCODE"));
    dm().SelProgLevel = row.integer(QStringLiteral("PROGLEVEL"));
    const QString name = row.text(QStringLiteral("PROGNAME"));
    const int questions = row.integer(QStringLiteral("QCNT"));
    // runWindow reports whether the window was shown. An open TfmLearn is reused, and a new one
    // gets this chooser as parent.
    const bool shown = studywindows::runWindow(dm().app(), runner(), [&]() -> QDialog* {
        TfmLearn* learn = TfmLearn::instance();
        if (!learn)
            learn = new TfmLearn(dm(), this);
        learn->setProgramme(name, questions);
        return learn;
    });
    // The next study starts again from the main window.
    if (shown)
        close();
}

} // namespace studydesk
