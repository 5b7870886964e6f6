/*
 * Sets up the picture path dialog on the shared path-dialog base with its caption, help text,
 * settings key, file filter and default extension, and fills the edit from the context's current
 * picture file. Its test step shows the chosen file in the program's picture viewer, then stores
 * the file and its folder in the context and writes the file path to the configuration file.
 */
#include "TfmViewPicture.h"

#include "AppContext.h"
#include "MessageService.h"
#include "TfmViewPict.h"

#include <QFileInfo>
#include <QLineEdit>

TfmViewPicture::TfmViewPicture(AppContext& ctx, QWidget* parent)
    : TfmPathBase(
          ctx,
          {QStringLiteral("Путь к рисункам"),
           QStringLiteral("Для проверки выберите файл рисунка в корневой папке рисунков.\n\n"
                          "Ссылки на рисунки в тестовых заданиях задаются относительно этой папки.\n\n"
                          "Папка может находиться на локальном диске или на сервере.\n\n"
                          "Кнопка \"Тест\" показывает рисунок и запоминает папку."),
           QStringLiteral("PictureString"),
           QStringLiteral("Файлы (*.jpg;*.jpeg)|*.jpg;*.jpeg|Файлы (*.gif)|*.gif|Файлы (*.png)|*.png|"
                          "Все файлы (*.*)|*.*"),
           QStringLiteral("jpg")},
          parent) {
    m_edit->setText(m_ctx.PictureFile);
}

void TfmViewPicture::test() {
    if (!fileExists(QStringLiteral("Файл рисунка не найден")))
        return;
    const QString file = m_edit->text();
    TfmViewPict* viewer = TfmViewPict::instance(m_ctx, viewerOwner());
    viewer->openFile(file);
    viewer->showNormal();
    viewer->raise();
    // The context changes only after the file check has passed; PictureDir becomes the absolute
    // folder of the file, so a relative "pics/a.jpg" yields the full path of "pics" under the
    // working folder.
    m_ctx.PictureFile = file;
    m_ctx.PictureDir = QFileInfo(file).absolutePath();

    IniFile& ini = m_ctx.ini();
    // The file is reloaded and only the Picture/Path key is set before saving; a failed save only
    // warns, and the context keeps the new file and folder.
    ini.load();
    ini.setValue(QStringLiteral("Picture"), QStringLiteral("Path"), file);
    if (!ini.save())
        m_ctx.messages().error(QStringLiteral("Внимание!"),
                               QStringLiteral("Невозможно записать параметры настройки в INI файл.") +
                                   QStringLiteral("\r\n") +
                                   QStringLiteral("Возможно диск защищен от записи."));
}
