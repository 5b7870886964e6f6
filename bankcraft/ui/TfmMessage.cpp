/*
 * Implements the single progress window. open reuses whichever TfmMessage is already among the
 * application's top-level windows, or creates and shows a new one. closeCurrent hides and deletes
 * the one it finds. Because the window is found by scanning rather than held in a field, the
 * static calls and WindowProgress share no pointer.
 */
#include "bankcraft/ui/TfmMessage.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace bankcraft {

TfmMessage::TfmMessage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmMessage"));
    setWindowTitle(QStringLiteral("Внимание"));
    // The custom hints ask for a title bar without a close-button hint and keep the window above
    // the others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* wait = new QLabel(QStringLiteral("Пожалуйста, подождите"), this);
    wait->setAlignment(Qt::AlignHCenter);
    QFont bold = wait->font();
    bold.setBold(true);
    wait->setFont(bold);
    m_mess = new QLabel(this);
    m_mess->setObjectName(QStringLiteral("lbMess"));
    m_mess->setWordWrap(true);
    m_mess->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pb"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wait);
    layout->addWidget(m_mess, 1);
    layout->addWidget(m_bar);
    setFixedSize(360, 150);
}

TfmMessage* TfmMessage::current() {
    // Returns the first TfmMessage found among the top-level windows, or null when there is none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TfmMessage*>(w))
            return m;
    return nullptr;
}

TfmMessage* TfmMessage::open(QWidget* parent) {
    if (TfmMessage* m = current())
        return m;
    auto* m = new TfmMessage(parent);
    m->show();
    return m;
}

void TfmMessage::closeCurrent() {
    if (TfmMessage* m = current()) {
        m->hide();
        // The window is deleted at once, so the next open builds a fresh one with an empty text
        // and bar.
        delete m;
    }
}

void TfmMessage::setStage(const QString& text, int position) {
    m_mess->setText(text);
    m_bar->setValue(position);
    repaint();
    // Lets queued paint events run so the stage shows while the caller goes on working; user input
    // stays queued, so clicks cannot start anything mid-stage.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfmMessage::stageText() const {
    return m_mess->text();
}
int TfmMessage::position() const {
    return m_bar->value();
}

} // namespace bankcraft
