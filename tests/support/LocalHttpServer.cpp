/*
 * Answers HTTP requests on the loopback address, one connection at a time, from a background
 * thread. The constructor opens the listener and starts Serve, which passes each accepted socket
 * to Answer; that reads the request, logs it and picks the reply by its path. The logs are shared
 * with the test's threads under m_lock. Shutdown goes through m_stop, which the loops check
 * between short polls.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qztest {

namespace {

// Loops because send may take only part of the text. MSG_NOSIGNAL keeps a connection the browser
// has closed from killing the test process with SIGPIPE; the failed send then just ends the reply.
void SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

std::string Answer200(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
           "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Page(const std::string& title) {
    return Answer200("text/html",
                     "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>");
}

// Tells the server that its script runs (a synchronous request), then never ends.
const char kLoopPage[] = "<html><head><title>Loop</title></head><body><script>"
                         "var r = new XMLHttpRequest(); r.open('GET', '/looping.txt', false); r.send();"
                         "while (true) {}"
                         "</script></body></html>";

} // namespace

LocalHttpServer::LocalHttpServer() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, for Url.
    address.sin_port = 0;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(m_listener, 16) == 0) {
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    m_stop = true;
    // The server thread is joined first: it is the one that adds to m_slow, so after this the list
    // can be walked without a lock.
    m_thread.join();
    for (std::thread& t : m_slow) {
        t.join();
    }
    close(m_listener);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int LocalHttpServer::Requests(const std::string& path) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count(m_paths.begin(), m_paths.end(), path));
}

std::vector<std::string> LocalHttpServer::Headers() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_headers;
}

void LocalHttpServer::Serve() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            Answer(client);
        }
    }
}

void LocalHttpServer::Answer(int client) {
    std::string request;
    char buffer[2048];
    // The header block may come in pieces, so this reads until its blank line, 64 KiB, two seconds
    // of silence or the end of the connection. Whatever has arrived by then is still logged and
    // answered.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) {
            break;
        }
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    // For "GET /a.html HTTP/1.1" the spaces are at 3 and 11, so the path is the 7 characters from
    // 4. Without two spaces the path is empty and gets the 404.
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    int count = 0;
    {
        // Logged before the reply goes out, so a test that has seen the page finds its request
        // counted. The count includes this request: the first /count.html is titled "Count 1".
        std::lock_guard<std::mutex> guard(m_lock);
        m_paths.push_back(path);
        m_headers.push_back(request);
        count = static_cast<int>(std::count(m_paths.begin(), m_paths.end(), path));
    }
    if (path == "/a.html") {
        SendAll(client, Page("Page A"));
    } else if (path == "/b.html") {
        SendAll(client, Page("Page B"));
    } else if (path == "/count.html") {
        SendAll(client, Page("Count " + std::to_string(count)));
    } else if (path == "/loop.html") {
        SendAll(client, Answer200("text/html", kLoopPage));
    } else if (path == "/looping.txt") {
        SendAll(client, Answer200("text/plain", "looping"));
    } else if (path == "/slow.html") {
        // Never finishes while the server runs: the browser stays busy until it stops the load.
        m_slow.emplace_back([this, client] {
            // Sent from a thread of its own so that Serve can go on accepting. The header promises
            // 100000 bytes and six follow, which keeps the browser waiting.
            SendAll(client,
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>");
            while (!m_stop) {
                pollfd p{client, POLLIN, 0};
                if (poll(&p, 1, 50) > 0) {
                    char scratch[256];
                    if (recv(client, scratch, sizeof scratch, 0) <= 0) {
                        break; // the browser closed the connection
                    }
                }
            }
            close(client);
        });
        // The new thread owns the socket and closes it; reaching the close below would cut the
        // page off.
        return;
    } else {
        SendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    close(client);
}

} // namespace qztest
