#pragma once
#include "protocols/ModalRunner.h"

class AppContext;
class QWidget;

namespace bankcraft {

// The items of the designer's "Администрирование" menu that work on update packages and exports.
// Each connects the question bank the way every main-window action does, asks for the file, and
// runs its action with the progress window; `parent` is the main window. Tests pass a runner that
// drives the modal windows.

// "Обновление БД" → "Подготовка обновления".
void runPrepareUpdate(AppContext& ctx, QWidget* parent);
// "Обновление БД" → "Прием обновления"; the report of new and obsolete questions is shown in the
// print preview through `runner`.
void runReceiveUpdate(AppContext& ctx, QWidget* parent, const ModalRunner& runner = {});
// "Экспорт БД" → "Вся БД".
void runExportAll(AppContext& ctx, QWidget* parent);
// "Экспорт БД" → "По программам": the window "Выгрузка базы данных", made once and kept by `parent`.
void runExportByProgrammes(AppContext& ctx, QWidget* parent, const ModalRunner& runner = {});

} // namespace bankcraft
