/*
 * Turns the model's documents into a small HTML library and writes it to disk in Windows-1251.
 * writeLibrary creates the library folder. It then gives each document a folder and an Index.htm
 * built by documentPage, and writes the catalogue from catalogue last. head and tail wrap every
 * page, and the two page helpers choose each page's anchor markup and charset declaration from the
 * document code. writePage encodes a page, rejects it if the code page cannot hold the text, and
 * replaces the file only when the whole write succeeds.
 */
#include "DemoLibrary.h"

#include "Cp1251.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace demo {

namespace {

// Every line of every page ends with CRLF, including the last lines that head and tail return.
const QString kNewLine = QStringLiteral("\r\n");

QString escaped(const QString& s) {
    return s.toHtmlEscaped();
}

// The pages are old-style HTML as the library's documents were prepared for the system's browser:
// upper-case tags, attributes for layout, CRLF line ends.
QString head(const QString& title, bool declareCharset) {
    QStringList lines{QStringLiteral("<HTML>"), QStringLiteral("<HEAD>")};
    if (declareCharset)
        lines << QStringLiteral(
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">");
    lines << QStringLiteral("<TITLE>%1</TITLE>").arg(escaped(title)) << QStringLiteral("</HEAD>")
          << QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000CC\" VLINK=\"#551A8B\">");
    return lines.join(kNewLine) + kNewLine;
}

QString tail() {
    return QStringLiteral("</BODY>") + kNewLine + QStringLiteral("</HTML>") + kNewLine;
}

QString documentPage(const DocumentRow& doc) {
    const DocumentDef& def = *doc.def;
    // Codes 3, 7 and 10 get ID attributes as anchors and the rest get empty <A NAME> elements; odd
    // codes get the charset META, so pages vary in both respects.
    const bool ids = pageUsesIdAnchors(doc.code);
    QString html = head(QString::fromUtf8(def.shortName), pageDeclaresCharset(doc.code));
    html +=
        QStringLiteral("<P><FONT SIZE=\"-1\"><A HREF=\"../Index.htm\">Каталог библиотеки</A></FONT></P>") +
        kNewLine;
    html += QStringLiteral("<H2 ALIGN=\"center\">%1</H2>").arg(escaped(doc.name)) + kNewLine;
    html += QStringLiteral("<HR>") + kNewLine + QStringLiteral("<P><B>Содержание</B></P>") + kNewLine +
            QStringLiteral("<UL>") + kNewLine;
    // Contents entries point to r1, r2 and so on in section order, matching the anchors the loop
    // below puts on the section headings.
    for (int s = 0; s < int(def.sections.size()); ++s)
        html += QStringLiteral("<LI><A HREF=\"#r%1\">%2</A>")
                    .arg(s + 1)
                    .arg(escaped(QString::fromUtf8(def.sections[s].title))) +
                kNewLine;
    html += QStringLiteral("</UL>") + kNewLine + QStringLiteral("<HR>") + kNewLine;

    // Point numbers run on across sections, so sections of 3 and 2 points give p1 to p3 and then
    // p4, p5; the model numbers points the same way when it builds its #p<N> links.
    int number = 0;
    for (int s = 0; s < int(def.sections.size()); ++s) {
        const QString title = escaped(QString::fromUtf8(def.sections[s].title));
        if (ids)
            html += QStringLiteral("<H3 ID=\"r%1\">%2</H3>").arg(s + 1).arg(title) + kNewLine;
        else
            html += QStringLiteral("<H3><A NAME=\"r%1\"></A>%2</H3>").arg(s + 1).arg(title) + kNewLine;
        for (const char* point : def.sections[s].points) {
            ++number;
            const QString text = escaped(QString::fromUtf8(point));
            if (ids)
                html +=
                    QStringLiteral("<P ID=\"p%1\" ALIGN=\"justify\"><B>%1.</B> %2</P>").arg(number).arg(text);
            else
                html += QStringLiteral("<P ALIGN=\"justify\"><A NAME=\"p%1\"></A><B>%1.</B> %2</P>")
                            .arg(number)
                            .arg(text);
            html += kNewLine;
        }
    }
    html += QStringLiteral("<HR>") + kNewLine +
            QStringLiteral("<P><FONT SIZE=\"-1\">Текст документа приведен в сокращении для демонстрационной "
                           "библиотеки.</FONT></P>") +
            kNewLine;
    return html + tail();
}

QString catalogue(const Model& model) {
    QString html = head(QStringLiteral("Библиотека нормативных документов"), true);
    html += QStringLiteral("<H2 ALIGN=\"center\">Библиотека нормативных документов по охране труда</H2>") +
            kNewLine;
    html += QStringLiteral("<HR>") + kNewLine;
    for (const TopicDef& topic : model.topics) {
        html += QStringLiteral("<H3><A NAME=\"t%1\"></A>%2</H3>")
                    .arg(topic.code)
                    .arg(escaped(QString::fromUtf8(topic.name))) +
                kNewLine + QStringLiteral("<UL>") + kNewLine;
        // A document that lists several topics appears once under each of them; a topic with no
        // documents still gets its heading and an empty list.
        for (const DocumentRow& doc : model.documents) {
            const auto& topics = doc.def->topics;
            if (std::find(topics.begin(), topics.end(), topic.code) == topics.end())
                continue;
            html += QStringLiteral("<LI><A HREF=\"%1/Index.htm\">%2</A>")
                        .arg(QString::fromLatin1(doc.def->folder), escaped(doc.name)) +
                    kNewLine;
        }
        html += QStringLiteral("</UL>") + kNewLine;
    }
    html += QStringLiteral("<HR>") + kNewLine;
    return html + tail();
}

void writePage(const QString& fileName, const QString& html) {
    // The page is rejected unless decoding the encoded bytes gives back exactly the same text, so
    // a character outside the code page stops the run rather than reaching the file altered.
    const QByteArray bytes = cp1251::fromUnicode(html);
    if (cp1251::toUnicode(bytes) != html)
        throw std::runtime_error(QStringLiteral("Текст страницы %1 не укладывается в кодировку Windows-1251")
                                     .arg(fileName)
                                     .toStdString());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier page in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Не удается записать файл %1").arg(fileName).toStdString());
}

} // namespace

bool pageUsesIdAnchors(int docCode) {
    return docCode == 3 || docCode == 7 || docCode == 10;
}

bool pageDeclaresCharset(int docCode) {
    return docCode % 2 == 1;
}

int writeLibrary(const QString& libDir, const Model& model) {
    const QDir lib(libDir);
    // mkpath(".") creates libDir with any missing parents and also succeeds when the folder
    // already exists.
    if (!lib.mkpath(QStringLiteral(".")))
        throw std::runtime_error(QStringLiteral("Не удается создать папку %1").arg(libDir).toStdString());
    int pages = 0;
    for (const DocumentRow& doc : model.documents) {
        const QString folder = QString::fromLatin1(doc.def->folder);
        if (!lib.mkpath(folder))
            throw std::runtime_error(
                QStringLiteral("Не удается создать папку %1").arg(lib.filePath(folder)).toStdString());
        writePage(lib.filePath(folder + QStringLiteral("/Index.htm")), documentPage(doc));
        ++pages;
    }
    // The catalogue is written last, only after every document page has succeeded; the +1 below
    // counts it, so ten documents give 11 pages.
    writePage(lib.filePath(QStringLiteral("Index.htm")), catalogue(model));
    return pages + 1;
}

} // namespace demo
