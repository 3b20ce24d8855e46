/*
 * Validates a configuration record in a fixed order. It decodes the Base64 text, requires the
 * declared size to be 484, and requires at least that many decoded bytes. It then compares their
 * byte sum with the crc text. Only then does it copy the bytes into the result's record.
 */
#include "LwConfigRecordCheck.h"

#include "Base64.h"
#include "LwConstants.h"
#include "LwReplyDocument.h"

#include <cstring>
#include <string>

quint32 LwConfigRecordCheck::byteSum(const unsigned char *data, int size) {
    quint32 sum = 0;
    for (int i = 0; i < size; ++i) {
        sum += data[i];
    }
    return sum;
}

LwConfigRecordCheck::Result LwConfigRecordCheck::check(const QString &structText,
                                                       const QString &sizeText,
                                                       const QString &crcText) {
    Result result;
    const std::string decoded = Base64::decode(structText.toLatin1().toStdString());
    // Both sizes are stored before any check, so every outcome reports them.
    result.decodedSize = static_cast<int>(decoded.size());
    const qint64 declared = LwReplyDocument::parseNumber(sizeText);
    result.declaredSize = static_cast<int>(declared);
    if (declared != LW_CONFIG_RECORD_SIZE) {
        result.code = SizeMismatch;
        return result;
    }
    // Never read beyond the decoded data: a short record counts as a wrong size.
    if (decoded.size() < static_cast<size_t>(LW_CONFIG_RECORD_SIZE)) {
        result.code = ShortRecord;
        return result;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(decoded.data());
    // Only the first 484 bytes are summed; extra decoded bytes are ignored. The sum cannot
    // overflow: 484 × 255 = 123420.
    const quint32 sum = byteSum(bytes, LW_CONFIG_RECORD_SIZE);
    if (LwReplyDocument::parseNumber(crcText) != static_cast<qint64>(sum)) {
        result.code = CrcMismatch;
        return result;
    }
    std::memcpy(result.record.bytes.data(), bytes, LW_CONFIG_RECORD_SIZE);
    result.code = Accepted;
    return result;
}
