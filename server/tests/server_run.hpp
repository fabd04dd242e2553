// The server program run to its end, for the starts it refuses, and the
// HTTP requests a page makes with a body and a cookie.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <csignal>
#include <string>
#include <vector>

namespace server_test {

struct Ended {
    bool started = false;  // it listened: it was stopped again
    int status = -1;       // its exit status otherwise
    std::string said;      // what it wrote to stderr
};

// Runs vimba-server with `arguments` until it ends or says it listens.
inline Ended runServer(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {VIMBA_SERVER_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Ended ended;
    char buffer[512];
    for (ssize_t n; spawned == 0 && ended.said.find("listening on") == std::string::npos &&
                    (n = read(out[0], buffer, sizeof buffer)) > 0;)
        ended.said.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0) return ended;
    ended.started = ended.said.find("listening on") != std::string::npos;
    if (ended.started) kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

inline boost::beast::http::response<boost::beast::http::string_body> request(
    unsigned short port, boost::beast::http::verb method, const std::string& target, const std::string& body = "",
    const std::string& cookie = "") {
    namespace http = boost::beast::http;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::asio::ip::tcp::resolver resolver(io);
    boost::asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
    http::request<http::string_body> r{method, target, 11};
    r.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    r.set(http::field::content_type, "application/json");
    if (!cookie.empty()) r.set(http::field::cookie, cookie);
    r.body() = body;
    r.prepare_payload();
    http::write(socket, r);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
}

}  // namespace server_test
