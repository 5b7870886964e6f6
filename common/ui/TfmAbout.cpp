/*
 * Builds the fixed-size about dialog as a column of centred, word-wrapped labels. From top to
 * bottom: the suite name in bold, the module of the given program kind, the product name, then the
 * version, the operating-system line and the total memory. An OK button closes the dialog. Every
 * widget carries an object name.
 */
#include "TfmAbout.h"

#include "ProgramInfo.h"
#include "SystemInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* addLabel(QWidget* parent, QVBoxLayout* layout, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

TfmAbout::TfmAbout(ProgramKind program, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(315, 285);

    auto* layout = new QVBoxLayout(this);
    QLabel* suite = addLabel(this, layout, QStringLiteral("lbProductName"), programinfo::suiteName());
    // The bold font is copied from the label's own font, so only the weight changes.
    QFont bold = suite->font();
    bold.setBold(true);
    suite->setFont(bold);
    addLabel(this, layout, QStringLiteral("lbModule"), programinfo::moduleName(program));
    addLabel(this, layout, QStringLiteral("lbName"), QStringLiteral("«ЗЕЛВ-ТРЕЛОН»"));
    // The two stretches share the spare height, separating the names, the system facts and the
    // button.
    layout->addStretch();
    addLabel(this, layout, QStringLiteral("lbVer"), QStringLiteral("Версия:   ") + programinfo::version());
    addLabel(this, layout, QStringLiteral("lbOS"), systeminfo::osLine());
    // Memory is read once, when the dialog is built; an unreadable /proc/meminfo gives 0 and shows
    // as "0 KB".
    addLabel(this, layout, QStringLiteral("lbMem"),
             QStringLiteral("Доступная память:   ") +
                 systeminfo::formatMemoryKb(systeminfo::totalMemoryKb()));
    layout->addStretch();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOk"));
    // As the default button, OK is pressed by Enter, and accept closes the dialog with an accepted
    // result.
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
