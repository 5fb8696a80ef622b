// The soak: the card-table module under load for a bounded time, every family at once, with workers stopped,
// started and ended by force, the free store failing now and then, module files re-read (hostile ones among
// them) and the lobby navigated where there is a window. It checks that nothing is lost or duplicated and
// nothing is left behind, and prints its figures.
#pragma once

#include "TableService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace card_platform {

struct SoakOptions {
    double seconds = 0;                  // how long the load runs
    std::string samplesFile;             // a CSV of the process's samples, or empty
    int tables = 0;                      // 0: eight a processor
    uint32_t seed = 0;                   // 0: from the clock; printed, so a run can be repeated
    double forcedEndsPerMinute = -1;     // -1: the rate of the system it runs on (Soak.cpp); 0: none
    double stuckSeconds = 0;             // the watchdog's limit; 0: its own (Soak.cpp)
    bool abandonAHungTable = false;      // leaves one hung table unended, to show the watchdog at work
    std::string moduleFile;              // the module loaded
    std::vector<std::string> otherFiles; // the other module files the platform was given
};

// Runs the soak on the service: 0 when every check passed, 1 otherwise. A table that stops answering ends
// the process at once (status 3), naming it.
int RunSoak(ITableService& service, const SoakOptions& options);

} // namespace card_platform
