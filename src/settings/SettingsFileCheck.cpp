#include "SettingsFileCheck.h"

#include <QFile>
#include <QSaveFile>

#include <iterator>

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

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// The escapes of QSettings' INI values that stand for one character.
int namedEscape(char c) {
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return -1;
    }
}

// The next character QSettings reads from position `i` of a value, with `i` moved past it; -1
// when the value has no more characters, 0x100 for a character outside ASCII.
//
// The test is wider than QSettings' own reading, never narrower: quotes, white space, line
// breaks and bytes outside ASCII are passed over wherever they stand (QSettings skips them only
// in some places or reads them as other characters), and so is every escape that reads as
// nothing. Hexadecimal and octal escapes are read as QSettings reads them, into 16 bits (so
// "\x10040" is an "@").
int nextChar(const QByteArray &ini, qsizetype &i) {
    while (i < ini.size()) {
        const char c = ini.at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || (c & 0x80) != 0) {
            ++i;
            continue;
        }
        if (c != '\\')
            return ini.at(i++);
        if (++i >= ini.size())
            return -1;
        const char e = ini.at(i++);
        const int named = namedEscape(e);
        if (named >= 0)
            return named;
        unsigned code = 0;
        if (e == 'x' && i < ini.size() && hexDigit(ini.at(i)) >= 0) {
            while (i < ini.size() && hexDigit(ini.at(i)) >= 0)
                code = ((code << 4) | unsigned(hexDigit(ini.at(i++)))) & 0xffffu;
        } else if (isOctal(e)) {
            code = unsigned(e - '0');
            while (i < ini.size() && isOctal(ini.at(i)))
                code = ((code << 3) | unsigned(ini.at(i++) - '0')) & 0xffffu;
        } else {
            continue; // read as nothing: "\x" without a digit, a line break, any other escape
        }
        if (code >= 0x80)
            continue;
        return int(code);
    }
    return -1;
}

// True when the value or list element that would start after position `separator` (an "=" or
// a ",") reads as one of the serialised forms QSettings deserialises as a variant.
bool serialisedValueAfter(const QByteArray &ini, qsizetype separator) {
    static const QByteArray markers[] = {QByteArrayLiteral("@Variant("),
                                         QByteArrayLiteral("@DateTime(")};
    bool candidate[std::size(markers)];
    for (bool &c : candidate)
        c = true;
    qsizetype i = separator + 1;
    for (qsizetype n = 0;; ++n) {
        const int c = nextChar(ini, i);
        bool any = false;
        for (size_t m = 0; m < std::size(markers); ++m) {
            if (!candidate[m])
                continue;
            if (n == markers[m].size())
                return true;
            candidate[m] = c == markers[m].at(n);
            any = any || candidate[m];
        }
        if (!any)
            return false;
    }
}

// End of the logical line that starts at `start`, as QSettings' INI reader finds it, past its
// line break: a backslash escapes the next byte, line breaks within quotes belong to the line,
// and a ";" outside quotes starts a comment up to the end of the physical line.
qsizetype logicalLineEnd(const QByteArray &ini, qsizetype start) {
    bool quoted = false;
    bool comment = false;
    qsizetype i = start;
    while (i < ini.size()) {
        const char c = ini.at(i);
        if (c == '\n' || c == '\r') {
            if (!quoted || comment) {
                const bool pair = i + 1 < ini.size() && ini.at(i) == '\r' && ini.at(i + 1) == '\n';
                return i + (pair ? 2 : 1);
            }
        } else if (!comment) {
            if (c == '\\') {
                // The escaped byte; an escaped line break takes its partner ("\r\n", "\n\r").
                i += 2;
                if (i < ini.size()) {
                    const char escaped = ini.at(i - 1);
                    const char next = ini.at(i);
                    if ((escaped == '\r' && next == '\n') || (escaped == '\n' && next == '\r'))
                        ++i;
                }
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                comment = true;
        }
        ++i;
    }
    return ini.size();
}

// One pass: every logical line that holds a serialised variant after one of its "=" or ","
// is left out.
QByteArray onePass(const QByteArray &ini, int *dropped) {
    QByteArray out;
    out.reserve(ini.size());
    qsizetype start = 0;
    while (start < ini.size()) {
        const qsizetype end = logicalLineEnd(ini, start);
        bool serialised = false;
        for (qsizetype i = start; i < end && !serialised; ++i) {
            const char c = ini.at(i);
            serialised = (c == '=' || c == ',') && serialisedValueAfter(ini, i);
        }
        if (serialised)
            ++*dropped;
        else
            out.append(ini.constData() + start, end - start);
        start = end;
    }
    return out;
}

} // namespace

QByteArray SettingsFileCheck::withoutSerialisedVariants(const QByteArray &ini, int *dropped) {
    *dropped = 0;
    // Taking a line out joins its neighbours; a file is clean once a pass finds nothing.
    QByteArray text = ini;
    for (;;) {
        const int before = *dropped;
        text = onePass(text, dropped);
        if (*dropped == before)
            return text;
    }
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
