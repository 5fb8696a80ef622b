#include "tools/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zunta {
namespace {

bool AllDigits(const std::string& text) {
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return !text.empty();
}

// "%g" without a trailing fraction of zeros.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

CLI::Validator DecimalInteger(unsigned long min, unsigned long max) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            const std::string refused = "takes a decimal number from " + range + ", not '" + text + "'";
            if (!AllDigits(text)) {
                return refused;
            }
            text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
            const std::string largest = std::to_string(max);
            if (text.size() > largest.size() || std::strtoul(text.c_str(), nullptr, 10) > max ||
                std::strtoul(text.c_str(), nullptr, 10) < min) {
                return refused;
            }
            return {};
        },
        "N", "decimal");
}

CLI::Validator DecimalSeconds(double min, double max) {
    const std::string range = Number(min) + " to " + Number(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            const size_t point = text.find('.');
            const std::string whole = text.substr(0, point);
            const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
            const bool decimal = (AllDigits(whole) || (whole.empty() && point != std::string::npos)) &&
                                 (AllDigits(fraction) || (fraction.empty() && !whole.empty()));
            const double value = decimal ? std::strtod(text.c_str(), nullptr) : 0;
            if (!decimal || whole.size() > 12 || value < min || value > max) {
                return "takes a decimal number of seconds from " + range + ", not '" + text + "'";
            }
            return {};
        },
        "S", "seconds");
}

} // namespace zunta
