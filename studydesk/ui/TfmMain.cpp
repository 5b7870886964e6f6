#include "studydesk/ui/TfmMain.h"

#include "ConnectDB.h"

#include <QPushButton>

namespace studydesk {

TfmMain::TfmMain(AppContext& ctx, QWidget* parent)
    : TfmMainBase(ctx, {Setting::DbBank, Setting::Library, Setting::Pictures, Setting::Parameters}, parent) {
    connect(addButton(QStringLiteral("bLearn"), QStringLiteral("Обучение")), &QPushButton::clicked, this,
            &TfmMain::learn);
    connect(addButton(QStringLiteral("BitBtn1"), QStringLiteral("Изучение билетов")), &QPushButton::clicked,
            this, &TfmMain::cardStudyRequested);
    connect(addButton(QStringLiteral("bLib"), QStringLiteral("Библиотека")), &QPushButton::clicked, this,
            &TfmMain::openLibrary);
}

void TfmMain::learn() {
    if (ensureConnected(context(), DbKind::Bank))
        emit learnRequested();
}

} // namespace studydesk
