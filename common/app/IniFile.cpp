/*
 * Holds an INI file as a list of lines, each tagged with the section it falls in, so that lookups
 * and edits work on that list and save writes every line back in its original order, comments and
 * unrecognised lines included. load decodes the bytes from Windows-1251 and splits them into
 * lines. value and setValue both locate keys through find. save encodes the list again and chooses
 * between the file beside the program and the user copy.
 */
#include "IniFile.h"

#include "Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

IniFile::IniFile(QString fileName, QString userCopy) : m_fileName(std::move(fileName)), m_userCopy(std::move(userCopy)) {
    load();
}

QString IniFile::userCopyFor(const QString& fileName) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    // Only the file name is kept and its folder is dropped: "C:/Prog/app.ini" becomes base +
    // "/zelv/app.ini".
    return QDir(base).filePath(QStringLiteral("zelv/") + QFileInfo(fileName).fileName());
}

QString IniFile::readFrom() const {
    return !m_userCopy.isEmpty() && QFileInfo::exists(m_userCopy) ? m_userCopy : m_fileName;
}

bool IniFile::load() {
    m_lines.clear();
    QFile f(readFrom());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = cp1251::toUnicode(f.readAll());
    QString section;
    // Splitting on LF and chopping a trailing CR reads both CRLF and LF files the same way.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            m_lines.append({section, {}, line});
            continue;
        }
        // eq > 0 leaves a line that starts with '=' without a key. A line starting with ';' is a
        // comment even when it contains '='.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !t.startsWith(u';'))
            m_lines.append({section, line.left(eq).trimmed(), line.mid(eq + 1)});
        else
            m_lines.append({section, {}, line});
    }
    // save ends every line with CRLF, and splitting such text yields one empty last line. Dropping
    // trailing blanks stops each load/save cycle from adding a line, and lets a section appended
    // by setValue follow the last real line.
    while (!m_lines.isEmpty() && m_lines.last().key.isEmpty() && m_lines.last().text.trimmed().isEmpty())
        m_lines.removeLast();
    return true;
}

int IniFile::find(const QString& section, const QString& key) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines.at(i);
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0 &&
            l.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const int i = find(section, key);
    return i < 0 ? QString() : m_lines.at(i).text;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const int i = find(section, key);
    if (i >= 0) {
        m_lines[i].text = value;
        return;
    }
    // Append after the last line of the section, or open the section at the end.
    int last = -1;
    // A header counts, because its text is not blank, so a key for an empty section goes straight
    // after the header. Blank lines do not count, so a new key goes after the section's last real
    // line rather than after a blank separator.
    for (int j = 0; j < m_lines.size(); ++j)
        if (m_lines.at(j).section.compare(section, Qt::CaseInsensitive) == 0 &&
            !(m_lines.at(j).key.isEmpty() && m_lines.at(j).text.trimmed().isEmpty()))
            last = j;
    if (last < 0) {
        m_lines.append({section, {}, QStringLiteral("[%1]").arg(section)});
        last = int(m_lines.size()) - 1;
    }
    // The section is taken as already stored rather than as the caller spelled it, so the new line
    // matches its header's case.
    m_lines.insert(last + 1, {m_lines.at(last).section, key, value});
}

bool IniFile::save() const {
    QString out;
    for (const Line& l : m_lines) {
        out += l.key.isEmpty() ? l.text : l.key + u'=' + l.text;
        out += QStringLiteral("\r\n");
    }
    const QByteArray bytes = cp1251::fromUnicode(out);
    if (m_userCopy.isEmpty())
        return write(m_fileName, bytes);
    // The file beside the program is tried only while the user copy is not yet the file being
    // read. Once it is, saves go straight to the user copy, so the file written is the one read
    // next time.
    if (readFrom() != m_userCopy && write(m_fileName, bytes))
        return true;
    return QDir().mkpath(QFileInfo(m_userCopy).absolutePath()) && write(m_userCopy, bytes);
}

bool IniFile::write(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) < 0)
        return false;
    return f.commit();
}
