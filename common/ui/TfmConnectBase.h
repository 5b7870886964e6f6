#pragma once
#include "DbKind.h"

#include <QDialog>

class AppContext;
class QLineEdit;
class QMenu;

// The connection dialog: one design for the three databases. It shows the connection's current
// database name, offers the kind's recent connection strings and tests a typed one with ConnectDB.
// A name that passes becomes the connection's name; after a failed test the name in force before
// stays in force.
class TfmConnectBase : public QDialog {
    Q_OBJECT
  public:
    DbKind kind() const { return m_kind; }
    // Shows the connection dialog of `kind` modally and destroys it when it closes.
    static void run(AppContext& ctx, DbKind kind, QWidget* parent);

  protected:
    TfmConnectBase(AppContext& ctx, DbKind kind, QWidget* parent);

  private:
    void test();

    AppContext& m_ctx;
    DbKind m_kind;
    QLineEdit* m_edit;
    QMenu* m_recent;
};
