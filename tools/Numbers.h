// The tool's numeric options are decimal, whatever the parser would make of them otherwise ("010" is ten,
// not eight; "0x10", "1e3" and "nan" are refused).
#pragma once

#include <CLI/CLI.hpp>

namespace zunta {

// A whole number from min to max in decimal digits; leading zeros are dropped before the parser converts it.
// For Option::transform.
CLI::Validator DecimalInteger(unsigned long min, unsigned long max);

// A number of seconds from min to max: decimal digits, with a fraction after a point. For Option::check.
CLI::Validator DecimalSeconds(double min, double max);

} // namespace zunta
