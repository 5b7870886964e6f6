#include "IniFile.h"

#include "Cp1251.h"

#include <QFile>
#include <QSaveFile>

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) { load(); }

bool IniFile::load() {
    m_lines.clear();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = cp1251::toUnicode(f.readAll());
    QString section;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            m_lines.append({section, {}, line});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !t.startsWith(u';'))
            m_lines.append({section, line.left(eq).trimmed(), line.mid(eq + 1)});
        else
            m_lines.append({section, {}, line});
    }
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
    for (int j = 0; j < m_lines.size(); ++j)
        if (m_lines.at(j).section.compare(section, Qt::CaseInsensitive) == 0 &&
            !(m_lines.at(j).key.isEmpty() && m_lines.at(j).text.trimmed().isEmpty()))
            last = j;
    if (last < 0) {
        m_lines.append({section, {}, QStringLiteral("[%1]").arg(section)});
        last = int(m_lines.size()) - 1;
    }
    m_lines.insert(last + 1, {m_lines.at(last).section, key, value});
}

bool IniFile::save() const {
    QString out;
    for (const Line& l : m_lines) {
        out += l.key.isEmpty() ? l.text : l.key + u'=' + l.text;
        out += QStringLiteral("\r\n");
    }
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(cp1251::fromUnicode(out)) < 0)
        return false;
    return f.commit();
}
