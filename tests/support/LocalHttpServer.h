// A small HTTP server for tests, on 127.0.0.1 and a port of the system's choosing, serving fixed pages:
//   /a.html, /b.html        pages titled "Page A", "Page B"
//   /count.html             a page titled "Count N", N counting the requests for it
//   /slow.html              headers and the start of a page, then nothing until the server stops
//   /loop.html              a page whose script asks for /looping.txt, then runs forever
// Every request's header block is kept, for tests that check what a browser sent.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path) const;
    int Requests(const std::string& path) const;
    std::vector<std::string> Headers() const;

private:
    void Serve();
    void Answer(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_headers;
    std::vector<std::thread> m_slow;
    std::thread m_thread;
};

} // namespace qztest
