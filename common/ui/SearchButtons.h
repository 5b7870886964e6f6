#pragma once
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;
class RecordSearch;

// The controls of one search in a window: "Найти", "<", ">" and the counter. The copy window of
// programmes has two such sets, named with the suffixes F and T.
struct SearchButtonNames {
    QString find = QStringLiteral("bFind");
    QString prev = QStringLiteral("bPrev");
    QString next = QStringLiteral("bNext");
    QString counter = QStringLiteral("lbFoundCnt");

    static SearchButtonNames withSuffix(const QString& suffix);
};

struct SearchButtons {
    QAbstractButton* find = nullptr;
    QAbstractButton* prev = nullptr;
    QAbstractButton* next = nullptr;
    QLabel* counter = nullptr;

    // Creates the four controls as children of `parent` with their names and captions; the window
    // places them in its own layout.
    static SearchButtons create(QWidget* parent, const SearchButtonNames& names = {});

    // Finds the named controls among the window's children and connects them to the search:
    // hints, "<" and ">" disabled until a search finds more than one hit, the counter following
    // the search. Unless the search already has a way to ask for its line, "Найти" shows TfmFind
    // over the window. A database failure of the search is shown as an error message.
    static SearchButtons bind(QWidget* window, RecordSearch& search, const SearchButtonNames& names = {});
};
