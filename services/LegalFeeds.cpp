/*
 * Decides which country-regulation table this run uses and whether the user must consent again,
 * starting from one downloaded index. CheckForUpdateLegal compares the index's two version numbers
 * with those in GameConfigs, then either starts a second download (OnTable or OnTableFailed) or
 * settles on what is at hand (ApplyKnownTable). The country versions describe the cache file, so
 * the file is written first and its version recorded only when that worked. Failed downloads and
 * malformed replies fall back to the packaged table.
 */
#include "services/LegalFeeds.h"

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"
#include "framework/CountryRegulation.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "services/WebviewManager.h"

namespace {

constexpr const char* kLog = "[LegalFeeds] ";

// A missing setting and one without a value both come back as "". The settings are read anew on
// each call.
std::string Setting(const char* key) {
    const auto members = AppSettings::ReadMembers();
    const auto it = members.find(key);
    return it != members.end() && it->second ? *it->second : std::string();
}

// Trailing slashes are dropped because FeedLink adds a path that begins with its own. An empty
// result means no usable site, and FeedLink passes that on as an empty link.
std::string Site() {
    std::string site = Setting("publicSite");
    while (!site.empty() && site.back() == '/') site.pop_back();
    if (site.empty()) return {};
    if (!engine::net::IsHttps(site) && !engine::net::IsLoopbackHttp(site)) {
        engine::Log::Error(std::string(kLog) + "the public site is neither https nor loopback");
        return {};
    }
    return site;
}

// The slug is encoded because it becomes a query value, where a character such as "&" would
// otherwise start a new parameter. An unset slug still gives a link, with an empty game value.
std::string FeedLink(const char* action) {
    const std::string site = Site();
    if (site.empty()) return {};
    return site + "/wp-admin/admin-ajax.php?action=" + action +
           "&game=" + engine::net::EncodeComponent(Setting("legalFeedSlug"));
}

// Holds the requests of the legal feeds on the object they run on.
class LegalFeedRequests : public engine::Component {
public:
    // Made on first use, since it needs a current world. Without one the result is null and
    // nothing is remembered, so a later call tries again.
    engine::net::Http* http() {
        if (!http_) {
            auto* world = engine::World::Current();
            if (!world) return nullptr;
            http_ = std::make_unique<engine::net::Http>(*world);
        }
        return http_.get();
    }

private:
    std::unique_ptr<engine::net::Http> http_;
};

// Prefers the WebviewManager's object and turns to GameManager's when there is none. The component
// is added once per object and found again by later requests; null means there is nothing to run
// on.
LegalFeedRequests* Requests() {
    engine::GameObject* owner = nullptr;
    if (auto* web = WebviewManager::instance()) owner = web->gameObject();
    if (!owner)
        if (auto* gm = GameManager::instance()) owner = gm->gameObject();
    if (!owner) return nullptr;
    auto* requests = owner->GetComponent<LegalFeedRequests>();
    return requests ? requests : owner->AddComponent<LegalFeedRequests>();
}

void Run(const std::function<void()>& action) {
    if (action) action();
}

// Writes the cache atomically, making its folder.
bool WriteCache(const std::string& text) {
    engine::Files::CreateDirectory(LegalFeeds::FOLDER_LEGALCOUNTRYINDEX());
    if (engine::Files::WriteAtomic(LegalFeeds::PATH_COUNTRYINDEX(), text)) return true;
    engine::Log::Error(std::string(kLog) + "the country-regulation cache could not be written");
    return false;
}

// The body must read as a table and reach the cache before its version is recorded. If either step
// fails, the stored version stays below the announced one: with 5 stored and 7 announced it
// remains 5, so a later index with 7 still asks for the download.
void OnTable(int32_t version, const std::string& body) {
    if (!ReadCountryRegulation(body)) {
        engine::Log::Error(std::string(kLog) +
                           "the downloaded country-regulation table is malformed");
        LegalFeeds::ApplyPackagedTable();
        GameConfigs::SetCountryRefenrenceUpdated(false);
        return;
    }
    if (!WriteCache(body)) {
        LegalFeeds::ApplyPackagedTable();
        GameConfigs::SetCountryRefenrenceUpdated(false);
        return;
    }
    GameConfigs::SetCountryReferenceVersion(version);
    GameConfigs::SetCountryRefenrenceUpdated(true);
    GameConfigs::SetLastCountryReferenceVersion(version);
    GameConfigs::UpdateCountryIndex(body);
}

void OnTableFailed(const std::string& error) {
    engine::Log::Warning(std::string(kLog) + "country-regulation download failed: " + error);
    LegalFeeds::ApplyPackagedTable();
    GameConfigs::SetCountryRefenrenceUpdated(false);
}

// Step of an index that announces no newer table: the cache, or the packaged copy written to
// it.
void ApplyKnownTable(int32_t announced) {
    // Called only when the announced version is not above the current one. With current 5, an
    // announced 5 uses the cache whatever the last version is. An announced 4 uses it only if the
    // last version is also 5; with last 3 the packaged copy is taken. A missing cache file also
    // leads to the packaged copy.
    const int current = GameConfigs::CountryReferenceVersion();
    const int last = GameConfigs::LastCountryReferenceVersion();
    const std::string cachePath = LegalFeeds::PATH_COUNTRYINDEX();
    std::optional<std::string> text;
    bool packaged = (announced != current && current != last) || !engine::Files::IsFile(cachePath);
    if (!packaged) {
        text = engine::Files::ReadText(cachePath);
        if (!text || !ReadCountryRegulation(*text)) {
            engine::Log::Error(std::string(kLog) +
                               "the cached country-regulation table is unreadable; replaced");
            packaged = true;
        }
    }
    if (packaged) {
        // This also replaces the text of an unreadable cache. The version numbers change only if
        // the packaged text reads as a table and was written, because they must match the file on
        // disk.
        text = engine::Resources::LoadText(LegalFeeds::kPackagedTable);
        if (text && ReadCountryRegulation(*text) && WriteCache(*text)) {
            // The cache now holds the packaged version.
            GameConfigs::SetCountryReferenceVersion(GameConfigs::cifVersion);
            GameConfigs::SetLastCountryReferenceVersion(GameConfigs::cifVersion);
            GameConfigs::SetCountryRefenrenceUpdated(true);
        }
    }
    // A packaged text that could not be cached is still applied, so this run has it. Without any
    // text the table in use stays as it is.
    if (text) GameConfigs::UpdateCountryIndex(*text);
    GameConfigs::SetCountryRefenrenceUpdated(false);
}

}  // namespace

std::string LegalFeeds::FOLDER_DOWNLOAD() {
    return GameConfigs::DOWNLOAD_PATH();
}
std::string LegalFeeds::FOLDER_LEGALCOUNTRYINDEX() {
    return GameConfigs::DOWNLOAD_PATH() + "/Legal-CountryIndex/";
}
std::string LegalFeeds::PATH_LEGAL() {
    return FOLDER_LEGALCOUNTRYINDEX() + "legal.txt";
}
std::string LegalFeeds::PATH_COUNTRYINDEX() {
    return FOLDER_LEGALCOUNTRYINDEX() + "country_regulation.txt";
}

std::string LegalFeeds::LinkLegalFeedIndex() {
    return FeedLink("legals2-version");
}
std::string LegalFeeds::LinkCountryRegulationIndex() {
    return FeedLink("agegate");
}

bool LegalFeeds::ApplyPackagedTable() {
    const auto text = engine::Resources::LoadText(kPackagedTable);
    if (!text) {
        engine::Log::Error(std::string(kLog) + "the packaged country-regulation table is missing");
        return false;
    }
    return GameConfigs::UpdateCountryIndex(*text);
}

bool LegalFeeds::KestrelWebRequestGet(const std::string& uri,
                                      std::function<void(const std::string&)> onError,
                                      std::function<void(const std::string&)> onDone) {
    auto* requests = Requests();
    auto* http = requests ? requests->http() : nullptr;
    // False is returned before either action is handed over, so the caller must report this
    // failure itself.
    if (!http) return false;
    auto request = engine::net::HttpRequest::Get(uri);
    request.timeoutSeconds = timeoutSeconds;
    request.maxResponseBytes = kMaxReplyBytes;
    http->Send(
        std::move(request),
        [onError = std::move(onError), onDone = std::move(onDone)](const auto& reply) {
            if (reply.failed()) {
                if (onError) onError(reply.errorText());
            } else if (onDone) {
                onDone(reply.body);
            }
        },
        requests);
    return true;
}

void LegalFeeds::CheckForUpdateLegal(std::function<void()> onDone, std::function<void()> onError) {
    auto failed = [onError](const std::string& error) {
        engine::Log::Warning(std::string(kLog) + "legal download failed: " + error);
        ApplyPackagedTable();
        Run(onError);
    };
    const std::string index = LinkLegalFeedIndex();
    // Captures the failure path as well, so a malformed index ends exactly like a failed download:
    // packaged table, then onError, and no onDone.
    auto succeeded = [onDone, failed](const std::string& body) {
        const auto legal = ReadLegalIndex(body);
        if (!legal) {
            failed("the legal-version index is malformed");
            return;
        }
        // The kept copy of the index is not needed for the rest of the check, so a failed write is
        // only logged.
        engine::Files::CreateDirectory(FOLDER_LEGALCOUNTRYINDEX());
        if (!engine::Files::WriteAtomic(PATH_LEGAL(), body))
            engine::Log::Warning(std::string(kLog) + "the legal-version index was not kept");
        // Any difference counts, also a lower number: with 3 stored, an index saying 2 withdraws
        // the consent too. Recording the new version in the same step keeps the next check of an
        // unchanged index from withdrawing it again.
        if (legal->legalVersion != GameConfigs::LegalReferenceVersion()) {
            GameConfigs::SetLegalReferenceVersion(legal->legalVersion);
            GameConfigs::SetLegalReferenceUpdated(true);
            GameConfigs::SetConsentAccepted(false);
        }
        const int32_t announced = legal->countryVersion;
        // Only a higher number downloads: with 5 stored, 6 does, while 5 or 4 goes to
        // ApplyKnownTable.
        if (announced > GameConfigs::CountryReferenceVersion()) {
            const bool sent = KestrelWebRequestGet(
                LinkCountryRegulationIndex(), &OnTableFailed,
                [announced](const std::string& table) { OnTable(announced, table); });
            // A request that was not sent runs no action, so the fallback is called by hand here.
            // The check itself has succeeded either way, and onDone does not wait for the table.
            if (!sent) OnTableFailed("no object to run on");
            Run(onDone);
            return;
        }
        ApplyKnownTable(announced);
        Run(onDone);
    };
    if (index.empty()) {
        // Posted instead of called, so that the caller's action does not run before
        // CheckForUpdateLegal has returned.
        engine::MainThread::Post([failed] { failed("no public site is set"); });
        return;
    }
    if (!KestrelWebRequestGet(index, failed, succeeded))
        engine::MainThread::Post([failed] { failed("no object to run on"); });
}
