// EngineLock.cpp - the engine's one-caller lock.
#include "EngineLock.h"

namespace EngineLock {

std::mutex &Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> &CommandUnderWay() {
    static std::atomic<bool> underWay{false};
    return underWay;
}

} // namespace EngineLock
