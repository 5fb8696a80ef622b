#include "tools/InputLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zunta {

bool InputLines::Fill() {
    if (ended_) {
        return false;
    }
    errno = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, in_);
    at_ = 0;
    if (end_ == 0) {
        ended_ = true;
        if (std::ferror(in_) != 0) {
            problem_ = std::strerror(errno != 0 ? errno : EIO);
        }
    }
    return end_ != 0;
}

bool InputLines::Next(std::string& line, uint64_t& length) {
    line.clear();
    length = 0;
    if (at_ == end_ && !Fill()) {
        return false;
    }
    while (at_ < end_ || Fill()) {
        const char* start = buffer_ + at_;
        const void* newline = std::memchr(start, '\n', end_ - at_);
        const size_t run =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : end_ - at_;
        if (line.size() < keep_) {
            line.append(start, std::min(run, keep_ - line.size()));
        }
        length += run;
        at_ += run;
        if (newline) {
            ++at_;
            return true;
        }
    }
    return problem_.empty();
}

} // namespace zunta
