#pragma once
#include <vector>

// The hand-written texts of the demo data: topics, the normative documents of the library with
// their numbered points, the questions that test those points, programmes, testing types, cards,
// enterprises and employees. Everything here is plain tables; DemoModel turns them into rows.
namespace demo {

enum class PictureKind {
    None,
    ElectricHazardSign,  // yellow triangle with a lightning arrow
    DoNotSwitchOnPoster, // "Не включать! Работают люди"
    WorkHerePoster,      // "Работать здесь"
    StopVoltagePoster,   // "Стой! Напряжение"
    EarthedPoster,       // "Заземлено"
    StepVoltage,         // rings of the ground-fault zone and a walking figure
    NoOpenFlameSign,     // prohibition sign with a flame
    ExitSign,            // green exit sign with a figure and an arrow
    ExtinguisherSign,    // red square with an extinguisher
    FireTriangle,        // fuel, oxidiser and ignition
    LadderAngle,         // ladder against a wall with its angle
    AnchorAbove,         // anchor point above the worker with a lanyard
    ChestCompression,    // torso with the hand position marked
    SlingAngle,          // two-leg sling on a load with the angle between the legs
    PressureGauge,       // gauge dial with the red line
};

struct FactDef {
    int point; // number of the document point (anchor "p<point>") that answers the question
    const char* text;
    std::vector<const char*> right;
    std::vector<const char*> wrong;
    PictureKind picture = PictureKind::None;
    const char* pictComment = nullptr;
};

struct SectionDef {
    const char* title;
    std::vector<const char*> points; // numbered through the whole document, from 1
};

struct DocumentDef {
    const char* folder; // library folder; the page is folder\Index.htm
    int level;
    const char* name;      // DOC.DocName
    const char* shortName; // how question wordings cite the document
    std::vector<int> topics;
    std::vector<SectionDef> sections;
    std::vector<const char*> falseStatements; // plausible distortions of the points
    std::vector<FactDef> facts;
};

struct TopicDef {
    int code;
    int level;
    const char* name;
};

struct ProgrammeDef {
    int code;
    int level;
    int number;
    const char* name;
    std::vector<int> documents; // the programme takes the questions of these documents
    int everyNth = 1;           // 1 = every question of them, n = every n-th
};

struct TestTypeDef {
    int code;
    const char* name;
    int type;
    double correct, wrong, missed, ex, good, satisf;
    int minutes;
    const char* examiner; // lines separated by "\r\n"
    int keepQuest, showAnsCnt;
    double nextDateYears;
    int showNextDate;
};

struct TaskLineDef {
    int topic;
    int document;
    int questCnt;
    int group; // 0 = on its own; equal numbers within a topic form a pool
};

struct TaskDef {
    int code;
    const char* name;
    int programme;
    int testType;
    std::vector<TaskLineDef> lines;
};

struct CardSetDef {
    int code;
    const char* name;
    int cards;
    int questionsPerCard;
    std::vector<int> documents; // the cards draw from the level-0 questions of these documents
};

struct PersonDef {
    const char* fio;
    int firm;
    int post;
};

struct ProtocolDef {
    int person; // PERSON code
    int testType;
    int programme;     // 0 for a card test
    int questionCount; // composed tests only
    int cardSet;       // card tests only
    int card;
    int year, month, day, hour, minute;
    int minutesSpent;
};

const std::vector<DocumentDef>& documentsPartOne(); // documents 1..6
const std::vector<DocumentDef>& documentsPartTwo(); // documents 7..12
const std::vector<TopicDef>& topicDefs();
const std::vector<ProgrammeDef>& programmeDefs();
const std::vector<TestTypeDef>& testTypeDefs();
const std::vector<TaskDef>& taskDefs();
const std::vector<CardSetDef>& cardSetDefs();
const std::vector<const char*>& firmNames();
const std::vector<const char*>& postNames();
const std::vector<PersonDef>& personDefs();
const std::vector<ProtocolDef>& protocolDefs();

// Wordings of the questions made of a document's own points and of its distortions; "%1" stands
// for the document's short name.
const std::vector<const char*>& trueStatementStems();
const std::vector<const char*>& severalTrueStatementStems();
const std::vector<const char*>& falseStatementStems();

} // namespace demo
