/*
 * Reduces a run's samples to two medians and a slope, and writes the raw samples out as CSV. The
 * medians damp single spikes, while the slope uses every sample from the chosen start.
 */
#include "SoakTrends.h"

#include <algorithm>
#include <cstdio>

namespace card_platform {
namespace {

// Sorts its own copy; values must not be empty, which TrendOf ensures by requiring four samples.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

Trend TrendOf(const std::vector<Sample>& samples, size_t from, double (*field)(const Sample&)) {
    Trend trend;
    // Adding to from, not subtracting it from the size, avoids unsigned wrap-around when from lies
    // past the end.
    if (samples.size() < from + 4) {
        return trend;
    }
    // With an odd count the second half gets the extra sample: 5 split into 2 and 3.
    const size_t count = samples.size() - from, half = count / 2;
    std::vector<double> first, last;
    double sumT = 0, sumV = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        (i - from < half ? first : last).push_back(field(samples[i]));
        sumT += samples[i].seconds;
        sumV += field(samples[i]);
    }
    const double meanT = sumT / static_cast<double>(count), meanV = sumV / static_cast<double>(count);
    double covariance = 0, variance = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        covariance += (samples[i].seconds - meanT) * (field(samples[i]) - meanV);
        variance += (samples[i].seconds - meanT) * (samples[i].seconds - meanT);
    }
    trend.first = Median(first);
    trend.last = Median(last);
    // Values 100, 101, 102, 103 at 0, 10, 20, 30 seconds give 50 / 500 * 60 = 6 a minute. Samples
    // all at one time have no variance and yield 0.
    trend.slopePerMinute = variance > 0 ? covariance / variance * 60 : 0;
    return trend;
}

bool WriteSamples(const std::string& path, const std::vector<Sample>& samples) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "seconds,address_space_mib,resident_mib,descriptors,threads,live_objects,"
                       "packets_per_second,forced_ends,workers_started\n");
    for (const Sample& s : samples) {
        std::fprintf(file, "%.2f,%.1f,%.2f,%.0f,%.0f,%.0f,%.0f,%.0f,%.0f\n", s.seconds,
                     s.process.addressSpaceMiB, s.process.residentMiB, s.process.descriptors,
                     s.process.threads, s.process.liveObjects, s.packetsPerSecond, s.forcedEnds,
                     s.workersStarted);
    }
    // Closing flushes buffered output, so a write failure that appears only here still returns
    // false.
    return std::fclose(file) == 0;
}

} // namespace card_platform
