/*
 * Connects a window's picture and library buttons to whichever question is current when they are
 * pressed. The window calls follow on each question change to enable the buttons and, with "Авто"
 * checked, show the picture at once.
 */
#include "studydesk/ui/QuestionButtons.h"

#include "AppContext.h"
#include "QuestionPicture.h"
#include "Row.h"
#include "TfmViewLib.h"
#include "studydesk/ui/StudyWindows.h"

#include <QCheckBox>
#include <QPushButton>

namespace studydesk {

// `current` is called on every use rather than stored as a row, so the buttons always see the
// window's current question.
QuestionButtons::QuestionButtons(AppContext& ctx, QWidget* window, Current current)
    : QObject(window), m_ctx(ctx), m_window(window), m_current(std::move(current)),
      m_pict(studywindows::button(window, QStringLiteral("bbPict"), QStringLiteral("Рисунок"))),
      m_auto(new QCheckBox(QStringLiteral("Авто"), window)),
      m_lib(studywindows::button(window, QStringLiteral("bbLib"), QStringLiteral("Библиотека"))) {
    m_auto->setObjectName(QStringLiteral("cbPict"));
    // Stays disabled until the window's first follow says the library holds the question's file.
    m_lib->setEnabled(false);
    connect(m_pict, &QAbstractButton::clicked, this, &QuestionButtons::showPicture);
    connect(m_lib, &QAbstractButton::clicked, this, &QuestionButtons::showLibrary);
}

QList<QWidget*> QuestionButtons::widgets() const {
    return {m_pict, m_auto, m_lib};
}

void QuestionButtons::follow(bool library) {
    // An empty PICTFILE, or a row without the field (no current question), counts as no picture.
    const bool picture = !studywindows::fieldText(m_current(), QStringLiteral("PICTFILE")).isEmpty();
    m_pict->setEnabled(picture);
    if (picture && m_auto->isChecked())
        showPicture();
    m_lib->setEnabled(library);
}

void QuestionButtons::showPicture() {
    const db::Row& q = m_current();
    // A row with no fields means no current question, so there is nothing to show.
    if (q.count() == 0)
        return;
    QuestionPicture::showFromCache(m_ctx, q.integer(QStringLiteral("SYSQUESTCODE")),
                                   q.text(QStringLiteral("PICTFILE")),
                                   q.value(QStringLiteral("PICTBODY")).toByteArray(), m_window);
}

void QuestionButtons::showLibrary() {
    openAtReference(m_ctx, studywindows::fieldText(m_current(), QStringLiteral("HELPFILE")), m_window);
}

} // namespace studydesk
