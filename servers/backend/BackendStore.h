#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Error.h"

struct sqlite3;

namespace vh::servers {

// A cloud save cell of the current API.
struct BackendCell {
    std::string gameCellId;
    std::string playerId;
    std::string checksum;
    std::string dateCreate;
    std::string dateUpdate;
    int hoursNumber = 0;
    std::string platformOS;
    std::string status;
    std::string lang;
    std::string cheat;
    std::string category;
    std::optional<std::string> file;  // bytes in the storage
    std::string fileMd5;              // lower-case hex MD5 of those bytes

    bool operator==(const BackendCell&) const = default;
};

struct BackendPlayer {
    std::string playerId;
    std::string username;
    int age = -1;
    std::optional<std::string> advertisingId;

    bool operator==(const BackendPlayer&) const = default;
};

// What the backend keeps across restarts. Tokens are keyed by the SHA-256 of the token text,
// so the tokens themselves are never stored.
struct StoredState {
    struct Token {
        std::string playerId;
        int64_t expiresAtMs = 0;
        bool operator==(const Token&) const = default;
    };
    uint64_t nextId = 0;
    std::map<std::string, std::string> accountPlayers;  // account -> player id
    std::map<std::string, BackendPlayer> players;
    std::map<std::string, Token> tokens;  // SHA-256 hex of the access token -> token
    std::vector<BackendCell> cells;       // in creation order

    bool operator==(const StoredState&) const = default;
};

// The backend's state in an SQLite database with the cells' files in a folder beside it:
//   <dir>/backend.sqlite   accounts, players, tokens, cell records
//   <dir>/cells/<name>     one file per stored cell file
// The database is held with an exclusive lock while the store lives, so a second backend on
// the same folder is refused. Every change is written in one transaction.
class BackendStore {
public:
    static constexpr const char* kDatabaseName = "backend.sqlite";
    static constexpr const char* kCellFolder = "cells";
    // Largest cell file read back at start.
    static constexpr uintmax_t kMaxCellFileBytes = 8u << 20;

    // Creates the folder and the tables when missing, takes the lock and checks the database.
    // Nothing on failure (a corrupt or locked database, a folder that cannot be made), with
    // *err saying why in one line.
    static std::unique_ptr<BackendStore> Open(const std::filesystem::path& dir, common::Error* err);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    // Everything stored. A cell whose file is missing or does not match its MD5 comes back
    // without a file.
    bool Load(StoredState& out, common::Error* err);
    // Writes what differs between `before` and `after` in one transaction; on failure nothing
    // of it is stored.
    bool Save(const StoredState& before, const StoredState& after, common::Error* err);

    const std::filesystem::path& dir() const { return dir_; }

private:
    BackendStore(std::filesystem::path dir, sqlite3* db);
    bool Exec(const char* sql, common::Error* err);
    std::filesystem::path CellFile(const std::string& cellId) const;

    std::filesystem::path dir_;
    sqlite3* db_ = nullptr;
};

}  // namespace vh::servers
