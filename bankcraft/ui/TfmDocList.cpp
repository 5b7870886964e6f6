/*
 * A document list built on BankList, with two added buttons for a document's library page. Both
 * buttons are enabled only while there is a row or one is being inserted, and this is checked
 * again on every reset and state change of the rows. chooseLibFile stores the library form of a
 * chosen page and posts it; viewLibFile opens the stored page.
 */
#include "bankcraft/ui/TfmDocList.h"

#include "AppContext.h"
#include "LibraryRef.h"
#include "ListEditing.h"
#include "MessageService.h"
#include "TfmViewLib.h"
#include "bankcraft/core/LibraryFile.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"

#include <QPushButton>

namespace bankcraft {

TfmDocList::TfmDocList(Tdm& dm, QWidget* parent)
    : BankList(dm, dm.dstDoc(),
               {QStringLiteral("TfmDocList"),
                QStringLiteral("Справочник документов"),
                QStringLiteral("dxDocList"),
                QStringLiteral("navDoc"),
                columns::documents(),
                QStringLiteral("DOCNAME"),
                QStringLiteral("DOCLEVEL"),
                SearchInstance::Documents},
               parent) {
    m_libFile = addButton(QStringLiteral("bLibFile"), QStringLiteral("Файл"));
    m_viewLib = addButton(QStringLiteral("spbViewLib"), QStringLiteral("Посмотреть в библиотеке"));
    connect(m_libFile, &QPushButton::clicked, this, &TfmDocList::chooseLibFile);
    connect(m_viewLib, &QPushButton::clicked, this, &TfmDocList::viewLibFile);
    connect(&rows(), &RowSet::rowsReset, this, &TfmDocList::updateButtons);
    connect(&rows(), &RowSet::stateChanged, this, &TfmDocList::updateButtons);
    updateButtons();
}

void TfmDocList::updateButtons() {
    // Both act on the selected document; a row being inserted is saved first by "Файл".
    const bool hasRow = !rows().isEmpty() || rows().state() == RowSet::State::Insert;
    m_libFile->setEnabled(hasRow);
    m_viewLib->setEnabled(hasRow);
}

void TfmDocList::chooseLibFile() {
    AppContext& ctx = m_dm.app();
    // Any open cell editor is closed first, before DOCFILE is read and set.
    closeOpenCell(grid(), true);
    const QString docFile = rows().value(QStringLiteral("DOCFILE")).toString();
    // The file dialog starts in the library folder, or at the file the document already names.
    const QString start =
        docFile.isEmpty() ? ctx.LibDir : LibraryRef::resolve(ctx.LibDir, docFile, false).file;
    const QString chosen =
        m_dm.messages().openFile(this, start, QStringLiteral("Файлы HTML|*.htm; *.html"), QString());
    if (chosen.isEmpty())
        return;
    const std::optional<QString> inLibrary = docFileFor(ctx.LibDir, chosen);
    // A page outside the library folder is refused with a message and nothing is written.
    if (!inLibrary) {
        m_dm.messages().information(QStringLiteral("Внимание"), outsideLibraryText(ctx.LibDir));
        return;
    }
    rows().setValue(QStringLiteral("DOCFILE"), *inLibrary);
    rows().post();
}

void TfmDocList::viewLibFile() {
    // The page named by the current row's DOCFILE is opened with the document options.
    openAtReference(m_dm.app(), rows().value(QStringLiteral("DOCFILE")).toString(), this,
                    LibOpenOptions::document());
}

} // namespace bankcraft
