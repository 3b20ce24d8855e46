#pragma once

#include "DvSysConfStruct.h"

#include <QString>

// Checks the configuration record of a cmd-10 reply: Base64 text, declared size and byte sum.
class LwConfigRecordCheck {
public:
    enum Code : int {
        Accepted = 0,
        SizeMismatch = 1, // declared size is not 484
        ShortRecord = 2,  // declared size 484, but fewer bytes decoded
        CrcMismatch = 3,  // byte sum differs from "crc"
    };

    struct Result {
        int code = SizeMismatch;
        int declaredSize = 0;
        int decodedSize = 0;
        DvSysConfStruct record; // filled only when accepted
    };

    // `structText`, `sizeText` and `crcText` are the texts of the reply's "struct", "size" and
    // "crc" elements. Non-numbers read as 0.
    static Result check(const QString &structText, const QString &sizeText, const QString &crcText);

    // Sum of `size` bytes as unsigned values in a 32-bit integer.
    static quint32 byteSum(const unsigned char *data, int size);
};
