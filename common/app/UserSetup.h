#pragma once
#include "DbKind.h"

#include "IniFile.h"

#include <QString>

class AppContext;

// What a user chose at the first start of an installed program, kept for all three programs in the
// user's own configuration folder (~/.config/zelv/ZELV.INI):
//
//     [Start]
//     Choice=Demo | Databases | Server
//     DB_BTZ=...      the connection strings that passed their check
//     DB_Pers=...
//     DB_Prot=...
class UserSetup {
  public:
    enum class Choice { None, Demo, Databases, Server };

    explicit UserSetup(const QString& file = defaultFile());
    static QString defaultFile();
    const QString& fileName() const { return m_ini.fileName(); }

    Choice choice() const;
    // The remembered connection string of a kind; empty when none was chosen.
    QString database(DbKind kind) const;
    // Keeps the choice with the connection strings of the kinds whose database passed its check (an
    // empty name drops a kind's earlier one). False when the file cannot be written.
    bool remember(Choice choice, const QList<QPair<DbKind, QString>>& databases);
    // Points the context's connections at the remembered databases of the kinds it has.
    void applyTo(AppContext& ctx) const;

  private:
    IniFile m_ini;
};

// Whether the first start is to be offered: the program works in the user's data folder, its
// question bank is not there, and no databases elsewhere were chosen before.
bool firstStartNeeded(const AppContext& ctx, bool perUser, const UserSetup& setup);
