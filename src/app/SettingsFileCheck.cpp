#include "SettingsFileCheck.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value as QSettings would see it after its escapes: quotes removed, backslash escapes
// (named, hexadecimal, octal) resolved. Code points above 0xff only matter for what they are
// not: they never spell the marker, so they become a placeholder.
QByteArray unescaped(const QByteArray &value) {
    QByteArray out;
    out.reserve(value.size());
    auto put = [&out](unsigned code) { out.append(code < 0x100 ? char(code) : '?'); };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"')
            continue;
        if (c != '\\' || i + 1 >= value.size()) {
            out.append(c);
            continue;
        }
        const char e = value.at(++i);
        switch (e) {
        case 'a':
            out.append('\a');
            break;
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case 'v':
            out.append('\v');
            break;
        case 'x': {
            unsigned code = 0;
            while (i + 1 < value.size() && hexDigit(value.at(i + 1)) >= 0) {
                code = std::min(code * 16 + unsigned(hexDigit(value.at(++i))), 0x110000u);
            }
            put(code);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned code = unsigned(e - '0');
                while (i + 1 < value.size() && value.at(i + 1) >= '0' && value.at(i + 1) <= '7')
                    code = std::min(code * 8 + unsigned(value.at(++i) - '0'), 0x110000u);
                put(code);
            } else {
                out.append(e);
            }
        }
    }
    return out;
}

bool holdsSerialisedVariant(const QByteArray &logicalLine) {
    static const QByteArray marker = QByteArrayLiteral("variant(");
    // Raw and unescaped, letter case ignored: a wider net than QSettings' own test, so no
    // spelling of the marker slips through. No value the console writes contains it.
    // White space is dropped as well, so a value continued over several lines is seen whole.
    QByteArray seen = logicalLine + '\n' + unescaped(logicalLine);
    seen.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    return seen.toLower().contains(marker);
}

} // namespace

QByteArray SettingsFileCheck::withoutSerialisedVariants(const QByteArray &ini, int *dropped) {
    *dropped = 0;
    QByteArray out;
    out.reserve(ini.size());
    qsizetype start = 0;
    while (start < ini.size()) {
        // One logical line: physical lines joined where a line ends in a backslash.
        qsizetype end = start;
        for (;;) {
            const qsizetype feed = ini.indexOf('\n', end);
            end = feed < 0 ? ini.size() : feed + 1;
            qsizetype last = end - 1;
            while (last >= start && (ini.at(last) == '\n' || ini.at(last) == '\r'))
                --last;
            if (feed < 0 || last < start || ini.at(last) != '\\')
                break;
        }
        const QByteArray line = ini.mid(start, end - start);
        const bool entry = line.contains('=') && !line.trimmed().startsWith('[');
        if (entry && holdsSerialisedVariant(line.mid(line.indexOf('=') + 1)))
            ++*dropped;
        else
            out.append(line);
        start = end;
    }
    return out;
}

QString SettingsFileCheck::backupName(const QString &fileName) {
    return fileName + QStringLiteral(".damaged");
}

int SettingsFileCheck::repair(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0; // No file yet (or unreadable): QSettings starts empty either way.
    const QByteArray original = file.readAll();
    file.close();
    int dropped = 0;
    const QByteArray cleaned = withoutSerialisedVariants(original, &dropped);
    if (dropped == 0)
        return 0;
    QSaveFile backup(backupName(fileName));
    QSaveFile rewritten(fileName);
    if (!backup.open(QIODevice::WriteOnly) || backup.write(original) != original.size() ||
        !backup.commit())
        return -1;
    if (!rewritten.open(QIODevice::WriteOnly) || rewritten.write(cleaned) != cleaned.size() ||
        !rewritten.commit())
        return -1;
    return dropped;
}
