#include "FbStatus.h"

#include "Cp1251.h"

namespace db::detail {

void raise(const ISC_STATUS* status, const QString& context) {
    QList<long> codes;
    // Collect every gds code of the vector: the first is the one callers branch on.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds) {
            codes << long(*p++);
        } else if (arg == isc_arg_cstring) {
            p += 2;
        } else {
            ++p;
        }
    }
    QStringList lines;
    const ISC_STATUS* vec = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &vec) > 0)
        lines << cp1251::toUnicode(QByteArray(buf));
    if (!context.isEmpty())
        lines << context;
    throw Error::server(lines.join(QStringLiteral("\r\n")), codes);
}

} // namespace db::detail
