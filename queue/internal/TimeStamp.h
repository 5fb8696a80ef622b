// The packet time stamp: calendar seconds, taken as 32-bit unsigned, in units of 1000 seconds.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <ctime>

namespace qz::queue_internal {

inline DWORD DataTimeStampOf(DWORD dwCalendarSeconds) {
    return dwCalendarSeconds / 1000;
}

inline DWORD DataTimeStampNow() {
    return DataTimeStampOf(static_cast<DWORD>(time(nullptr)));
}

} // namespace qz::queue_internal
