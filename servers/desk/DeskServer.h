#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "servers/feeds/FeedServer.h"

namespace vh::servers {

// The help desk behind the customer-support SDK, on 127.0.0.1 over the feed server's routes
// (so every route can be scripted to fail, stall or cut its reply, and every request is on
// record). It serves a help centre, takes requests and comments, keeps each install's requests
// apart by its identity header, and lets a test answer a request as an agent would, which the
// next update poll reports.
//
// Every route checks the credentials headers ("X-Support-App-Id", "X-Support-Client-Id")
// against the pair set with SetCredentials (without one, any well-formed pair passes) and
// answers 401 otherwise. Routes:
//   GET  /api/mobile/settings                      "settings"
//   GET  /api/help_center/categories               "categories"
//   GET  /api/help_center/sections                 "sections"
//   GET  /api/help_center/sections/<id>/articles   "articles"
//   POST /api/requests          (form "request")   "create"
//   GET  /api/requests                             "list"
//   POST /api/requests/<id>/comments               "comment"
//   GET  /api/requests/updates                     "updates"
//   POST /api/requests/mark_read                   "mark_read"
class DeskServer {
public:
    struct Comment {
        bool fromAgent = false;
        std::string name;
        std::string body;
        int64_t createdAt = 0;
    };
    // A request as it arrived, with what happened to it since.
    struct Received {
        int64_t id = 0;
        std::string identity;
        std::string requesterName;
        std::string subject;
        std::vector<std::pair<int64_t, std::string>> customFields;
        std::vector<std::string> tags;
        std::vector<Comment> comments;
        std::string status = "open";
        bool unread = false;  // an agent's reply the player has not seen
        int64_t updatedAt = 0;
    };

    DeskServer();
    ~DeskServer();
    DeskServer(const DeskServer&) = delete;
    DeskServer& operator=(const DeskServer&) = delete;

    FeedServer& http() { return server_; }
    const FeedServer& http() const { return server_; }
    std::string url() const { return server_.url(); }
    bool running() const { return server_.running(); }
    void Stop() { server_.Stop(); }

    void SetCredentials(std::string appId, std::string clientId);
    // {"categories":[{"id","name"}],"sections":[{"id","name","category_id"}],
    //  "articles":[{"id","section_id","title","body"}]}; false when it is not such an object.
    bool SetHelpCenter(const std::string& json);
    static std::string DefaultHelpCenter();

    std::vector<Received> received() const;
    std::optional<Received> request(int64_t id) const;
    // An agent answers: the request gets the comment, shows as answered and unread.
    bool AddAgentReply(int64_t requestId, std::string body, std::string agentName = "Mara");
    size_t markReadCount() const;

    // The credentials' form the SDK uses: 48 hex digits; "mobile_client_" and 20 of them.
    static bool WellFormed(const std::string& appId, const std::string& clientId);

    struct State;

private:
    FeedServer server_;
    std::unique_ptr<State> state_;
};

}  // namespace vh::servers
