#pragma once
#include <QByteArray>
#include <QString>

// The text of a library page. The library's pages were written in Windows-1251, most of them without
// saying so; a page that declares another encoding the system can read (UTF-8, for one) is read in it.
namespace LibPage {

// The charset a page declares in a <meta> tag of its head, lower-cased; empty when it declares none.
QString declaredCharset(const QByteArray& page);

// The page's text: by its byte-order mark or declared charset where the system can read that one,
// otherwise as Windows-1251.
QString decode(const QByteArray& page);

} // namespace LibPage
