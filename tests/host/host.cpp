/*
 * Queues three packets and exits with 0 only when the queue then reports three. With DISPLAY set
 * it also tries to make a window, but that result is just printed and leaves the exit status
 * alone.
 */
#include <Quorvel_Zunta.h>

#include <cstdio>
#include <cstdlib>

int main() {
    CDataStorage queue;
    char text[] = "packet";
    for (WORD id = 1; id <= 3; ++id) {
        if (!queue.AddData(id, text, sizeof text)) {
            return 1;
        }
    }
    tagBurthenInfo info{};
    queue.GetBurthenInfo(info);
    std::printf("host: %u packets\n", static_cast<unsigned>(info.dwPacketCount));
    // With a display, a window: the installed class library finds its window layer.
    if (std::getenv("DISPLAY")) {
        CWnd frame;
        const RECT rect = {0, 0, 200, 100};
        std::printf("host: %s\n", frame.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, rect, nullptr, 0)
                                      ? "window made"
                                      : "no window");
    }
    return info.dwPacketCount == 3 ? 0 : 1;
}
