#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

// The help desk behind the customer-support SDK, as its screens and the app see it.

struct SupportCategory {
    int64_t id = 0;
    std::string name;
};
struct SupportSection {
    int64_t id = 0;
    std::string name;
    int64_t categoryId = 0;
};
struct SupportArticle {
    int64_t id = 0;
    std::string title;
    std::string body;  // HTML
};
struct SupportHelpCenter {
    std::vector<SupportCategory> categories;
    std::vector<SupportSection> sections;  // in their order
};
struct SupportComment {
    bool fromAgent = false;
    std::string name;
    std::string body;
    int64_t createdAt = 0;  // Unix ms
};
struct SupportTicket {
    int64_t id = 0;
    std::string subject;
    std::string status;  // "open", "answered", "solved"
    int64_t createdAt = 0;
    int64_t updatedAt = 0;
    std::vector<SupportComment> comments;  // oldest first
};
struct SupportRequestUpdate {
    int64_t id = 0;
    bool hasUpdates = false;
};
struct SupportRequestUpdates {
    bool hasUpdates = false;
    std::vector<SupportRequestUpdate> requests;
};

using SupportCustomFields = std::vector<std::pair<int64_t, std::string>>;

// One request, or a comment on one, as the app builds it for the desk.
struct SupportRequestBody {
    std::string requesterName;
    std::string commentBody;
    SupportCustomFields customFields;  // in the order given
    std::vector<std::string> tags;
    std::string subject;

    // {"request":{"requester":{"name":..},"comment":{"body":..},
    //  "custom_fields":[{"id":..,"value":..},..],"tags":[..],"subject":..}}
    std::string ToJson() const;
    static std::optional<SupportRequestBody> FromJson(const std::string& text);
};

// Who talks to the desk: the account's credentials and this install's anonymous identity.
// Never logged.
struct SupportCredentials {
    std::string appId;
    std::string clientId;
    std::string identity;
};

// The desk's calls. Each answers exactly once, on the main thread (a later frame): a result,
// or none and a short reason. Requests to a desk on the network time out after
// kTimeoutSeconds.
class SupportDesk {
public:
    template <class T>
    using Done = std::function<void(std::optional<T> result, const std::string& error)>;
    enum class Check { Accepted, Refused, Unreachable };

    virtual ~SupportDesk() = default;
    virtual void CheckCredentials(std::function<void(Check)> done) = 0;
    virtual void HelpCenter(Done<SupportHelpCenter> done) = 0;
    virtual void Articles(int64_t sectionId, Done<std::vector<SupportArticle>> done) = 0;
    virtual void CreateRequest(const SupportRequestBody& body, Done<int64_t> done) = 0;
    virtual void AddComment(int64_t requestId, const SupportRequestBody& body, Done<bool> done) = 0;
    virtual void Tickets(Done<std::vector<SupportTicket>> done) = 0;
    virtual void Updates(Done<SupportRequestUpdates> done) = 0;
    virtual void MarkRead(Done<bool> done) = 0;

    // The desk at `address` (https, or http to 127.0.0.1); with no address, the local desk in
    // the data directory. None for an address of any other kind (logged).
    static std::shared_ptr<SupportDesk> Create(const std::string& address,
                                               SupportCredentials credentials);

    static constexpr double kTimeoutSeconds = 10;
    // The local desk: the packaged help centre and, under the data directory, the requests
    // sent, one JSON line each.
    static constexpr const char* kLocalFolder = "Support";
    static constexpr const char* kLocalRequests = "Support/requests.jsonl";
    static constexpr const char* kPackagedHelpCenter = "Support/HelpCenter";
};

}  // namespace platform::sdk
