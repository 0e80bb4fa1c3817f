/*
 * Keeps the backend's state in SQLite, with the cells' file bytes as separate files. Open must
 * succeed first, since it makes the folder, takes the lock, checks the database and creates the
 * tables. Load then rebuilds a StoredState from the tables and files, and Save takes two such
 * states and writes the difference. Statement wraps each prepared query, and errors travel back
 * through common::Error.
 */
#include "servers/backend/BackendStore.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "common/AtomicWrite.h"

namespace vh::servers {

namespace {

// The high four bits of a byte come first, so 0x3f becomes "3f".
std::string Hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Gives 32 lower-case digits. It serves both to name files for unusual ids and to check file
// contents, so changing its form would orphan stored files and fail stored checksums.
std::string Md5Hex(const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_md5(), nullptr);
    return Hex(out, len);
}

// Accepts 1 to 64 lower-case hex digits, which leaves no room for a path separator or a dot.
// Upper-case digits are refused, so "AB" and "ab" do not end up as names differing in case alone.
bool IsHexName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The handle can be null when SQLite could not allocate one. The message belongs to the latest
// call on the connection, so take it before making another.
common::Error DbError(sqlite3* db, const std::string& what) {
    return {EIO, what + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
}

// A prepared statement, finalised on scope exit.
class Statement {
public:
    // A failed prepare leaves stmt_ null. Binding to null merely returns an error code, and Run
    // and Next then report failure, so callers can chain the binds and test once at the end.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed.
        // Parameters count from 1, while the columns read below count from 0.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Null(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // One step of a statement without rows; true when it ran to its end.
    bool Run() { return ok() && sqlite3_step(stmt_) == SQLITE_DONE; }
    // The next row; false at the end or on an error (see done()).
    bool Next() {
        // The result is kept because false alone does not tell the end of the rows from an error.
        last_ = ok() ? sqlite3_step(stmt_) : SQLITE_ERROR;
        return last_ == SQLITE_ROW;
    }
    bool done() const { return last_ == SQLITE_DONE; }
    // NULL reads as an empty string. The length comes from SQLite, so text with a zero byte inside
    // is not cut short.
    std::string ColText(int i) const {
        const unsigned char* t = sqlite3_column_text(stmt_, i);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
                 : std::string();
    }
    // Ask this before ColText on the same column, as the reported type is undefined after a
    // conversion.
    bool ColNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    int64_t ColInt(int i) const { return sqlite3_column_int64(stmt_, i); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int last_ = SQLITE_OK;
};

// Runs at each opening and leaves existing tables as they are, so editing a column here does not
// alter a database already made. The seq column records the order cells were created in, and the
// UNIQUE on cells.id is what the upsert in Save relies on.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(account TEXT PRIMARY KEY, player_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(player_id TEXT PRIMARY KEY, username TEXT NOT NULL,
  age INTEGER NOT NULL, advertising_id TEXT);
CREATE TABLE IF NOT EXISTS tokens(token_sha256 TEXT PRIMARY KEY, player_id TEXT NOT NULL,
  expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cells(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL,
  player_id TEXT NOT NULL, checksum TEXT NOT NULL, date_create TEXT NOT NULL,
  date_update TEXT NOT NULL, hours INTEGER NOT NULL, platform TEXT NOT NULL,
  status TEXT NOT NULL, lang TEXT NOT NULL, cheat TEXT NOT NULL, category TEXT NOT NULL,
  has_file INTEGER NOT NULL, file_md5 TEXT NOT NULL);
)sql";

// Nothing comes back for a path that is missing, not a regular file, over the size limit or
// unreadable. An empty file gives an empty string, which is a different result.
std::optional<std::string> ReadCellFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > BackendStore::kMaxCellFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

BackendStore::BackendStore(std::filesystem::path dir, sqlite3* db)
    : dir_(std::move(dir)), db_(db) {}

// Closing the connection also releases the exclusive lock. Statements must be finalised by then,
// or SQLite refuses to close.
BackendStore::~BackendStore() {
    if (db_) sqlite3_close(db_);
}

bool BackendStore::Exec(const char* sql, common::Error* err) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // Copied first, because the buffer is SQLite's and is freed on the next line.
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return common::Fail(err, {EIO, (dir_ / kDatabaseName).string() + ": " + text});
}

// The lock, the check and the table creation share one transaction, so a failure partway leaves no
// half-made schema.
std::unique_ptr<BackendStore> BackendStore::Open(const std::filesystem::path& dir,
                                                 common::Error* err) {
    std::error_code ec;
    std::filesystem::create_directories(dir / kCellFolder, ec);
    if (ec) {
        common::Fail(err, {ec.value(), (dir / kCellFolder).string() + ": " + ec.message()});
        return nullptr;
    }
    const std::string path = (dir / kDatabaseName).string();
    sqlite3* db = nullptr;
    // A failed open can still yield a handle, which holds the error text and has to be closed
    // after that text is read.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        common::Fail(err, DbError(db, path));
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so the early returns below close it and drop the
    // open transaction.
    std::unique_ptr<BackendStore> store(new BackendStore(dir, db));
    // The lock taken by the first write stays until the store closes.
    if (!store->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", err)) return nullptr;
    {
        Statement check(db, "PRAGMA quick_check");
        // A sound database answers with the single row "ok"; other text describes damage, and no
        // row at all means the check could not run.
        if (!check.Next() || check.ColText(0) != "ok") {
            common::Fail(err, {EIO, path + ": " +
                                        (check.ok() ? std::string("the database is damaged")
                                                    : std::string(sqlite3_errmsg(db)))});
            return nullptr;
        }
    }
    // The exclusive locking mode keeps the file locked after this commit.
    if (!store->Exec(kSchema, err) || !store->Exec("COMMIT;", err)) return nullptr;
    return store;
}

// The name is worked out from the id alone, so no path is stored and Load, Save and the clean-up
// agree on it.
std::filesystem::path BackendStore::CellFile(const std::string& cellId) const {
    // Server ids are hex; any other id (seeded by a test) is named by its MD5.
    return dir_ / kCellFolder / (IsHexName(cellId) ? cellId : Md5Hex(cellId));
}

// The output is cleared first and filled table by table, so after a failure it may hold only part
// of the state and should not be used.
bool BackendStore::Load(StoredState& out, common::Error* err) {
    out = {};
    const std::string path = (dir_ / kDatabaseName).string();
    auto fail = [&](const char* what) {
        return common::Fail(err, DbError(db_, path + " " + what));
    };
    {
        Statement s(db_, "SELECT value FROM meta WHERE key = 'next_id'");
        // A new database has no such row, and nextId stays 0.
        if (s.Next()) out.nextId = static_cast<uint64_t>(s.ColInt(0));
        if (!s.ok()) return fail("meta");
    }
    {
        Statement s(db_, "SELECT account, player_id FROM accounts");
        while (s.Next()) out.accountPlayers[s.ColText(0)] = s.ColText(1);
        if (!s.done()) return fail("accounts");
    }
    {
        Statement s(db_, "SELECT player_id, username, age, advertising_id FROM players");
        while (s.Next()) {
            BackendPlayer p{s.ColText(0), s.ColText(1), static_cast<int>(s.ColInt(2)),
                            std::nullopt};
            // NULL means no advertising id, which is kept apart from an empty one.
            if (!s.ColNull(3)) p.advertisingId = s.ColText(3);
            // The move is only a cast until the assignment runs, so the key is still intact when
            // it is read.
            out.players[p.playerId] = std::move(p);
        }
        if (!s.done()) return fail("players");
    }
    {
        Statement s(db_, "SELECT token_sha256, player_id, expires_ms FROM tokens");
        while (s.Next()) out.tokens[s.ColText(0)] = {s.ColText(1), s.ColInt(2)};
        if (!s.done()) return fail("tokens");
    }
    {
        // The seq order restores the creation order that StoredState promises for its cells.
        Statement s(db_,
                    "SELECT id, player_id, checksum, date_create, date_update, hours, platform, "
                    "status, lang, cheat, category, has_file, file_md5 FROM cells ORDER BY seq");
        while (s.Next()) {
            BackendCell c;
            c.gameCellId = s.ColText(0);
            c.playerId = s.ColText(1);
            c.checksum = s.ColText(2);
            c.dateCreate = s.ColText(3);
            c.dateUpdate = s.ColText(4);
            c.hoursNumber = static_cast<int>(s.ColInt(5));
            c.platformOS = s.ColText(6);
            c.status = s.ColText(7);
            c.lang = s.ColText(8);
            c.cheat = s.ColText(9);
            c.category = s.ColText(10);
            if (s.ColInt(11) != 0) {
                auto bytes = ReadCellFile(CellFile(c.gameCellId));
                // On a mismatch the cell still loads, with no file and an empty fileMd5, so the
                // two fields agree.
                if (bytes && Md5Hex(*bytes) == s.ColText(12)) {
                    c.file = std::move(*bytes);
                    c.fileMd5 = s.ColText(12);
                }
            }
            out.cells.push_back(std::move(c));
        }
        if (!s.done()) return fail("cells");
    }
    return true;
}

// `before` should be what the database holds now, because rows equal in both states are skipped
// without looking. Accounts and players are only added or replaced here; tokens and cells that are
// gone from `after` are deleted too.
bool BackendStore::Save(const StoredState& before, const StoredState& after, common::Error* err) {
    if (before == after) return true;
    const std::string path = (dir_ / kDatabaseName).string();
    if (!Exec("BEGIN IMMEDIATE;", err)) return false;
    bool ok = true;
    // Once one statement fails, ok stays false and later ones are no longer run, so the loops can
    // go on to the common exit below.
    auto step = [&](Statement& s) {
        if (ok && !s.Run()) ok = false;
    };
    if (after.nextId != before.nextId) {
        Statement s(db_,
                    "INSERT INTO meta(key, value) VALUES('next_id', ?1) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        // SQLite integers are signed, but the cast back in Load restores the same 64 bits.
        s.Int(1, static_cast<int64_t>(after.nextId));
        step(s);
    }
    // If before has a=1, b=2 and after has a=1, b=3, c=4, only b and c are written.
    for (const auto& [account, player] : after.accountPlayers) {
        auto it = before.accountPlayers.find(account);
        if (it != before.accountPlayers.end() && it->second == player) continue;
        Statement s(db_, "INSERT OR REPLACE INTO accounts(account, player_id) VALUES(?1, ?2)");
        s.Text(1, account).Text(2, player);
        step(s);
    }
    for (const auto& [id, p] : after.players) {
        auto it = before.players.find(id);
        if (it != before.players.end() && it->second == p) continue;
        Statement s(db_,
                    "INSERT OR REPLACE INTO players(player_id, username, age, advertising_id) "
                    "VALUES(?1, ?2, ?3, ?4)");
        s.Text(1, id).Text(2, p.username).Int(3, p.age);
        if (p.advertisingId)
            s.Text(4, *p.advertisingId);
        else
            s.Null(4);
        step(s);
    }
    for (const auto& [hash, t] : after.tokens) {
        auto it = before.tokens.find(hash);
        if (it != before.tokens.end() && it->second == t) continue;
        Statement s(db_,
                    "INSERT OR REPLACE INTO tokens(token_sha256, player_id, expires_ms) "
                    "VALUES(?1, ?2, ?3)");
        s.Text(1, hash).Text(2, t.playerId).Int(3, t.expiresAtMs);
        step(s);
    }
    for (const auto& [hash, t] : before.tokens) {
        if (after.tokens.count(hash)) continue;
        Statement s(db_, "DELETE FROM tokens WHERE token_sha256 = ?1");
        s.Text(1, hash);
        step(s);
    }

    // The pointers refer into `before`, which does not change during the call.
    std::map<std::string, const BackendCell*> old;
    for (const auto& c : before.cells) old[c.gameCellId] = &c;
    std::set<std::string> kept;
    std::vector<std::filesystem::path> deadFiles;
    for (const auto& c : after.cells) {
        kept.insert(c.gameCellId);
        auto it = old.find(c.gameCellId);
        if (it != old.end() && *it->second == c) continue;
        // Compares the bytes themselves, so a change of status alone does not rewrite the file. A
        // new cell counts as changed, and one without a file has any leftover under its name
        // removed.
        const bool fileChanged = it == old.end() || it->second->file != c.file;
        if (ok && fileChanged && c.file) {
            // The file is in place before its record says so.
            common::Error why;
            if (!common::WriteAtomic(CellFile(c.gameCellId), *c.file, &why)) {
                ok = false;
                common::Fail(err, why);
            }
        }
        if (fileChanged && !c.file) deadFiles.push_back(CellFile(c.gameCellId));
        // Updating in place keeps the row's seq. INSERT OR REPLACE would delete and re-add the row
        // with a new seq, moving an edited cell to the end of the order.
        Statement s(db_,
                    "INSERT INTO cells(id, player_id, checksum, date_create, date_update, hours, "
                    "platform, status, lang, cheat, category, has_file, file_md5) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) "
                    "ON CONFLICT(id) DO UPDATE SET player_id = excluded.player_id, "
                    "checksum = excluded.checksum, date_create = excluded.date_create, "
                    "date_update = excluded.date_update, hours = excluded.hours, "
                    "platform = excluded.platform, status = excluded.status, "
                    "lang = excluded.lang, cheat = excluded.cheat, category = excluded.category, "
                    "has_file = excluded.has_file, file_md5 = excluded.file_md5");
        // A cell without a file stores has_file 0 and an empty MD5, whatever fileMd5 holds; an
        // empty file still stores 1.
        s.Text(1, c.gameCellId)
            .Text(2, c.playerId)
            .Text(3, c.checksum)
            .Text(4, c.dateCreate)
            .Text(5, c.dateUpdate)
            .Int(6, c.hoursNumber)
            .Text(7, c.platformOS)
            .Text(8, c.status)
            .Text(9, c.lang)
            .Text(10, c.cheat)
            .Text(11, c.category)
            .Int(12, c.file ? 1 : 0)
            .Text(13, c.file ? c.fileMd5 : std::string());
        step(s);
    }
    for (const auto& c : before.cells) {
        if (kept.count(c.gameCellId)) continue;
        Statement s(db_, "DELETE FROM cells WHERE id = ?1");
        s.Text(1, c.gameCellId);
        step(s);
        // Only noted for now, since the record still exists until the commit.
        deadFiles.push_back(CellFile(c.gameCellId));
    }

    if (!ok) {
        // A failed file write has already put its reason in *err, so the database message is used
        // only when *err is still clear. It is read before the rollback replaces it.
        if (err && err->ok()) *err = DbError(db_, path);
        Exec("ROLLBACK;", nullptr);
        return false;
    }
    if (!Exec("COMMIT;", err)) {
        // A failed commit can leave the transaction open, which would make the next BEGIN fail.
        Exec("ROLLBACK;", nullptr);
        return false;
    }
    // Files no record names any more go once the records are gone.
    for (const auto& f : deadFiles) {
        // A failure to remove is ignored: the save is already committed, and Load opens a file
        // only when a record points to it.
        std::error_code ec;
        std::filesystem::remove(f, ec);
    }
    return true;
}

}  // namespace vh::servers
