// A reply body of a lock's network box, as the client receives it: the document, its
// case-insensitive look-up, numbers, and the API version check of the hardware-code reply; the
// fast scan of the plain reply form against the general XML reader.
#include "FuzzCheck.h"

#include "api/LwApiVersion.h"
#include "api/LwReplyDocument.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Element names the client looks up, in the spelling it uses.
const char *const keys[] = {
    "rc",      "hardwareCode", "version",        "VERSION",   "session",       "struct",
    "size",    "crc",          "data",           "finished",  "numberOfLocks", "dvVersion",
    "onlySSL", "serverName",   "dualConfActive", "timestamp", "ipboxVersion"};

void checkKey(const LwReplyDocument &doc, const QString &key) {
    const QString text = doc.text(key);
    // The look-up ignores letter case.
    LW_FUZZ_CHECK(doc.text(key.toUpper()) == text);
    LW_FUZZ_CHECK(doc.text(key.toLower()) == text);
    if (!doc.hasApiRoot())
        LW_FUZZ_CHECK(text.isEmpty());

    bool numberOk = true;
    const qint64 number = doc.number(key, &numberOk);
    bool direct = false;
    const qint64 expected = text.toLongLong(&direct, 10);
    LW_FUZZ_CHECK(numberOk == direct);
    LW_FUZZ_CHECK(number == (direct ? expected : 0));

    bool intOk = true;
    const int value = doc.intValue(key, &intOk);
    LW_FUZZ_CHECK(!intOk || (numberOk && value == number));
    LW_FUZZ_CHECK(intOk || value == 0);
    if (numberOk && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max())
        LW_FUZZ_CHECK(intOk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const LwReplyDocument doc(body);
    if (!doc.isValid())
        LW_FUZZ_CHECK(!doc.hasApiRoot());
    // The direct scan of the plain form and the general XML reader agree on every body.
    const LwReplyDocument general = LwReplyDocument::readByXmlReader(body);
    LW_FUZZ_CHECK(doc.isValid() == general.isValid());
    LW_FUZZ_CHECK(doc.hasApiRoot() == general.hasApiRoot());
    LW_FUZZ_CHECK(doc.values() == general.values());

    for (const char *key : keys)
        checkKey(doc, QString::fromLatin1(key));
    // A key made of the input's first bytes reaches tags the client never asks for.
    checkKey(doc, QString::fromUtf8(body.left(16)));

    const QString version = doc.text(QStringLiteral("version"));
    if (LwApiVersion::accepted(version)) {
        // An accepted version stays accepted with a further part appended.
        LW_FUZZ_CHECK(LwApiVersion::accepted(version + QStringLiteral(".7")));
        LW_FUZZ_CHECK(version.contains(QLatin1Char('.')));
    }
    return 0;
}
