#include "testdesk/ui/TfmMain.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "testdesk/core/Tdm.h"

#include <QMenu>
#include <QPushButton>

namespace testdesk {

TfmMain::TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent)
    : TfmMainBase(ctx,
                  {Setting::DbBank, Setting::DbPerson, Setting::DbProt, Setting::Library, Setting::Pictures},
                  parent),
      m_dm(dm) {
    connect(addButton(QStringLiteral("bMakeTest"), QStringLiteral("Тестирование")), &QPushButton::clicked,
            this, &TfmMain::makeTest);
    connect(addButton(QStringLiteral("bSelectTest"), QStringLiteral("Выбрать тест")), &QPushButton::clicked,
            this, [this] { withBank(&TfmMain::savedTestsRequested); });
    connect(addButton(QStringLiteral("bSelectQCardSet"), QStringLiteral("Выбрать билет")),
            &QPushButton::clicked, this, &TfmMain::cardSetsRequested);
    connect(addButton(QStringLiteral("bProt"), QStringLiteral("Протоколы")), &QPushButton::clicked, this,
            [this] { withBank(&TfmMain::protocolsRequested); });
    connect(addButton(QStringLiteral("bLib"), QStringLiteral("Библиотека")), &QPushButton::clicked, this,
            &TfmMain::openLibrary);

    QMenu* lists = addMenuBeforeSettings(QStringLiteral("nLists"), QStringLiteral("Справочники"));
    connect(addMenuAction(lists, QStringLiteral("nPers"), QStringLiteral("Сотрудники")), &QAction::triggered,
            this, [this] { withBank(&TfmMain::personnelRequested); });
    connect(addMenuAction(lists, QStringLiteral("nTestType"), QStringLiteral("Типы тестирования")),
            &QAction::triggered, this, [this] { withBank(&TfmMain::testTypesRequested); });
}

void TfmMain::makeTest() {
    if (!ensureConnected(context(), DbKind::Bank) || !ensureConnected(context(), DbKind::Prot))
        return;
    // Every composition starts from an empty programme; testing type and employee are kept.
    m_dm.testContext().ProgCode = 0;
    emit compositionRequested();
}

void TfmMain::withBank(void (TfmMain::*request)()) {
    if (ensureConnected(context(), DbKind::Bank))
        (this->*request)();
}

} // namespace testdesk
