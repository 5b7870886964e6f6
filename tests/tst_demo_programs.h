#pragma once
// The designer and the testing station over the demo databases of a folder, put together as their
// main() does, each with a recording message service and the folder's three databases.
#include "AppContext.h"
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmMain.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

#include <QDir>

namespace demoprograms {

// A program's context connected to the demo databases written into `demoDir` (its "Base" folder).
struct DemoContext {
    DemoContext(ProgramKind kind, const QString& demoDir, const QString& tmpDir, const QString& iniName)
        : ctx(kind, demoDir, tmpDir, QDir(tmpDir).filePath(iniName), &messages) {
        const QString base = QDir(demoDir).filePath(QStringLiteral("Base/"));
        ctx.DB_BTZ().setParams(TestDatabases::params(base + "ZELV_BTZ.demo"));
        ctx.DB_Person().setParams(TestDatabases::params(base + "ZELV_Person.demo"));
        ctx.DB_Prot().setParams(TestDatabases::params(base + "ZELV_Prot.demo"));
    }
    RecordingMessages messages;
    AppContext ctx;
};

// bankcraft with its main window shown.
struct Designer : DemoContext {
    Designer(const QString& demoDir, const QString& tmpDir)
        : DemoContext(ProgramKind::Bankcraft, demoDir, tmpDir, QStringLiteral("bankcraft.INI")), dm(ctx),
          main(ctx, dm) {
        main.show();
    }
    bankcraft::Tdm dm;
    bankcraft::TfmMain main;
};

// testdesk with its main window shown.
struct Station : DemoContext {
    Station(const QString& demoDir, const QString& tmpDir)
        : DemoContext(ProgramKind::Testdesk, demoDir, tmpDir, QStringLiteral("testdesk.INI")), dm(ctx),
          main(ctx, dm) {
        main.show();
    }
    testdesk::Tdm dm;
    testdesk::TfmMain main;
};

} // namespace demoprograms
