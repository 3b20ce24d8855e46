#pragma once

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct LockRowSnapshot;

// What search knows of the people shown in the tree, one section per part of the tree (a lock
// system's lock users in row order, or the staff branch's members). Sections are built off the
// GUI thread (they are plain values) and scanned on it: a section holds every person's folded
// keys — name parts, personnel number, lock user number — each preceded by a line feed, in
// one text, so a typed word matches the start of a key wherever "\n" + word occurs.
class PersonIndex {
public:
    // The fields of a person that search looks at.
    struct Person {
        QString lastName;
        QString firstName;
        QString title;
        qint64 persNumber = 0;
        int lockUser = -1; // none below 1
        int memberId = 0;
    };
    struct Section {
        QString text;
        QList<qsizetype> starts; // where each person's keys begin, and the end of the text
        QList<int> memberIds;    // per person
        qsizetype size() const { return memberIds.size(); }
    };
    // A prepared query: one needle per typed word.
    struct Query {
        QStringList needles;
        bool isEmpty() const { return needles.isEmpty(); }
    };

    static Query query(const QString &typed);
    static QString keysOf(const Person &person);
    static Section build(const QList<Person> &people);
    // The lock users of a poll result, in the order the tree shows them.
    static Section build(const LockRowSnapshot &snap);
    // Which people of `section` the query matches (all for an empty query): every word must
    // match the start of one of a person's keys.
    static QBitArray match(const Section &section, const Query &query);
    // Whether every person `next` matches is matched by `previous` too (the user typed on:
    // each earlier word grew or stayed, words were added). Never for an empty `previous`.
    static bool refines(const Query &next, const Query &previous);
    // match() for the people set in `candidates` only (what an earlier query matched); the
    // rest is no match.
    static QBitArray matchWithin(const Section &section, const Query &query,
                                 const QBitArray &candidates);

    void setSection(quintptr key, const Section &section) { m_sections.insert(key, section); }
    void removeSection(quintptr key) { m_sections.remove(key); }
    void clear() { m_sections.clear(); }
    const Section *section(quintptr key) const;
    qsizetype people() const;

private:
    QHash<quintptr, Section> m_sections;
};
