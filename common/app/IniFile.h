#pragma once
#include <QList>
#include <QPair>
#include <QString>

// A Windows INI file in Windows-1251: "[Section]" lines, then "Key=Value" lines. Section and key
// names compare case-insensitively, as the system's own INI access did; a missing file, section or
// key reads as empty text. Lines that are neither are kept as they stand when the file is written,
// and so is every byte, the one the code page leaves unassigned included.
//
// An installed program's folder is not writable by its users. With a user copy named, the file
// beside the program is read until the user copy exists; a save that cannot write beside the
// program writes the user copy, which from then on is read first.
class IniFile {
public:
    explicit IniFile(QString fileName, QString userCopy = {});

    const QString& fileName() const { return m_fileName; }
    const QString& userCopy() const { return m_userCopy; }
    // The file that is read: the user copy once it exists, otherwise the file beside the program.
    QString readFrom() const;
    // Reads the file again; returns false when it could not be read (the contents are then empty).
    bool load();
    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the whole file; false when neither it nor the user copy can be written.
    bool save() const;
    // The user copy of the configuration file `fileName`: the same name in the user's own
    // configuration folder (~/.config/zelv).
    static QString userCopyFor(const QString& fileName);

private:
    struct Line {
        QString section; // owning section, as written
        QString key;     // empty for a section header or a line that is not Key=Value
        QString text;    // the raw line for headers and foreign lines; the value otherwise
    };
    int find(const QString& section, const QString& key) const;

    static bool write(const QString& path, const QByteArray& bytes);

    QString m_fileName;
    QString m_userCopy;
    QList<Line> m_lines;
};
