#pragma once
#include "MessageService.h"

#include <QTextStream>

namespace bankcraft {

// The message service of a run from the command line: every message goes to a text stream (the
// caption on a line of its own, then the text), no question can be answered there and so each is
// declined, and no file can be chosen.
class StreamMessages : public MessageService {
  public:
    explicit StreamMessages(QTextStream& out) : m_out(out) {}

    void show(const QString& caption, const QString& text, Icon) override { print(caption, text); }
    bool question(const QString& caption, const QString& text, Default) override {
        print(caption, text);
        return false;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

    void print(const QString& caption, const QString& text) {
        if (!caption.isEmpty())
            m_out << caption << '\n';
        QString lines = text;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_out << lines << '\n';
        m_out.flush();
    }

  private:
    QTextStream& m_out;
};

} // namespace bankcraft
