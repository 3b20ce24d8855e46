#pragma once

#include <QString>

// Where and as whom the console logs in to one lock system's network box.
// Port 80 selects plain HTTP, every other port HTTPS.
struct LwLoginData {
    QString host;
    int port = 443;
    qint64 userNumber = 0;
    QString password;
};
