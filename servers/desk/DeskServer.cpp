/*
 * Plays a support desk over HTTP: users open requests and comment on them, the owner of the object
 * answers as an agent, and a help center is served from one JSON document. Each route passes a
 * credentials check and then calls a State method, which reads or changes the shared records under
 * one mutex. Requests belong to the identity header they were created with, and later calls see
 * only those of the same identity. An agent's reply marks a request unread until that identity
 * posts to the mark-read route.
 */
#include "servers/desk/DeskServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace vh::servers {

namespace {

using json = nlohmann::json;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Empty text is refused explicitly, since all_of is true for an empty range. The cast matters
// because isxdigit is undefined for negative char values.
bool IsHex(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A missing member and one of another type both come back as "", which callers treat as not given.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t Int(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
    return 0;
}

// "/api/requests/12/comments" -> 12 (0 when the path holds no number there).
int64_t IdIn(const std::string& path, const std::string& prefix) {
    // Digits are read up to the first other character, so whatever follows the number is ignored.
    // 0 can stand for "none" because request ids start at 1.
    if (path.rfind(prefix, 0) != 0) return 0;
    int64_t id = 0;
    for (size_t i = prefix.size();
         i < path.size() && std::isdigit(static_cast<unsigned char>(path[i])); ++i)
        id = id * 10 + (path[i] - '0');
    return id;
}

FeedReply JsonReply(const json& j, int status = 200) {
    return FeedReply::Json(j.dump(), status);
}

}  // namespace

// `mutex` guards all the fields below. It is not recursive, so a method holding it must not call
// another that locks it. `helpCenter` must stay a JSON object, as `value()` throws on other types;
// SetHelpCenter ensures that.
struct DeskServer::State {
    mutable std::mutex mutex;
    std::optional<std::pair<std::string, std::string>> credentials;
    json helpCenter;
    std::vector<Received> requests;
    int64_t nextId = 1;
    size_t markReads = 0;

    bool Allowed(const FeedRequest& r) const {
        const std::string app = r.header("X-Support-App-Id");
        const std::string client = r.header("X-Support-Client-Id");
        std::lock_guard lock(mutex);
        // Once SetCredentials has been called, only that exact pair passes and its form no longer
        // matters. Before that, any well-formed pair does.
        if (credentials) return credentials->first == app && credentials->second == client;
        return WellFormed(app, client);
    }

    // The request's wrapper from the form field "request".
    static std::optional<json> Wrapper(const FeedRequest& r) {
        // The field holds JSON text of the form {"request": {...}}, and the inner object is
        // returned. A missing field, malformed JSON or a `request` that is not an object gives
        // nullopt, which the callers answer with 400.
        auto field = r.formValue("request");
        if (!field) return std::nullopt;
        json j = json::parse(*field, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("request") ||
            !j["request"].is_object())
            return std::nullopt;
        return j["request"];
    }

    // Stores a new request whose first comment is the posted text. Only that text is required; a
    // missing subject or name is stored as "", and missing lists stay empty.
    FeedReply Create(const FeedRequest& r) {
        auto w = Wrapper(r);
        if (!w) return JsonReply({{"error", "no request"}}, 400);
        Received rec;
        rec.identity = r.header("X-Support-Identity");
        if (auto it = w->find("requester"); it != w->end() && it->is_object())
            rec.requesterName = Str(*it, "name");
        std::string text;
        if (auto it = w->find("comment"); it != w->end() && it->is_object())
            text = Str(*it, "body");
        // Refused before an id is taken, so rejected posts leave no gaps in the numbering.
        if (text.empty()) return JsonReply({{"error", "empty comment"}}, 422);
        rec.subject = Str(*w, "subject");
        if (auto it = w->find("custom_fields"); it != w->end() && it->is_array())
            for (const json& f : *it)
                if (f.is_object()) rec.customFields.emplace_back(Int(f, "id"), Str(f, "value"));
        if (auto it = w->find("tags"); it != w->end() && it->is_array())
            for (const json& t : *it)
                if (t.is_string()) rec.tags.push_back(t.get<std::string>());
        rec.updatedAt = NowMs();
        rec.comments.push_back({false, rec.requesterName, text, rec.updatedAt});
        // Parsing needs no lock. Taking the id and appending happen under the same one, so
        // `requests` stays in rising id order.
        std::lock_guard lock(mutex);
        rec.id = nextId++;
        requests.push_back(rec);
        return JsonReply({{"request", {{"id", rec.id}}}}, 201);
    }

    // Appends a user comment to an existing request, for example number 12 for
    // "/api/requests/12/comments".
    FeedReply Comment(const FeedRequest& r) {
        const int64_t id = IdIn(r.path, "/api/requests/");
        auto w = Wrapper(r);
        if (!w) return JsonReply({{"error", "no request"}}, 400);
        std::string text;
        if (auto it = w->find("comment"); it != w->end() && it->is_object())
            text = Str(*it, "body");
        if (text.empty()) return JsonReply({{"error", "empty comment"}}, 422);
        std::string name;
        if (auto it = w->find("requester"); it != w->end() && it->is_object())
            name = Str(*it, "name");
        const std::string identity = r.header("X-Support-Identity");
        std::lock_guard lock(mutex);
        // Id and identity must both match, so a request of someone else gets the same 404 as one
        // that does not exist.
        for (Received& rec : requests)
            if (rec.id == id && rec.identity == identity) {
                rec.updatedAt = NowMs();
                rec.comments.push_back({false, name, text, rec.updatedAt});
                // Takes back the "answered" set by an agent's reply. `unread` is left alone, since
                // only MarkRead clears it.
                rec.status = "open";
                return JsonReply({{"ok", true}});
            }
        return JsonReply({{"error", "no such request"}}, 404);
    }

    FeedReply List(const FeedRequest& r) const {
        const std::string identity = r.header("X-Support-Identity");
        json list = json::array();
        std::lock_guard lock(mutex);
        for (const Received& rec : requests) {
            if (rec.identity != identity) continue;
            json comments = json::array();
            for (const auto& c : rec.comments)
                comments.push_back({{"author", c.fromAgent ? "agent" : "user"},
                                    {"name", c.name},
                                    {"body", c.body},
                                    {"created_at", c.createdAt}});
            list.push_back(
                {{"id", rec.id},
                 {"subject", rec.subject},
                 {"status", rec.status},
                 {"created_at", rec.comments.empty() ? 0 : rec.comments.front().createdAt},
                 {"updated_at", rec.updatedAt},
                 {"comments", comments}});
        }
        return JsonReply({{"requests", list}});
    }

    // Reports the unread state for each request of the identity, and in the outer `has_updates`
    // whether at least one is unread. Asking does not clear anything, so polling gives the same
    // answer until MarkRead.
    FeedReply Updates(const FeedRequest& r) const {
        const std::string identity = r.header("X-Support-Identity");
        json list = json::array();
        bool any = false;
        std::lock_guard lock(mutex);
        for (const Received& rec : requests) {
            if (rec.identity != identity) continue;
            list.push_back({{"id", rec.id}, {"has_updates", rec.unread}});
            any = any || rec.unread;
        }
        return JsonReply({{"request_updates", {{"has_updates", any}, {"requests", list}}}});
    }

    FeedReply MarkRead(const FeedRequest& r) {
        const std::string identity = r.header("X-Support-Identity");
        std::lock_guard lock(mutex);
        // Counts every accepted call, even when the identity has no requests or nothing was
        // unread.
        ++markReads;
        for (Received& rec : requests)
            if (rec.identity == identity) rec.unread = false;
        return JsonReply({{"ok", true}});
    }

    FeedReply Part(const char* member) const {
        std::lock_guard lock(mutex);
        // A member absent from the document is served as an empty list, not as an error.
        return JsonReply({{member, helpCenter.value(member, json::array())}});
    }

    // Picks the articles whose `section_id` equals the number in the path. With the default
    // document, section 11 gives article 101 only, and an unknown section gives an empty list with
    // status 200.
    FeedReply Articles(const FeedRequest& r) const {
        const int64_t section = IdIn(r.path, "/api/help_center/sections/");
        json list = json::array();
        std::lock_guard lock(mutex);
        for (const json& a : helpCenter.value("articles", json::array()))
            if (a.is_object() && Int(a, "section_id") == section) list.push_back(a);
        return JsonReply({{"articles", list}});
    }
};

DeskServer::DeskServer() : state_(std::make_unique<State>()) {
    // Comes before the routes so that no handler meets a `helpCenter` that is not yet an object.
    SetHelpCenter(DefaultHelpCenter());
    State* s = state_.get();
    // Wraps a handler so that bad credentials get 401 before it runs. Allowed() releases the mutex
    // on return, which lets the handler lock it again.
    auto guarded = [s](std::function<FeedReply(const FeedRequest&)> fn) {
        return [s, fn = std::move(fn)](const FeedRequest& r) {
            if (!s->Allowed(r)) return JsonReply({{"error", "bad credentials"}}, 401);
            return fn(r);
        };
    };
    auto route = [&](std::string name, std::string method, std::string path, bool prefix,
                     std::function<FeedReply(const FeedRequest&)> fn) {
        server_.AddRoute({std::move(name),
                          std::move(path),
                          {},
                          std::move(method),
                          prefix,
                          guarded(std::move(fn))});
    };
    route("settings", "GET", "/api/mobile/settings", false, [](const FeedRequest&) {
        return JsonReply({{"conversations_enabled", true}});
    });
    route("categories", "GET", "/api/help_center/categories", false,
          [s](const FeedRequest&) { return s->Part("categories"); });
    route("sections", "GET", "/api/help_center/sections", false,
          [s](const FeedRequest&) { return s->Part("sections"); });
    route("articles", "GET", "/api/help_center/sections/", true,
          [s](const FeedRequest& r) { return s->Articles(r); });
    route("updates", "GET", "/api/requests/updates", false,
          [s](const FeedRequest& r) { return s->Updates(r); });
    // This path also begins with the prefix of the comment route below, where IdIn would find no
    // digits and give 0.
    route("mark_read", "POST", "/api/requests/mark_read", false,
          [s](const FeedRequest& r) { return s->MarkRead(r); });
    route("create", "POST", "/api/requests", false,
          [s](const FeedRequest& r) { return s->Create(r); });
    route("list", "GET", "/api/requests", false, [s](const FeedRequest& r) { return s->List(r); });
    route("comment", "POST", "/api/requests/", true,
          [s](const FeedRequest& r) { return s->Comment(r); });
}

DeskServer::~DeskServer() {
    // The handlers use the state: no request may run once it goes.
    server_.Stop();
}

void DeskServer::SetCredentials(std::string appId, std::string clientId) {
    std::lock_guard lock(state_->mutex);
    state_->credentials = std::make_pair(std::move(appId), std::move(clientId));
}

// Replaces the whole document. Text that is not a JSON object returns false and leaves the
// previous one in place.
bool DeskServer::SetHelpCenter(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::lock_guard lock(state_->mutex);
    state_->helpCenter = std::move(j);
    return true;
}

// Sections point to categories by `category_id`, and articles to sections by `section_id`. The
// second category with section 21 and article 201 gives clients something to filter out. Text is
// served as written, including the HTML entity in a section name.
std::string DeskServer::DefaultHelpCenter() {
    return R"({
 "categories": [{"id": 360001234567, "name": "Dravik Collection"},
                {"id": 360007654321, "name": "Other games"}],
 "sections": [{"id": 11, "name": "Saves &amp; cloud", "category_id": 360001234567},
              {"id": 12, "name": "Controls", "category_id": 360001234567},
              {"id": 21, "name": "Another title", "category_id": 360007654321}],
 "articles": [{"id": 101, "section_id": 11, "title": "My save is missing",
               "body": "<p>Saves are kept on this device. Signed in, they also go to the cloud.</p>"},
              {"id": 102, "section_id": 12, "title": "Using a controller",
               "body": "<p>Connect the controller before you start a game.</p>"},
              {"id": 201, "section_id": 21, "title": "Not this title", "body": "<p>Other.</p>"}]
})";
}

// Returns a copy, so callers can inspect it while requests keep arriving.
std::vector<DeskServer::Received> DeskServer::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::optional<DeskServer::Received> DeskServer::request(int64_t id) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& r : state_->requests)
        if (r.id == id) return r;
    return std::nullopt;
}

// Finds the request by id alone, as an agent has no identity header. The reply sets "answered" and
// `unread`, which the owner then sees through List and Updates. An unknown id changes nothing and
// returns false.
bool DeskServer::AddAgentReply(int64_t requestId, std::string body, std::string agentName) {
    std::lock_guard lock(state_->mutex);
    for (auto& r : state_->requests)
        if (r.id == requestId) {
            r.updatedAt = NowMs();
            r.comments.push_back({true, std::move(agentName), std::move(body), r.updatedAt});
            r.status = "answered";
            r.unread = true;
            return true;
        }
    return false;
}

size_t DeskServer::markReadCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->markReads;
}

bool DeskServer::WellFormed(const std::string& appId, const std::string& clientId) {
    static const std::string kPrefix = "mobile_client_";
    // The app id is 48 hex digits; the client id is the 14-character prefix plus 20 hex digits, 34
    // in all. The length is tested first, so substr never starts past the end.
    return appId.size() == 48 && IsHex(appId) && clientId.size() == kPrefix.size() + 20 &&
           clientId.rfind(kPrefix, 0) == 0 && IsHex(clientId.substr(kPrefix.size()));
}

}  // namespace vh::servers
