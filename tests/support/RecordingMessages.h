#pragma once
#include "MessageService.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// The message service of the tests: records every message and answers questions and file dialogs
// from scripted queues. An unscripted question is a test failure (answered No and recorded).
class RecordingMessages : public MessageService {
public:
    struct Entry {
        QString caption;
        QString text;
        Icon icon;
        // For questions: the button offered first.
        Default defaultButton = Default::No;
    };

    void show(const QString& caption, const QString& text, Icon icon) override { shown.append({caption, text, icon}); }
    bool question(const QString& caption, const QString& text, Default defaultButton) override {
        shown.append({caption, text, Icon::Question, defaultButton});
        if (answers.isEmpty()) {
            unexpectedQuestions << text;
            return false;
        }
        return answers.dequeue();
    }
    QString openFile(QWidget*, const QString& dir, const QString& filter, const QString& suffix) override {
        fileDialogs << QStringList{dir, filter, suffix};
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString saveFile(QWidget* parent, const QString& dir, const QString& filter, const QString& suffix) override {
        return openFile(parent, dir, filter, suffix);
    }

    const Entry& last() const { return shown.last(); }
    void clear() { shown.clear(); }

    QList<Entry> shown;
    QQueue<bool> answers;
    QQueue<QString> files;
    QList<QStringList> fileDialogs;
    QStringList unexpectedQuestions;
};
