#pragma once

// Helpers shared by the API client suites: starting the stand-in box for the client's two
// transports, pinning its certificate and waiting for a connection chain to end.

#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwTcpApi.h"
#include "settings/Configurations.h"

#include <QtTest>

namespace ApiTest {

// The client speaks plain HTTP only on port 80; every other port is HTTPS.
enum class Transport { Http80, Https };

inline QString transportName(Transport t) {
    return t == Transport::Http80 ? "http" : "https";
}

// Starts the stand-in for `transport`. Port 80 may be held for a moment by another suite:
// try again for a few seconds before giving up.
inline bool startBox(LockboxSim &sim, Transport transport, QStringList arguments = {},
                     const QString &certificate = QString()) {
    LockboxSim::Options options;
    options.certificate = certificate;
    if (transport == Transport::Http80) {
        options.transport = LockboxSim::Http;
        arguments << "--port"
                  << "80";
    } else {
        options.transport = LockboxSim::Https;
    }
    options.arguments = arguments;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (sim.start(options)) {
            return true;
        }
        if (transport != Transport::Http80) {
            break;
        }
        QTest::qWait(250);
    }
    qWarning("lockbox-sim: %s", qPrintable(sim.errorString()));
    return false;
}

inline int clientPort(const LockboxSim &sim, Transport transport) {
    return transport == Transport::Http80 ? 80 : sim.tlsPort();
}

inline LwLoginData adminLogin(const LockboxSim &sim, Transport transport) {
    LwLoginData login;
    login.host = "127.0.0.1";
    login.port = clientPort(sim, transport);
    login.userNumber = LockboxSim::AdminId;
    login.password = LockboxSim::adminPassword();
    return login;
}

// Stores the stand-in's certificate as the trusted one for its TLS port.
inline void pinCertificate(const LockboxSim &sim, const QString &certificate = QString()) {
    Configurations::instance().setTrustedCertificate(
        "127.0.0.1", sim.tlsPort(), LockboxSim::certificateSha256(certificate).toHex());
}

// True once the chain has ended: online, or stopped with an error state.
inline bool chainEnded(LwTcpApi &api) {
    const LwStatusValues v = api.status()->values();
    return v.ready || v.state != LW_STATE_OK;
}

inline bool waitForChain(LwTcpApi &api, int ms = 20000) {
    return QTest::qWaitFor([&] { return chainEnded(api); }, ms);
}

} // namespace ApiTest
