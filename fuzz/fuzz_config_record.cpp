// The configuration record of a cmd-10 reply: Base64 text, declared size and byte sum.
// Input: the "size" text, a line feed, the "crc" text, a line feed, then the "struct" text.
// An empty "crc" line stands for the correct byte sum, so accepted records are reached often.
#include "FuzzCheck.h"

#include "api/Base64.h"
#include "api/LwConfigRecordCheck.h"
#include "api/LwConstants.h"
#include "api/LwReplyDocument.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t recordSize = LW_CONFIG_RECORD_SIZE;

void checkBase64(const std::string &text) {
    const std::string decoded = Base64::decode(text);
    size_t sextets = 0;
    while (sextets < text.size() && std::strchr(Base64::alphabet, text[sextets]) != nullptr &&
           text[sextets] != '\0')
        ++sextets;
    const size_t tail[] = {0, 0, 1, 2};
    LW_FUZZ_CHECK(decoded.size() == sextets / 4 * 3 + tail[sextets % 4]);
    // Encoded again in the standard form, the bytes decode to themselves.
    const QByteArray bytes(decoded.data(), static_cast<qsizetype>(decoded.size()));
    LW_FUZZ_CHECK(Base64::decode(bytes.toBase64().toStdString()) == decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    if (second < 0) {
        checkBase64(input.toStdString());
        return 0;
    }
    const QString sizeText = QString::fromUtf8(input.left(first));
    QString crcText = QString::fromUtf8(input.mid(first + 1, second - first - 1));
    const QString structText = QString::fromUtf8(input.mid(second + 1));

    const std::string decoded = Base64::decode(structText.toLatin1().toStdString());
    checkBase64(structText.toLatin1().toStdString());
    if (crcText.isEmpty() && decoded.size() >= recordSize) {
        crcText = QString::number(LwConfigRecordCheck::byteSum(
            reinterpret_cast<const unsigned char *>(decoded.data()), LW_CONFIG_RECORD_SIZE));
    }

    const LwConfigRecordCheck::Result result =
        LwConfigRecordCheck::check(structText, sizeText, crcText);
    const qint64 declared = LwReplyDocument::parseNumber(sizeText);
    LW_FUZZ_CHECK(result.decodedSize == static_cast<int>(decoded.size()));
    switch (result.code) {
    case LwConfigRecordCheck::SizeMismatch:
        LW_FUZZ_CHECK(declared != LW_CONFIG_RECORD_SIZE);
        break;
    case LwConfigRecordCheck::ShortRecord:
        LW_FUZZ_CHECK(declared == LW_CONFIG_RECORD_SIZE);
        LW_FUZZ_CHECK(decoded.size() < recordSize);
        break;
    case LwConfigRecordCheck::CrcMismatch:
        LW_FUZZ_CHECK(declared == LW_CONFIG_RECORD_SIZE);
        LW_FUZZ_CHECK(decoded.size() >= recordSize);
        break;
    case LwConfigRecordCheck::Accepted: {
        // Exactly the first 484 decoded bytes become the record, and their sum is "crc".
        LW_FUZZ_CHECK(result.declaredSize == LW_CONFIG_RECORD_SIZE);
        LW_FUZZ_CHECK(decoded.size() >= recordSize);
        LW_FUZZ_CHECK(result.record.bytes.size() == recordSize);
        LW_FUZZ_CHECK(std::memcmp(result.record.bytes.data(), decoded.data(), recordSize) == 0);
        const quint32 sum =
            LwConfigRecordCheck::byteSum(result.record.bytes.data(), LW_CONFIG_RECORD_SIZE);
        LW_FUZZ_CHECK(LwReplyDocument::parseNumber(crcText) == static_cast<qint64>(sum));
        break;
    }
    default:
        LW_FUZZ_CHECK(false);
    }
    return 0;
}
