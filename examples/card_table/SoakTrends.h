// The soak's samples of its process and the judgement of whether they stayed flat once the soak had warmed
// up.
#pragma once

#include "ProcessFigures.h"

#include <string>
#include <vector>

namespace card_platform {

struct Sample {
    double seconds;
    ProcessFigures process;
    double packetsPerSecond; // answers checked since the sample before
    double forcedEnds;       // forced ends so far
    double workersStarted;   // workers started so far
};

// One figure after the warm-up: the medians of the first and the second half of the samples taken since, and
// the least-squares slope over all of them.
struct Trend {
    double first = 0, last = 0, slopePerMinute = 0;
    double Growth() const { return last - first; }
};

// The trend of the figure `field` picks over the samples from `from` on; empty when fewer than four samples.
Trend TrendOf(const std::vector<Sample>& samples, size_t from, double (*field)(const Sample&));

// Writes the samples as CSV: seconds, address space and resident memory in MiB, descriptors, threads, live
// objects, packets a second, forced ends and workers started so far. False when the file cannot be written.
bool WriteSamples(const std::string& path, const std::vector<Sample>& samples);

} // namespace card_platform
