#pragma once
#include <QObject>
#include <functional>

class AppContext;
class QAbstractButton;
class QCheckBox;
class QWidget;
namespace db {
class Row;
}

namespace studydesk {

// "Рисунок" with its "Авто" and "Библиотека" of a window that shows one question at a time. The
// question is the window's current row (SYSQUESTCODE, PICTFILE, PICTBODY, HELPFILE); the picture
// viewer and the library browser opened from here belong to the window.
class QuestionButtons : public QObject {
    Q_OBJECT
  public:
    using Current = std::function<const db::Row&()>;
    // Creates the controls as children of `window`, which places them in its layout.
    QuestionButtons(AppContext& ctx, QWidget* window, Current current);

    QList<QWidget*> widgets() const;

    // Another question is current: "Рисунок" is enabled when it has a picture, which "Авто" shows at
    // once; "Библиотека" is enabled as the window decides.
    void follow(bool library);
    // "Рисунок": the picture through the picture cache; nothing without one.
    void showPicture();
    // "Библиотека": the library browser at the question's reference, or "Файл библиотеки не найден".
    void showLibrary();

  private:
    AppContext& m_ctx;
    QWidget* m_window;
    Current m_current;
    QAbstractButton* m_pict;
    QCheckBox* m_auto;
    QAbstractButton* m_lib;
};

} // namespace studydesk
