// Parses synthetic staff directory pages of 10,000 and 20,000 members and compares the time
// with a plain linear scan (indexOf over every row end) of the same bytes. The scanner is linear
// when both its own time and its ratio to the scan roughly double from 10,000 to 20,000.

#include "BenchSupport.h"
#include "staff/OrvalisPageParser.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const char *const lastNames[] = {"Müller", "Schröder", "Weiß",   "Meier, Jr.", "O''Brien",
                                 "Groß",   "Bäcker",   "Öztürk", "Zimmermann", "Krüger"};
const char *const firstNames[] = {"Anna", "Jörg", "Jürgen", "Hans", "Seán", "", "Käthe", "Ayşe"};

QByteArray page(int staff) {
    QRandomGenerator random(42);
    QByteArray rows;
    rows.reserve(qsizetype(staff) * 140);
    for (int i = 0; i < staff; ++i) {
        rows += "INSERT INTO [TABLE] (LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER) "
                "VALUES ('";
        rows += lastNames[random.bounded(10)];
        rows += "', '";
        rows += firstNames[random.bounded(8)];
        rows += i % 7 == 0 ? "', 'Dr. &amp; Prof.', " : "', '', ";
        rows += QByteArray::number(1000 + i) + ", 0, 1, " + QByteArray::number(100000 + i) + ")\n";
    }
    return "<html><body><form><input name=\"sqlTxt\" value=\"SELECT ...\"></form>\n"
           "<TEXTAREA cols=\"100\" rows=\"10\">" +
           rows + "</TEXTAREA>\n</body></html>\n";
}

} // namespace

int main() {
    double previous = 0;
    for (const int staff : {10000, 20000}) {
        const QByteArray text = page(staff);
        qsizetype parsed = 0;
        const double parseMs = Bench::bestMs([&] {
            OrvalisPageParser parser;
            parser.parse(text);
            parsed = parser.rows().size();
        });
        qsizetype found = 0;
        const double scanMs = Bench::bestMs([&] {
            found = 0;
            for (qsizetype at = text.indexOf(")\n"); at >= 0; at = text.indexOf(")\n", at + 2)) {
                ++found;
            }
        });
        std::printf("%6d staff, %8.2f MB page: parse %8.2f ms (%lld rows), linear scan %6.2f ms "
                    "(%lld row ends), parse/scan %6.1f",
                    staff, double(text.size()) / 1e6, parseMs, qlonglong(parsed), scanMs,
                    qlonglong(found), parseMs / qMax(scanMs, 1e-6));
        if (previous > 0) {
            std::printf(", parse time x%.2f for twice the staff", parseMs / previous);
        }
        std::printf("\n");
        previous = parseMs;
    }
    return 0;
}
