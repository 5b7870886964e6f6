#pragma once
#include "UserSetup.h"

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The first start of an installed program in a user's data folder without databases. It offers to
// create the demo databases and library there, to point each connection at existing databases (the
// connection dialogs), or to use the databases of a server; the choice is remembered for the next
// starts of all three programs. "Позже" leaves everything as it is and asks again next time.
class TfmFirstStart : public QDialog {
    Q_OBJECT
  public:
    TfmFirstStart(AppContext& ctx, UserSetup& setup, QWidget* parent = nullptr);

    // The connection string of a kind's database in a folder of a server.
    static QString serverDatabase(const QString& server, const QString& folder, DbKind kind);

  private:
    void updateButtons();
    void proceed();
    bool createDemo();
    // Checks each connection of the program (the server's names first, when given) and lets the
    // user correct it in its connection dialog; false when the question bank stays unconnected.
    bool chooseDatabases(UserSetup::Choice choice);

    AppContext& m_ctx;
    UserSetup& m_setup;
    QRadioButton* m_demo;
    QRadioButton* m_databases;
    QRadioButton* m_server;
    QLineEdit* m_serverName;
    QLineEdit* m_serverFolder;
    QPushButton* m_ok;
};

// Shows the first-start dialog when the program works in the user's data folder and no databases
// are there yet (see firstStartNeeded); true when it was shown.
bool offerFirstStart(AppContext& ctx, bool perUser, UserSetup& setup, QWidget* parent);
