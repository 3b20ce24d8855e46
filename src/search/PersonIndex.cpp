/*
 * Searches people by typed words over one flat text per section. Each person's folded name words,
 * personnel number and lock user number are joined as newline-led keys, and starts records where
 * each person's keys begin, plus one final end offset. A query becomes newline-led needles, so a
 * needle can only match at the start of a key. match scans the whole text once per needle and
 * intersects the hits; matchWithin checks only earlier candidates, for a query that refines the
 * previous one.
 */
#include "PersonIndex.h"

#include "SearchFolding.h"
#include "locks/LockRowSnapshot.h"

#include <algorithm>

// The leading newline lets a word match only from the beginning of a key: "ei" finds a key
// starting with it but not one that merely contains it.
PersonIndex::Query PersonIndex::query(const QString &typed) {
    Query q;
    for (const QString &word : SearchFolding::queryWords(typed))
        q.needles << QLatin1Char('\n') + word;
    return q;
}

// Title words are keys too; the numbers join only when positive, so 0 is not searchable.
QString PersonIndex::keysOf(const Person &person) {
    QString keys;
    for (const QString *part : {&person.lastName, &person.firstName, &person.title}) {
        for (const QString &word : SearchFolding::words(SearchFolding::fold(*part))) {
            keys += QLatin1Char('\n');
            keys += word;
        }
    }
    if (person.persNumber > 0)
        keys += QLatin1Char('\n') + QString::number(person.persNumber);
    if (person.lockUser > 0)
        keys += QLatin1Char('\n') + QString::number(person.lockUser);
    return keys;
}

PersonIndex::Section PersonIndex::build(const QList<Person> &people) {
    Section section;
    section.starts.reserve(people.size() + 1);
    section.memberIds.reserve(people.size());
    // About 28 characters of keys per person, as a first guess.
    section.text.reserve(people.size() * 28);
    for (const Person &person : people) {
        // starts[i] is where person i's keys begin. The entry appended after the loop closes the
        // last person, so starts has one more entry than there are people.
        section.starts.append(section.text.size());
        section.memberIds.append(person.memberId);
        section.text += keysOf(person);
    }
    section.starts.append(section.text.size());
    return section;
}

PersonIndex::Section PersonIndex::build(const LockRowSnapshot &snap) {
    QList<Person> people;
    people.reserve(snap.users.size());
    for (const LockRowSnapshot::UserRow &user : snap.users) {
        const LockMember &m = user.member;
        people.append({m.lastName, m.firstName, m.title, m.persNumber, m.lockUser, m.id});
    }
    return build(people);
}

QBitArray PersonIndex::match(const Section &section, const Query &query) {
    const qsizetype n = section.size();
    // An empty query matches everyone.
    if (query.isEmpty())
        return QBitArray(n, true);
    QBitArray all;
    const QStringView text(section.text);
    for (const QString &needle : query.needles) {
        QBitArray hits(n, false);
        qsizetype from = 0;
        qsizetype pos;
        while ((pos = text.indexOf(needle, from)) >= 0) {
            // upper_bound finds the first start past the hit, and the one before it owns the hit:
            // starts {0,12,30} with pos 15 gives person 1.
            const auto after =
                std::upper_bound(section.starts.cbegin(), section.starts.cend(), pos);
            const qsizetype person = (after - section.starts.cbegin()) - 1;
            hits.setBit(person);
            from = section.starts.at(person + 1); // the next person: one hit per person is enough
        }
        // The first needle's hits seed the result and later ones intersect with it; once no one is
        // left, the remaining needles are not searched.
        all = all.isNull() ? hits : (all & hits);
        if (all.count(true) == 0)
            break;
    }
    return all;
}

// True when next has at least as many needles and each earlier needle is extended by the needle at
// the same position in next, so next's matches are a subset of previous's. An empty previous query
// never counts.
bool PersonIndex::refines(const Query &next, const Query &previous) {
    if (previous.isEmpty() || next.needles.size() < previous.needles.size())
        return false;
    for (qsizetype i = 0; i < previous.needles.size(); ++i) {
        if (!next.needles.at(i).startsWith(previous.needles.at(i)))
            return false;
    }
    return true;
}

QBitArray PersonIndex::matchWithin(const Section &section, const Query &query,
                                   const QBitArray &candidates) {
    const qsizetype n = section.size();
    // Candidates sized for another section are ignored, and the full search runs instead.
    if (candidates.size() != n)
        return match(section, query);
    QBitArray hits(n, false);
    const QStringView text(section.text);
    for (qsizetype person = 0; person < n; ++person) {
        if (!candidates.testBit(person))
            continue;
        const qsizetype from = section.starts.at(person);
        // Only this person's own keys are searched, so a needle cannot match across the boundary
        // into the next person.
        const QStringView keys = text.mid(from, section.starts.at(person + 1) - from);
        bool all = true;
        for (const QString &needle : query.needles) {
            if (!keys.contains(needle)) {
                all = false;
                break;
            }
        }
        if (all)
            hits.setBit(person);
    }
    return hits;
}

// Null when no section is stored under key.
const PersonIndex::Section *PersonIndex::section(quintptr key) const {
    const auto it = m_sections.constFind(key);
    return it == m_sections.constEnd() ? nullptr : &*it;
}

qsizetype PersonIndex::people() const {
    qsizetype total = 0;
    for (const Section &section : m_sections)
        total += section.size();
    return total;
}
