#include "CommandSlot.h"

#include <mutex>
#include <unordered_set>

namespace {

// The clients a command holds or is about to hold.
std::mutex claimsMutex;
std::unordered_set<const LwTcpApi *> &claims() {
    static std::unordered_set<const LwTcpApi *> held;
    return held;
}

} // namespace

CommandSlot::CommandSlot(LwTcpApi *api, int seconds) : m_api(api) {
    {
        std::lock_guard locker(claimsMutex);
        m_claimed = claims().insert(api).second;
    }
    if (!m_claimed)
        return; // another command has it: busy
    m_operation = std::make_unique<LwTcpApi::Operation>(api, seconds);
    m_code = m_operation->code();
}

CommandSlot::~CommandSlot() {
    m_operation.reset();
    if (m_claimed) {
        std::lock_guard locker(claimsMutex);
        claims().erase(m_api);
    }
}
