#pragma once
#include <QString>

// The three databases of the system, numbered as the connection routine and its dialogs name them.
enum class DbKind { Bank = 1, Person = 2, Prot = 3 };

// The three programs; they differ in start-up details and in the connection messages.
enum class ProgramKind { Bankcraft, Testdesk, Studydesk };

struct DbKindInfo {
    QString word;     // kind word used in messages; ends in one blank
    QString typeCode; // SYS "DBType" of such a database
    QString fileName; // default file under StartDir/Base
};
const DbKindInfo& dbKindInfo(DbKind kind);
