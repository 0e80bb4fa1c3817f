/*
 * Answers the support screens from one of two desks picked by SupportDesk::Create: HttpDesk signs
 * requests with the credentials and reads JSON replies, LocalDesk reads a packaged help centre and
 * keeps requests in a file. Both turn JSON into the same structs through the helpers at the top,
 * which read a missing or mistyped field as empty, zero or false and fail only when the enclosing
 * list or object is absent. A failure reaches the caller as an empty result with a reason.
 * SupportRequestBody's JSON is shared too: one desk posts it, the other stores it.
 */
#include "platform/sdk/SupportDesk.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"

namespace platform::sdk {

namespace {

using json = nlohmann::json;

// The last argument turns parse exceptions off; broken text comes back as a discarded value, which
// becomes nullopt here. A literal null is valid JSON and is returned as such, so callers still
// have to check the type.
std::optional<json> Parse(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// find on a json that is not an object gives end(), so Str, Int and Bool return their empty value
// for an array or null instead of throwing.
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number written with a fraction, such as 5.0, is not an integer to the parser and gives 0, just
// as a missing key does.
int64_t Int(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
    return 0;
}

bool Bool(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The pointer leads into j and holds only while j lives unchanged. An empty array is returned like
// a full one; nullptr means absent or not an array.
const json* Array(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? &*it : nullptr;
}

// Both lists must be there, though either may be empty. A reply lacking one fails as a whole
// instead of giving half a help centre.
std::optional<SupportHelpCenter> HelpCenterOf(const json& j) {
    const json* cats = Array(j, "categories");
    const json* secs = Array(j, "sections");
    if (!cats || !secs) return std::nullopt;
    SupportHelpCenter hc;
    for (const json& c : *cats)
        if (c.is_object()) hc.categories.push_back({Int(c, "id"), Str(c, "name")});
    for (const json& s : *secs)
        if (s.is_object())
            hc.sections.push_back({Int(s, "id"), Str(s, "name"), Int(s, "category_id")});
    return hc;
}

// With a section given, only its articles are kept; without one the whole list passes, for a reply
// that was already asked for by section.
std::vector<SupportArticle> ArticlesOf(const json& list, std::optional<int64_t> section) {
    std::vector<SupportArticle> out;
    for (const json& a : list) {
        if (!a.is_object()) continue;
        // An article without a usable section_id counts as section 0 and drops out unless 0 was
        // asked for.
        if (section && Int(a, "section_id") != *section) continue;
        out.push_back({Int(a, "id"), Str(a, "title"), Str(a, "body")});
    }
    return out;
}

std::optional<std::vector<SupportTicket>> TicketsOf(const json& j) {
    const json* list = Array(j, "requests");
    if (!list) return std::nullopt;
    std::vector<SupportTicket> out;
    for (const json& r : *list) {
        if (!r.is_object()) continue;
        // The empty braces start the ticket without comments, so a request that has no comments
        // list is still kept.
        SupportTicket t{Int(r, "id"),         Str(r, "subject"),    Str(r, "status"),
                        Int(r, "created_at"), Int(r, "updated_at"), {}};
        // Only the exact author "agent" marks a comment as the desk's; another value, or none,
        // makes it the user's.
        if (const json* comments = Array(r, "comments"))
            for (const json& c : *comments)
                if (c.is_object())
                    t.comments.push_back({Str(c, "author") == "agent", Str(c, "name"),
                                          Str(c, "body"), Int(c, "created_at")});
        out.push_back(std::move(t));
    }
    return out;
}

// Needs the "request_updates" object. Inside it a missing flag reads as no updates, and a missing
// list as an empty one.
std::optional<SupportRequestUpdates> UpdatesOf(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find("request_updates");
    if (it == j.end() || !it->is_object()) return std::nullopt;
    SupportRequestUpdates u;
    u.hasUpdates = Bool(*it, "has_updates");
    if (const json* list = Array(*it, "requests"))
        for (const json& r : *list)
            if (r.is_object()) u.requests.push_back({Int(r, "id"), Bool(r, "has_updates")});
    return u;
}

// ---------------------------------------------------------------- a desk on the network

class HttpDesk : public SupportDesk {
public:
    // Trailing slashes go because the paths below start with one: an address ending in "//" loses
    // both.
    HttpDesk(std::string address, SupportCredentials credentials)
        : address_(std::move(address)), credentials_(std::move(credentials)) {
        while (!address_.empty() && address_.back() == '/') address_.pop_back();
        if (auto* world = engine::World::Current())
            http_ = std::make_unique<engine::net::Http>(*world);
        else
            http_ = std::make_unique<engine::net::Http>();
    }

    void CheckCredentials(std::function<void(Check)> done) override {
        // 401 and 403 are sorted out before failed() is asked, because SupportMain gives up for
        // the run on Refused but tries again after Unreachable.
        Send(Get("/api/mobile/settings"), [done](const engine::net::HttpResponse& r) {
            if (r.status == 401 || r.status == 403)
                done(Check::Refused);
            else if (r.failed())
                done(Check::Unreachable);
            else
                done(Check::Accepted);
        });
    }

    void HelpCenter(Done<SupportHelpCenter> done) override {
        // Categories, then sections: the screens get both at once.
        Send(Get("/api/help_center/categories"), [this, done](const engine::net::HttpResponse& c) {
            auto cats = Body(c);
            if (!cats) return done(std::nullopt, Reason(c));
            // The second request goes out only once the first has succeeded. The parsed categories
            // are copied into its callback, as cats is a local of this one.
            Send(Get("/api/help_center/sections"), [done, cats = *cats](
                                                       const engine::net::HttpResponse& s) {
                auto secs = Body(s);
                if (!secs) return done(std::nullopt, Reason(s));
                json both = json::object();
                // contains comes first because the captured cats is const here, and operator[] on
                // a const json must not be asked for a missing key. A missing list becomes null,
                // which HelpCenterOf rejects.
                both["categories"] =
                    cats.is_object() && cats.contains("categories") ? cats["categories"] : json();
                both["sections"] =
                    secs->is_object() && secs->contains("sections") ? (*secs)["sections"] : json();
                auto hc = HelpCenterOf(both);
                if (!hc) return done(std::nullopt, "the help centre's reply is malformed");
                done(std::move(hc), "");
            });
        });
    }

    void Articles(int64_t sectionId, Done<std::vector<SupportArticle>> done) override {
        Send(Get("/api/help_center/sections/" + std::to_string(sectionId) + "/articles"),
             [done](const engine::net::HttpResponse& r) {
                 auto j = Body(r);
                 const json* list = j ? Array(*j, "articles") : nullptr;
                 // j tells the failures apart: parsed JSON without the list is malformed,
                 // otherwise Reason says what went wrong.
                 if (!list) return done(std::nullopt, j ? "malformed reply" : Reason(r));
                 done(ArticlesOf(*list, std::nullopt), "");
             });
    }

    void CreateRequest(const SupportRequestBody& body, Done<int64_t> done) override {
        Send(Post("/api/requests", body), [done](const engine::net::HttpResponse& r) {
            auto j = Body(r);
            if (!j) return done(std::nullopt, Reason(r));
            auto it = j->find("request");
            // 0 stands for no usable id, so an id of 0 or below counts as malformed. SupportUI
            // relies on this, using 0 for no open ticket.
            const int64_t id = it != j->end() && it->is_object() ? Int(*it, "id") : 0;
            if (id <= 0) return done(std::nullopt, "malformed reply");
            done(id, "");
        });
    }

    void AddComment(int64_t requestId, const SupportRequestBody& body, Done<bool> done) override {
        Send(Post("/api/requests/" + std::to_string(requestId) + "/comments", body),
             [done](const engine::net::HttpResponse& r) {
                 // Success rests on the response alone; its body is not read and need not be JSON.
                 if (r.failed()) return done(std::nullopt, Reason(r));
                 done(true, "");
             });
    }

    void Tickets(Done<std::vector<SupportTicket>> done) override {
        Send(Get("/api/requests"), [done](const engine::net::HttpResponse& r) {
            auto j = Body(r);
            auto tickets = j ? TicketsOf(*j) : std::nullopt;
            if (!tickets) return done(std::nullopt, j ? "malformed reply" : Reason(r));
            done(std::move(tickets), "");
        });
    }

    void Updates(Done<SupportRequestUpdates> done) override {
        Send(Get("/api/requests/updates"), [done](const engine::net::HttpResponse& r) {
            auto j = Body(r);
            auto updates = j ? UpdatesOf(*j) : std::nullopt;
            if (!updates) return done(std::nullopt, j ? "malformed reply" : Reason(r));
            done(std::move(updates), "");
        });
    }

    void MarkRead(Done<bool> done) override {
        engine::net::HttpRequest req =
            engine::net::HttpRequest::PostForm(address_ + "/api/requests/mark_read", {});
        Send(Signed(std::move(req)), [done](const engine::net::HttpResponse& r) {
            if (r.failed()) return done(std::nullopt, Reason(r));
            done(true, "");
        });
    }

private:
    // Gives nullopt both for a failed exchange and for text that is not JSON; Reason, given the
    // same response, finds out which.
    static std::optional<json> Body(const engine::net::HttpResponse& r) {
        if (r.failed()) return std::nullopt;
        return Parse(r.body);
    }
    // For a response that Body or failed() has turned down: the last line is reached only when the
    // exchange itself went well.
    static std::string Reason(const engine::net::HttpResponse& r) {
        if (r.timedOut) return "the help desk did not answer in time";
        if (r.failed()) return r.errorText();
        return "the help desk's reply is not JSON";
    }
    // Get, Post and MarkRead pass through here, so requests leave with the identity headers and
    // the time limit.
    engine::net::HttpRequest Signed(engine::net::HttpRequest req) const {
        req.Header("X-Support-App-Id", credentials_.appId)
            .Header("X-Support-Client-Id", credentials_.clientId)
            .Header("X-Support-Identity", credentials_.identity)
            .Header("Accept", "application/json")
            .Timeout(kTimeoutSeconds);
        // No redirect is followed, so the identity headers are not carried on to another address.
        req.maxRedirects = 0;
        return req;
    }
    engine::net::HttpRequest Get(const std::string& path) const {
        return Signed(engine::net::HttpRequest::Get(address_ + path));
    }
    // The JSON travels as the text of one form field, "request", and has an outer "request" object
    // of its own.
    engine::net::HttpRequest Post(const std::string& path, const SupportRequestBody& body) const {
        return Signed(
            engine::net::HttpRequest::PostForm(address_ + path, {{"request", body.ToJson()}}));
    }
    void Send(engine::net::HttpRequest req, engine::net::Http::Callback done) {
        http_->Send(std::move(req), std::move(done));
    }

    std::string address_;
    SupportCredentials credentials_;
    std::unique_ptr<engine::net::Http> http_;
};

// ---------------------------------------------------------------- the local desk

// The packaged help centre, and the requests kept as JSON lines in the data directory. No one
// answers them here, so there are never updates.
class LocalDesk : public SupportDesk {
public:
    explicit LocalDesk(SupportCredentials credentials)
        : credentials_(std::move(credentials)), alive_(std::make_shared<bool>(true)) {}

    void CheckCredentials(std::function<void(Check)> done) override {
        // No account is involved, but the answer still waits for Later, so callers see the same
        // order of events as with HttpDesk.
        Later([done] { done(Check::Accepted); });
    }

    void HelpCenter(Done<SupportHelpCenter> done) override {
        // Read now but judged in the callback, so a missing or broken package is reported as late
        // as a good one.
        auto data = Packaged();
        Later([done, data] {
            auto hc = data ? HelpCenterOf(*data) : std::nullopt;
            if (!hc) return done(std::nullopt, "the help centre is not available");
            done(std::move(hc), "");
        });
    }

    void Articles(int64_t sectionId, Done<std::vector<SupportArticle>> done) override {
        auto data = Packaged();
        Later([done, data, sectionId] {
            const json* list = data ? Array(*data, "articles") : nullptr;
            if (!list) return done(std::nullopt, "the help centre is not available");
            done(ArticlesOf(*list, sectionId), "");
        });
    }

    void CreateRequest(const SupportRequestBody& body, Done<int64_t> done) override {
        // The next id is one above the highest kept, over all identities in the file: ids 1 and 4
        // give 5, an empty file gives 1. Ids stay above 0 and do not clash between identities.
        int64_t id = 0;
        for (const json& line : Lines())
            if (Str(line, "type") == "request") id = std::max(id, Int(line, "id"));
        ++id;
        json line = {{"type", "request"},
                     {"id", id},
                     {"identity", credentials_.identity},
                     {"created_at", engine::Time::UnixMs()}};
        auto parsed = Parse(body.ToJson());
        // ToJson wraps its fields in an outer "request"; only the inner object is taken, so the
        // stored line does not nest it twice.
        line["request"] = parsed ? (*parsed)["request"] : json::object();
        // Written before the answer is posted, so the request is kept even if the desk is gone by
        // the time Later would report it.
        const bool ok = Append(line);
        Later([done, ok, id] {
            if (!ok) return done(std::nullopt, "the request could not be kept");
            done(id, "");
        });
    }

    // The id is not looked up here; Tickets leaves out a comment whose request it does not find.
    void AddComment(int64_t requestId, const SupportRequestBody& body, Done<bool> done) override {
        json line = {{"type", "comment"},
                     {"request_id", requestId},
                     {"identity", credentials_.identity},
                     {"created_at", engine::Time::UnixMs()},
                     {"name", body.requesterName},
                     {"body", body.commentBody}};
        const bool ok = Append(line);
        Later([done, ok] {
            if (!ok) return done(std::nullopt, "the reply could not be kept");
            done(true, "");
        });
    }

    // Rebuilds the tickets by replaying the file from the top: a request line opens a ticket, a
    // comment line joins the one with its id. This relies on a request standing before its
    // comments. A request kept at 1000 with a comment at 2500 gives createdAt 1000, updatedAt 2500
    // and two comments, oldest first.
    void Tickets(Done<std::vector<SupportTicket>> done) override {
        std::vector<SupportTicket> tickets;
        for (const json& line : Lines()) {
            if (Str(line, "identity") != credentials_.identity) continue;
            const std::string type = Str(line, "type");
            if (type == "request") {
                // Either branch yields a temporary, a copy in the first case, whose life the
                // reference extends to the end of the block.
                const json& r = line.contains("request") ? line["request"] : json::object();
                SupportTicket t;
                t.id = Int(line, "id");
                t.subject = r.is_object() ? Str(r, "subject") : "";
                t.status = "open";
                t.createdAt = t.updatedAt = Int(line, "created_at");
                std::string name, text;
                if (r.is_object()) {
                    if (auto it = r.find("requester"); it != r.end() && it->is_object())
                        name = Str(*it, "name");
                    if (auto it = r.find("comment"); it != r.end() && it->is_object())
                        text = Str(*it, "body");
                }
                // The request's own text becomes the first comment, since the screens build a
                // conversation from the comments alone.
                t.comments.push_back({false, name, text, t.createdAt});
                tickets.push_back(std::move(t));
            } else if (type == "comment") {
                for (auto& t : tickets)
                    if (t.id == Int(line, "request_id")) {
                        t.comments.push_back(
                            {false, Str(line, "name"), Str(line, "body"), Int(line, "created_at")});
                        t.updatedAt = Int(line, "created_at");
                    }
            }
        }
        // The file was read during the call and only the answer waits, so a request added in
        // between does not appear.
        Later([done, tickets = std::move(tickets)] { done(tickets, ""); });
    }

    void Updates(Done<SupportRequestUpdates> done) override {
        Later([done] { done(SupportRequestUpdates{}, ""); });
    }

    void MarkRead(Done<bool> done) override {
        Later([done] { done(true, ""); });
    }

private:
    // Answers come in a later frame, as a desk's would; none once the desk is gone.
    void Later(std::function<void()> fn) {
        std::weak_ptr<bool> alive = alive_;
        engine::MainThread::Post([alive, fn = std::move(fn)] {
            if (alive.lock()) fn();
        });
    }
    static std::optional<json> Packaged() {
        auto text = engine::Resources::LoadText(kPackagedHelpCenter);
        if (!text) return std::nullopt;
        auto j = Parse(*text);
        if (!j || !j->is_object()) return std::nullopt;
        return j;
    }
    // The kept lines; a line that is not a JSON object (a write cut short) is skipped.
    static std::vector<json> Lines() {
        std::vector<json> out;
        auto text = engine::Files::ReadText(engine::Files::Data(kLocalRequests));
        if (!text) return out;
        size_t start = 0;
        // Parse fails on an empty piece, so blank lines drop out as well. Without a final newline
        // end is the text's size, and start = end + 1 then ends the loop.
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            if (auto j = Parse(text->substr(start, end - start)); j && j->is_object())
                out.push_back(std::move(*j));
            start = end + 1;
        }
        return out;
    }
    static bool Append(const json& line) {
        const auto path = engine::Files::Data(kLocalRequests);
        // Opening a file for append creates the file but not its folder.
        if (!engine::Files::CreateDirectory(path.parent_path())) return false;
        // One write per line: a cut-short write leaves a broken last line, which readers skip.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out) return false;
        // dump without an indent writes no line breaks and escapes those inside strings, so a
        // record stays on one line.
        const std::string text = line.dump() + "\n";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the stream is tested, since a write that only reached the buffer would
        // look like a success.
        out.flush();
        return static_cast<bool>(out);
    }

    SupportCredentials credentials_;
    // Only its lifetime matters: when the desk goes, the weak copies held by Later's posted calls
    // expire and those answers are dropped. The bool itself is not read.
    std::shared_ptr<bool> alive_;
};

}  // namespace

std::string SupportRequestBody::ToJson() const {
    // Starts as an array, so that no custom fields gives [] and not null.
    json fields = json::array();
    for (const auto& [id, value] : customFields) fields.push_back({{"id", id}, {"value", value}});
    json request = {{"requester", {{"name", requesterName}}},
                    {"comment", {{"body", commentBody}}},
                    {"custom_fields", fields},
                    {"tags", tags},
                    {"subject", subject}};
    return json{{"request", request}}.dump();
}

// The reverse of ToJson, but lenient: only a missing "request" object fails, and other parts that
// are absent or mistyped stay empty. A custom field whose value is not a string is kept with an
// empty value.
std::optional<SupportRequestBody> SupportRequestBody::FromJson(const std::string& text) {
    auto j = Parse(text);
    if (!j || !j->is_object()) return std::nullopt;
    auto it = j->find("request");
    if (it == j->end() || !it->is_object()) return std::nullopt;
    const json& r = *it;
    SupportRequestBody b;
    if (auto q = r.find("requester"); q != r.end() && q->is_object())
        b.requesterName = Str(*q, "name");
    if (auto c = r.find("comment"); c != r.end() && c->is_object()) b.commentBody = Str(*c, "body");
    if (const json* fields = Array(r, "custom_fields"))
        for (const json& f : *fields)
            if (f.is_object()) b.customFields.emplace_back(Int(f, "id"), Str(f, "value"));
    if (const json* tags = Array(r, "tags"))
        for (const json& t : *tags)
            if (t.is_string()) b.tags.push_back(t.get<std::string>());
    b.subject = Str(r, "subject");
    return b;
}

std::shared_ptr<SupportDesk> SupportDesk::Create(const std::string& address,
                                                 SupportCredentials credentials) {
    if (address.empty()) return std::make_shared<LocalDesk>(std::move(credentials));
    // The headers carry the credentials, so plain http is accepted only to the same machine.
    // SupportMain::Initialise turns the null result into Refused.
    if (!engine::net::IsHttps(address) && !engine::net::IsLoopbackHttp(address)) {
        engine::Log::Error(
            "[Support] the help desk's address is neither https nor http to 127.0.0.1: support "
            "stays off");
        return nullptr;
    }
    return std::make_shared<HttpDesk>(address, std::move(credentials));
}

}  // namespace platform::sdk
