#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace bankcraft {

// An import file's bytes as text. Files are Windows-1251, except that a file with a UTF-8 byte-order
// mark, or one that is valid UTF-8 and holds letters beyond ASCII, is read as UTF-8 (such a file read
// as 1251 would turn every Cyrillic letter into two wrong ones). `utf8` tells which was chosen.
QString decodeImportFile(const QByteArray& bytes, bool* utf8 = nullptr);

// One line of a text, without its line break, and where it starts in the text.
struct TextLine {
    QStringView text;
    int offset = 0;
};

// Reads a text line by line: CR LF, a lone CR and a lone LF each end a line. A break at the very end
// does not begin another line, so an empty text has no line and "a\n" has one. The lines are views
// into the text, which must outlive them.
class LineReader {
  public:
    explicit LineReader(const QString& text) : m_text(text) {}
    bool next(TextLine& line);

  private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace bankcraft
