/*
 * Runs the library path dialog. It shows the current LibIndexFile and, on "Тест", opens the typed
 * file in the library viewer with path-dialog options. The path is stored through setLibIndexFile
 * only when that open succeeds.
 */
#include "TfmViewLibrary.h"

#include "AppContext.h"
#include "TfmViewLib.h"

#include <QLineEdit>

TfmViewLibrary::TfmViewLibrary(AppContext& ctx, QWidget* parent)
    : TfmPathBase(ctx,
                  {QStringLiteral("Путь к библиотеке"),
                   QStringLiteral("Укажите полный путь к корневой папке библиотеки и файл ее оглавления.\n\n"
                                  "Ссылки на документы в тестовых заданиях задаются относительно этой папки, "
                                  "поэтому библиотеку можно перенести в другое место, не меняя ссылок.\n\n"
                                  "Библиотека может находиться на локальном диске или в общей папке на "
                                  "сервере.\n\n"
                                  "Кнопка \"Тест\" проверяет оглавление и запоминает его расположение."),
                   QStringLiteral("KatalogString"),
                   QStringLiteral("HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*"),
                   QStringLiteral("htm")},
                  parent) {
    m_edit->setText(m_ctx.LibIndexFile);
}

void TfmViewLibrary::test() {
    const QString file = m_edit->text();
    // The viewer is owned by the dialog's own owner, so it stays open after this dialog closes. A
    // failed open leaves LibIndexFile unchanged.
    if (openAtReference(m_ctx, file, viewerOwner(), LibOpenOptions::pathDialog()))
        m_ctx.setLibIndexFile(file);
}
