// The second process of the sharing test: zelv_share_helper FILE. Opens FILE through the embedded
// engine as the programs do and, while the test process holds the same file open, reports what it
// sees, writes a row of its own and reports again when told:
//   seen N           the rows of T it sees at start
//   committed        its own row is committed
//   rows A,B,...     (after a line on its input) the values of T in order
// A failure prints "error" and the database's text and ends with code 1.
#include "Connection.h"
#include "DbError.h"
#include "Engine.h"
#include "Settings.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
QString values(db::Transaction& tr) {
    QStringList out;
    for (const db::Row& r : db::query(tr, QStringLiteral("select N from T order by N")))
        out << r.text(QStringLiteral("N"));
    tr.commit();
    return out.join(u',');
}
} // namespace

int main(int argc, char* argv[]) {
    db::configureEngine();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: zelv_share_helper FILE\n";
        return 2;
    }
    try {
        const Settings s = Settings::load(nullptr);
        db::ConnectParams p;
        p.database = QCoreApplication::arguments().at(1);
        p.user = s.dbUser;
        p.password = s.dbPassword;
        db::Connection conn(p);
        conn.open();
        db::Transaction& tr = conn.defaultTransaction();
        out << "seen " << db::scalar(tr, QStringLiteral("select count(*) from T")).toInt() << Qt::endl;
        tr.commit();
        db::exec(tr, QStringLiteral("insert into T (N) values (:N)"), {{QStringLiteral("N"), QStringLiteral("помощник")}});
        tr.commit();
        out << "committed" << Qt::endl;
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        out << "rows " << values(tr) << Qt::endl;
        return 0;
    } catch (const db::Error& e) {
        out << "error " << e.message() << Qt::endl;
        return 1;
    }
}
