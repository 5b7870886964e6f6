#pragma once
#include <QList>
#include <QPair>
#include <QString>

// A Windows INI file in Windows-1251: "[Section]" lines, then "Key=Value" lines. Section and key
// names compare case-insensitively, as the system's own INI access did; a missing file, section or
// key reads as empty text. Lines that are neither are kept as they stand when the file is written.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }
    // Reads the file again; returns false when it could not be read (the contents are then empty).
    bool load();
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the whole file; false when it cannot be written.
    bool save() const;

private:
    struct Line {
        QString section; // owning section, as written
        QString key;     // empty for a section header or a line that is not Key=Value
        QString text;    // the raw line for headers and foreign lines; the value otherwise
    };
    int find(const QString& section, const QString& key) const;

    QString m_fileName;
    QList<Line> m_lines;
};
