#pragma once
#include "bankcraft/core/BankKeys.h"

#include <QList>
#include <QString>

namespace bankcraft {

class Tdm;

// A document as the pair editor lists it; `qCnt` is the number of its questions in the topic
// (always 0 in the list of documents that are not linked).
struct PairDoc {
    DocKey key;
    QString name;
    int qCnt = 0;
};

// The documents of one topic: those linked to it and those that can be linked, read once when the
// editor is made. Moves only change the two lists; save writes the differences to TEMADOC.
class PairEditor {
  public:
    // Why a linked document cannot leave the topic.
    static const QString RefusalText;

    // Reads both lists. Throws db::Error.
    PairEditor(Tdm& dm, const TemaKey& topic, const QString& topicName = QString());

    const TemaKey& topic() const { return m_topic; }
    const QString& topicName() const { return m_topicName; }
    const QList<PairDoc>& linked() const { return m_linked; }
    const QList<PairDoc>& available() const { return m_available; }

    // Moves a linked document to the end of the available ones. A document that has questions in
    // this topic stays, and false is returned (whatever it has in other topics).
    bool unlink(int row);
    // Moves an available document to the end of the linked ones, with no questions.
    void link(int row);

    // What saving would write: TEMADOC rows of the topic whose document is now available, and
    // linked documents without a TEMADOC row. Reads the topic's TEMADOC rows; throws db::Error.
    struct Changes {
        QList<DocKey> removed;
        QList<DocKey> added;
    };
    Changes changes();

    // Writes the changes in one transaction of the data module's detail work and commits it. On a
    // refusal everything is taken back and db::Error is thrown.
    void save();

  private:
    Tdm& m_dm;
    TemaKey m_topic;
    QString m_topicName;
    QList<PairDoc> m_linked;
    QList<PairDoc> m_available;
};

} // namespace bankcraft
