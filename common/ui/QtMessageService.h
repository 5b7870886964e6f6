#pragma once
#include "MessageService.h"

#include <QStringList>

// The message service of the running programs: Qt message boxes and file dialogs.
class QtMessageService : public MessageService {
  public:
    void show(const QString& caption, const QString& text, Icon icon) override;
    bool question(const QString& caption, const QString& text, Default defaultButton) override;
    // Only an existing file can be chosen.
    QString openFile(QWidget* parent, const QString& dir, const QString& filter,
                     const QString& defaultSuffix) override;
    QString saveFile(QWidget* parent, const QString& dir, const QString& filter,
                     const QString& defaultSuffix) override;
};

// Turns a filter of the "Name|*.a;*.b|Name|*.*" form into Qt's name filters ("Name (*.a *.b)").
// A pattern written in the name itself is replaced by the one of the pair; "*.*" means every file
// and becomes "*", which also matches names without a dot.
QStringList qtNameFilters(const QString& filter);
