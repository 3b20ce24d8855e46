// The staff directory's SQL result page: text area scan, entity decoding, SQL literal values,
// and the records read straight from the page (one per row of the map form).
#include "FuzzCheck.h"

#include "staff/OrvalisPageParser.h"
#include "staff/OrvalisRowConverter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace {

constexpr QByteArrayView RowStart = "INSERT INTO [TABLE] (";

// The values as SQL literals, the way the directory writes them.
QByteArray literals(const QList<QString> &values) {
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += '\'' + values.at(i).toUtf8().replace('\'', "''") + '\'';
    }
    return out;
}

void checkValues(QByteArrayView text) {
    const QList<QString> values = OrvalisPageParser::splitValues(text);
    // Quoted again, the values split into themselves: commas, quotes and brackets inside a
    // literal stay part of it.
    LW_FUZZ_CHECK(OrvalisPageParser::splitValues(literals(values)) == values);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView page(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // Entities only ever shorten the text; text without "&" is left as it is.
    const QByteArray decoded = OrvalisPageParser::decodeEntities(page);
    LW_FUZZ_CHECK(decoded.size() <= page.size());
    if (!page.contains('&'))
        LW_FUZZ_CHECK(decoded == page);

    checkValues(page);

    OrvalisPageParser parser;
    const int result = parser.parse(page);
    LW_FUZZ_CHECK(result == OrvalisPageParser::PageOk || result == OrvalisPageParser::NoTextArea);
    const QList<OrvalisPageParser::Row> &rows = parser.rows();
    if (result == OrvalisPageParser::NoTextArea)
        LW_FUZZ_CHECK(rows.isEmpty() && parser.skippedRows() == 0);
    // Every row and every skipped row began with its own row start.
    LW_FUZZ_CHECK(rows.size() + parser.skippedRows() <= decoded.count(RowStart));
    for (const OrvalisPageParser::Row &row : rows) {
        // A row has a value for each column: never an empty row.
        LW_FUZZ_CHECK(!row.isEmpty());
    }

    QHash<int, OrvalisMember> members;
    OrvalisRowConverter::readMembers(page, &members);
    LW_FUZZ_CHECK(members.size() <= rows.size());
    QList<OrvalisRole> roles;
    OrvalisRowConverter::readRoles(page, &roles);
    LW_FUZZ_CHECK(roles.size() == rows.size());
    QHash<int, QList<int>> rights;
    OrvalisRowConverter::readMemberRights(page, &rights);
    qsizetype rightCount = 0;
    for (const QList<int> &ids : std::as_const(rights))
        rightCount += ids.size();
    LW_FUZZ_CHECK(rightCount == rows.size());
    return 0;
}
