#pragma once
#include "DbKind.h"

#include <QDialog>

// The "О программе" box shared by the three programs; only its module line differs.
class TfmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TfmAbout(ProgramKind program, QWidget* parent = nullptr);
};
