#include <Quorvel_Zunta.h>

#include <cstdio>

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
    return info.dwPacketCount == 3 ? 0 : 1;
}
