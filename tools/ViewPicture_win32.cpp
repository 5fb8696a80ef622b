/*
 * Refuses every request for a picture of the browser view, giving the same reason whether asked
 * beforehand or when writing.
 */
#include "tools/ViewPicture.h"

namespace zunta {

bool CanWriteViewPicture(std::string& reason) {
    reason = "not available on Windows: the tool has no way to capture the Web Browser control here, and "
             "under wine the control renders no page at all";
    return false;
}

bool WriteViewPicture(const std::string&, int, int, unsigned, std::string& problem) {
    CanWriteViewPicture(problem);
    return false;
}

} // namespace zunta
