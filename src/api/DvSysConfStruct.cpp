#include "DvSysConfStruct.h"

QByteArray DvSysConfStruct::systemLineText() const {
    constexpr int length = 16;
    const char *start = reinterpret_cast<const char *>(bytes.data()) + systemLine;
    // The display text fills its 16 bytes without a terminating NUL when it is full length.
    return QByteArray(start, static_cast<qsizetype>(qstrnlen(start, length)));
}
