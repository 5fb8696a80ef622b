// Standard input a line at a time. Every read is checked, so that an input that cannot be read (a
// directory, a closed descriptor) is an error with the system's reason instead of an empty input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zunta {

class InputLines {
public:
    // Lines of in, each kept up to keep bytes (the rest of a longer line is read past).
    explicit InputLines(std::FILE* in = stdin, size_t keep = SIZE_MAX) : in_(in), keep_(keep) {}

    // The next line, without its "\n", in line (at most keep bytes of it), and the whole line's length.
    // False at the end of the input, and when it could not be read (Problem() then says why).
    bool Next(std::string& line, uint64_t& length);

    // The system's reason the input could not be read; empty while it could.
    const std::string& Problem() const { return problem_; }

private:
    bool Fill();

    std::FILE* in_;
    size_t keep_;
    char buffer_[65536];
    size_t at_ = 0, end_ = 0;
    bool ended_ = false;
    std::string problem_;
};

} // namespace zunta
