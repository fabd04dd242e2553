// The server's command line.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "server/limits.hpp"

namespace server {

struct ServerOptions {
    enum class Action { serve, help, version, rebuild };
    Action action = Action::serve;
    std::string address = "127.0.0.1";
    unsigned short port = 8080;
    std::filesystem::path data = "vimba-data";
    std::filesystem::path vimba;  // empty: the vimba built beside the server
    std::filesystem::path web;    // empty: the page built beside the server
    std::vector<std::string> origins;
    std::string gameClock;  // every new game starts from this clock (for tests)
    std::string admin;      // the administrator's account name; empty: none
    std::filesystem::path adminPasswordFile;  // makes the administrator's account when it is missing
    std::string postgres;  // a file holding the shared store's connection string; empty: SQLite in the data folder
    std::string node;      // this server's name among those sharing the store; empty: the host's name
    Limits limits;
};

struct ServerOptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

extern const std::string_view kServerUsage;
extern const std::string_view kServerHelp;

ServerOptions parseServerOptions(std::span<const std::string_view> args);

}  // namespace server
