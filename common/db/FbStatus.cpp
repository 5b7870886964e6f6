#include "FbStatus.h"

#include "Connection.h"
#include "Cp1251.h"

#include <QStringDecoder>

#include <cerrno>

namespace db::detail {

namespace {

// A remote server sends the system's error as text; the common ones are known by their words.
int osErrorFromText(const char* text) {
    const QByteArray t(text);
    if (t == "No such file or directory")
        return ENOENT;
    if (t == "Permission denied")
        return EACCES;
    return 0;
}

// A line of the server's message: file names come in UTF-8 (the engine's own words are plain ASCII),
// texts of the data in WIN1251. Bytes that read as UTF-8 are taken as such; Windows-1251 text
// practically never does.
QString messageLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? cp1251::toUnicode(bytes) : text;
}

} // namespace

void raise(const ISC_STATUS* status, const QString& context) {
    QList<long> codes;
    int osError = 0;
    // Collect every gds code of the vector: the first is the one callers branch on.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds) {
            codes << long(*p++);
        } else if (arg == isc_arg_cstring) {
            p += 2;
        } else if (arg == isc_arg_unix) {
            osError = int(*p++);
        } else if (arg == isc_arg_interpreted) {
            if (!osError)
                osError = osErrorFromText(reinterpret_cast<const char*>(*p));
            ++p;
        } else {
            ++p;
        }
    }
    QStringList lines;
    const ISC_STATUS* vec = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &vec) > 0)
        lines << messageLine(QByteArray(buf));
    if (!context.isEmpty())
        lines << context;
    throw Error::server(lines.join(QStringLiteral("\r\n")), codes, osError);
}

void raise(const ISC_STATUS* status, Connection& connection) {
    try {
        raise(status);
    } catch (const Error& e) {
        if (e.isConnectionLost())
            connection.close();
        throw;
    }
}

} // namespace db::detail
