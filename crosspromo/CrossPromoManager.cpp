/*
 * Fetches a JSON router that lists promotion GIFs, decodes each GIF into sprite frames, and keeps
 * router, frames and delays on disk for later starts. Start picks the route: online it goes on to
 * download the router, offline it loads the cache or waits for the network. DownloadRouterMeta and
 * LoadGifFromCache fill _listObj, then start one coroutine per entry, DownloadGif or LoadGif.
 * Those put their frames in the shared SpriteFrames store and report to CountComplete, which sets
 * the stored completed flag when the count reaches the size of the list.
 */
#include "crosspromo/CrossPromoManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <regex>

#include "crosspromo/VLQPromoDataParser.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gfx/GifDecoder.h"
#include "engine/gfx/PngFileWriter.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureFile.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/NumberFormat.h"
#include "engine/io/Prefs.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "framework/NetworkManager.h"

namespace {

using Json = VLQPromoDataParser::Json;
using P = VLQPromoDataParser;

constexpr size_t kMaxUrlLength = 2048;
// Both caps apply to what LoadGif reads back from the cache: 65536 bytes of delay text for an
// entry, and 16 MiB for one frame file.
constexpr size_t kMaxDelayFileBytes = 64u << 10;
constexpr size_t kMaxFrameFileBytes = 16u << 20;

// The number is the entry's place among the enabled entries, not its ad id. DownloadGif also uses
// this string as the writer's group name.
std::string EntryFolder(int32_t k) {
    return "CrossPromo/" + std::to_string(k);
}

// This file doubles as the mark of a cached entry: DownloadRouterMeta loads an entry from disk
// only when it exists, and DownloadGif queues it after the frames.
std::filesystem::path DelayPath(int32_t k) {
    return engine::Files::Data(EntryFolder(k) + "/CrossPromo_delay.txt");
}

std::filesystem::path RouterPath() {
    return engine::Files::Data("CrossPromo/RouterMeta.json");
}

void Log(const std::string& text) {
    engine::Log::Info("[CrossPromoManager] " + text);
}

// The address the setting names, if it is one the manager may ask: https, plain http to
// 127.0.0.1, or a local path.
std::string RouterSetting() {
    const auto members = AppSettings::ReadMembers();
    const auto it = members.find(CrossPromoManager::kRouterSetting);
    const std::string value = it != members.end() ? it->second.value_or("") : std::string();
    // An empty value means no router and one without "://" is a local path; DownloadRouterMeta
    // tells them apart by the same test.
    if (value.empty() || value.find("://") == std::string::npos) return value;
    if (engine::net::IsHttps(value) || engine::net::IsLoopbackHttp(value)) return value;
    engine::Log::Warning("[CrossPromoManager] the router address is neither https nor local");
    // An empty address makes DownloadRouterMeta skip the request and try its cache fallback.
    return {};
}

// The router object of a document (the first member named GameConfigs::xpromo_router), or none
// when the document is no object or the router has no members.
const Json* FindRouter(const Json& doc) {
    if (!doc.is_object()) {
        Log("router is not a JSON object");
        return nullptr;
    }
    // Only the first member of that name counts.
    const Json* router = nullptr;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == GameConfigs::xpromo_router) {
            router = P::GetPropertyAsDic(&doc, it.key());
            break;
        }
    }
    if (!router || router->empty()) {
        Log("no router object \"" + GameConfigs::xpromo_router + "\"");
        return nullptr;
    }
    return router;
}

// The enabled entries of the router's "ads", in order; none on a format error.
std::optional<std::vector<CrossPromoObject>> BuildEntries(const Json& doc, const Json& router) {
    std::vector<CrossPromoObject> list;
    // A router without an "ads" list gives an empty list rather than an error.
    if (const Json* ads = P::GetPropertyAsObjList(&router, "ads")) {
        for (const Json& element : *ads) {
            // An element of "ads" is only a name; the entry's fields stand in the member of the
            // whole document that bears it.
            const std::string id = P::TextForm(element).value_or("");
            const Json* entry = P::GetPropertyAsDic(&doc, id);
            auto enabled = P::GetPropertyAsBool(entry, "enabled", false);
            auto width = P::GetPropertyAsInt(entry, "width", 0);
            auto height = P::GetPropertyAsInt(entry, "height", 0);
            // One field in the wrong format rejects the whole list, even when the entry it belongs
            // to is disabled, because the check comes before the enabled test.
            if (!enabled.ok() || !width.ok() || !height.ok()) {
                Log("router entry " + id + ": " +
                    (!enabled.ok() ? enabled.error()
                     : !width.ok() ? width.error()
                                   : height.error()));
                return std::nullopt;
            }
            if (!enabled.value()) continue;
            CrossPromoObject obj;
            obj.ad_id = id;
            // Skipped entries use up no index: with ads a, b, c and b disabled, c gets index 1 and
            // so the folder CrossPromo/1.
            obj.index = static_cast<int32_t>(list.size());
            obj.storeLink = P::GetPropertyAsString(entry, "storelink").value_or("");
            obj.url = P::GetPropertyAsString(entry, "url").value_or("");
            obj.enabled = true;
            obj.width = width.value();
            obj.height = height.value();
            obj.gifName = P::GetPropertyAsString(entry, "name").value_or("");
            list.push_back(std::move(obj));
        }
    }
    return list;
}

}  // namespace

// ---------------------------------------------------------------- frames

SpriteFrame::SpriteFrame(std::shared_ptr<engine::Texture2D> texture_, float delay_,
                         int32_t indexFrame_, int32_t indexCrossPromo_)
    : texture(std::move(texture_)),
      delay(delay_),
      sprite(engine::Sprite::FromTexture(texture)),
      indexFrame(indexFrame_),
      indexCrossPromo(indexCrossPromo_) {}

SpriteFrames& SpriteFrames::instance() {
    static SpriteFrames frames;
    return frames;
}

// Called before a load begins, so that frames of an earlier attempt do not mix with the new ones.
// A frame held elsewhere lives on through its shared_ptr.
void SpriteFrames::Init() {
    sprites.clear();
}

void SpriteFrames::AddSprite(std::shared_ptr<SpriteFrame> frame) {
    // Duplicates are judged by pointer: two separate objects with the same frame and entry numbers
    // are both kept.
    if (!frame || std::find(sprites.begin(), sprites.end(), frame) != sprites.end()) return;
    sprites.push_back(std::move(frame));
}

// Frames come out in the order they were added. Entries that load side by side may interleave in
// the store, but each one's own frames keep their order.
std::vector<GifFrameRecord> SpriteFrames::GetGifFrame(int32_t indexCrossPromo) const {
    std::vector<GifFrameRecord> out;
    for (const auto& f : sprites)
        if (f->indexCrossPromo == indexCrossPromo) out.push_back({f->texture, f->delay});
    return out;
}

std::vector<std::shared_ptr<SpriteFrame>> SpriteFrames::GetSpriteFrame(
    int32_t indexCrossPromo) const {
    std::vector<std::shared_ptr<SpriteFrame>> out;
    for (const auto& f : sprites)
        if (f->indexCrossPromo == indexCrossPromo) out.push_back(f);
    return out;
}

// The first match wins; null when the entry has no such frame.
std::shared_ptr<SpriteFrame> SpriteFrames::GetSprite(int32_t indexFrame,
                                                     int32_t indexCrossPromo) const {
    for (const auto& f : sprites)
        if (f->indexFrame == indexFrame && f->indexCrossPromo == indexCrossPromo) return f;
    return nullptr;
}

void SpriteFrames::UpdateSprite(SpriteFrame& frame, std::shared_ptr<engine::Sprite> sprite) {
    frame.UpdateSprite(std::move(sprite));
}

// Frame 2 of entry 0 becomes CrossPromo/0/CrossPromo_2.png. Saving and loading both take the path
// from here, so the two must change together.
SaveFileFrameJob::SaveFileFrameJob(int32_t index_, int32_t indexFrame_)
    : index(index_),
      indexFrame(indexFrame_),
      path(engine::Files::Data(EntryFolder(index_) + "/CrossPromo_" + std::to_string(indexFrame_) +
                               ".png")
               .string()) {}

// ---------------------------------------------------------------- flags

void CrossPromoManager::SetCompletedCreateGif(bool value) {
    completedCreateGif = value;
    engine::Prefs::SetInt(kCompletedKey, value ? 1 : 0);
    // Set on success and not cleared on false, so hasCached() still tells of an earlier complete
    // set while a new attempt has the completed flag at 0.
    if (value) engine::Prefs::SetInt(kHasCacheKey, 1);
    engine::Prefs::Save();
}

bool CrossPromoManager::storedCompletedCreateGif() {
    return engine::Prefs::GetInt(kCompletedKey, 0) == 1;
}

bool CrossPromoManager::hasCached() {
    return engine::Prefs::GetInt(kHasCacheKey, 0) == 1;
}

std::string CrossPromoManager::cacheVersion() {
    return engine::Prefs::GetString(kVersionKey, "");
}

// The language is stored only after a completed download. Before that the empty default differs
// from every name SystemLanguageName returns, so the answer is true.
bool CrossPromoManager::needRedownload() {
    return engine::Prefs::GetString(kLanguageKey, "") != SystemLanguageName();
}

// These names are compared with the one kept in Prefs: renaming one makes needRedownload true for
// caches stored under the old name.
std::string CrossPromoManager::SystemLanguageName() {
    using L = engine::SystemLanguage;
    switch (engine::Application::systemLanguage()) {
        case L::English:
            return "English";
        case L::French:
            return "French";
        case L::German:
            return "German";
        case L::Italian:
            return "Italian";
        case L::Portuguese:
            return "Portuguese";
        case L::Russian:
            return "Russian";
        case L::Spanish:
            return "Spanish";
        case L::Romanian:
            return "Romanian";
        case L::Japanese:
            return "Japanese";
        case L::Chinese:
            return "Chinese";
        case L::Dutch:
            return "Dutch";
        case L::Unknown:
            break;
    }
    return "Unknown";
}

bool CrossPromoManager::IsGifUrl(std::string_view url) {
    // "-" escaped inside the brackets, as the standard library's grammar needs; the dot after
    // the first group matches any character.
    static const std::regex pattern(R"(^http(s)?://([\w\-]+.)+[\w\-]+(/[\w\- ./?%&=])?$)");
    if (url.size() > kMaxUrlLength) return false;
    try {
        // The free dot lets a slash end a group, so a path such as a/b.gif matches piece by piece:
        // "a/", then "b.", then "gif". An error thrown while matching counts as no match.
        return std::regex_match(url.begin(), url.end(), pattern);
    } catch (const std::regex_error&) {
        return false;
    }
}

// ---------------------------------------------------------------- manager

CrossPromoManager::CrossPromoManager() : writer_(std::make_unique<engine::PngFileWriter>()) {}

CrossPromoManager::~CrossPromoManager() {
    http_.reset();
    writer_.reset();  // finishes the queued files and joins the writer
}

void CrossPromoManager::FlushFiles() {
    writer_->Flush();
}

void CrossPromoManager::Awake() {
    CorvaneMonoSingleton<CrossPromoManager>::Awake();
    // A manager that is not the instance gets neither address nor client, and Start returns early
    // for it as well.
    if (instance() != this) return;
    urlRouterMeta = RouterSetting();
    // Without a current world http_ stays null, and Fetch then reports an error instead of
    // sending.
    if (auto* world = engine::World::Current()) http_ = std::make_unique<engine::net::Http>(*world);
}

void CrossPromoManager::Start() {
    if (instance() != this) return;
    if (!NetworkManager::IsConnect()) {
        // Offline, the cache serves only if the last attempt completed and the language is
        // unchanged; otherwise the flag is cleared and the work waits for a connection.
        if (storedCompletedCreateGif() && !needRedownload()) {
            SpriteFrames::instance().Init();
            StartCoroutine(LoadGifFromCache());
        } else {
            SetCompletedCreateGif(false);
            StartCoroutine(WaitNetworkConnect());
        }
        return;
    }
    StartCoroutine(WaitCountryIndex());
}

// A plain GET: no player or device id goes with it.
engine::Routine CrossPromoManager::Fetch(std::string url, size_t maxBytes,
                                         std::shared_ptr<FetchReply> reply) {
    // This path ends at once without setting done, so callers go by ok and error, not by done.
    if (!http_) {
        reply->error = "no HTTP client";
        co_return;
    }
    engine::net::HttpRequest request = engine::net::HttpRequest::Get(std::move(url));
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.maxResponseBytes = maxBytes;
    // The callback holds its own share of reply, so the object stays valid for it even if the
    // coroutine is gone by then.
    http_->Send(
        std::move(request),
        [reply](const engine::net::HttpResponse& r) {
            reply->done = true;
            reply->ok = !r.failed();
            reply->body = r.body;
            reply->error = r.errorText();
        },
        this);
    auto done = [&reply] { return reply->done; };
    co_await engine::Until(done);
}

engine::Routine CrossPromoManager::WaitCountryIndex() {
    auto ready = [] { return GameConfigs::isUpdateCountryIndexCompleted; };
    co_await engine::Until(ready);
    SpriteFrames::instance().Init();
    co_await DownloadRouterMeta();
}

engine::Routine CrossPromoManager::WaitNetworkConnect() {
    auto online = [] { return NetworkManager::IsConnect(); };
    co_await engine::Until(online);
    SpriteFrames::instance().Init();
    co_await DownloadRouterMeta();
}

engine::Routine CrossPromoManager::DownloadRouterMeta() {
    // Cleared before any work, so an attempt that is cut short leaves 0 and the next offline start
    // does not take the cache for complete.
    SetCompletedCreateGif(false);
    std::string text;
    if (urlRouterMeta.find("://") != std::string::npos) {
        auto reply = std::make_shared<FetchReply>();
        // Counted before the request goes out: LoadGifFromCache reads it to tell an offline start
        // from a router that has already been asked.
        ++routerRequests_;
        co_await Fetch(urlRouterMeta, P::kMaxDocumentBytes, reply);
        if (reply->ok)
            text = std::move(reply->body);
        else
            Log("router not read: " + reply->error);
    } else if (!urlRouterMeta.empty()) {
        text = engine::Files::ReadText(urlRouterMeta, P::kMaxDocumentBytes).value_or("");
    }

    // A failed request, an unreadable local file and a missing address all arrive here as empty
    // text. Text that is present but holds no usable router ends further down, without the cache
    // fallback.
    if (text.empty()) {
        // One fallback a run: a cache without its router leads back here through the network
        // waiter, and the second failure ends the run's attempts.
        if (hasCached() && !cacheFallbackUsed_) {
            cacheFallbackUsed_ = true;
            SpriteFrames::instance().Init();
            co_await LoadGifFromCache();
        }
        co_return;
    }

    auto doc = P::ParseJson(text);
    const Json* router = doc ? FindRouter(*doc) : nullptr;
    if (!router) co_return;
    const std::string version = P::GetPropertyAsString(router, "version").value_or("");
    // A new version or a changed language makes every entry download again, whatever files are on
    // disk.
    const bool cached = cacheVersion() == version && !needRedownload();
    if (!cached) {
        engine::Files::CreateDirectory(engine::Files::Data("CrossPromo"));
        // The raw text is kept, not the parsed list, because LoadGifFromCache parses it afresh
        // with the same helpers.
        engine::Files::WriteAtomic(RouterPath(), text);
        engine::Prefs::SetString(kVersionKey, version);
        engine::Prefs::Save();
    }
    // A new, empty list; a format error leaves it so and ends the parse.
    _listObj.clear();
    auto entries = BuildEntries(*doc, *router);
    if (!entries) co_return;
    // The list must be whole before the first coroutine starts, since CountComplete compares its
    // count with the size.
    _listObj = std::move(*entries);
    for (const CrossPromoObject& entry : _listObj) {
        // The choice is made for each entry: with a matching version, an entry whose delay file is
        // missing is downloaded while the others come from disk.
        if (cached && engine::Files::IsFile(DelayPath(entry.index)))
            StartCoroutine(LoadGif(entry));
        else
            StartCoroutine(DownloadGif(entry));
    }
}

// Called once by each entry whose frames have all reached the store. With three entries the third
// call sets the flag; an entry that fails never calls, so the count stays short and the flag stays
// 0.
void CrossPromoManager::CountComplete(bool storeLanguage) {
    ++_completeDownloadCrossPromoGifCount;
    if (_completeDownloadCrossPromoGifCount != static_cast<int32_t>(_listObj.size())) return;
    SetCompletedCreateGif(true);
    // LoadGif passes false because the fallback may load a cache made under another language,
    // which must not be relabelled as current. A mixed run that ends with LoadGif loses nothing:
    // entries are taken from disk there only when the stored language already matches.
    if (storeLanguage) {
        engine::Prefs::SetString(kLanguageKey, SystemLanguageName());
        engine::Prefs::Save();
    }
}

// The entry is taken by value, so the coroutine keeps its own copy when _listObj is cleared or
// replaced while it waits.
engine::Routine CrossPromoManager::DownloadGif(CrossPromoObject entry) {
    const int32_t k = entry.index;
    if (!IsGifUrl(entry.url)) {
        engine::Log::Error("[CrossPromoManager] Wrong URL! (entry " + entry.ad_id + ")");
        co_return;
    }
    auto reply = std::make_shared<FetchReply>();
    co_await Fetch(entry.url, kMaxGifBytes, reply);
    if (!reply->ok) {
        Log("GIF of " + entry.ad_id + " not downloaded: " + reply->error);
        co_return;
    }
    const std::string group = EntryFolder(k);
    engine::Files::CreateDirectory(engine::Files::Data(group));
    // The bytes stay with the decoder for as long as it reads them.
    const std::string bytes = std::move(reply->body);
    writer_->WriteFile(engine::Files::Data(group + "/CrossPromo.bytes"), bytes, group);

    engine::GifDecoder decoder;
    if (!decoder.Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        Log("GIF of " + entry.ad_id + " not decoded: " + decoder.error());
        co_return;
    }
    // Decoded first, one frame a displayed frame; the entry's frames reach the store only once
    // the whole file has decoded.
    std::vector<engine::GifFrame> frames;
    while (auto frame = decoder.Next()) {
        frames.push_back(std::move(*frame));
        // Giving way after each decoded frame spreads a long GIF over many displayed frames
        // instead of stalling one.
        co_await engine::NextFrame();
    }
    // Next returns nothing both at the end and on a decoding error; done() tells the two apart.
    if (!decoder.done()) {
        Log("GIF of " + entry.ad_id + " not decoded: " + decoder.error());
        co_return;
    }
    std::string delays;
    for (size_t n = 0; n < frames.size(); ++n) {
        auto texture = engine::Texture2D::Create(decoder.width(), decoder.height());
        texture->filterMode = engine::FilterMode::Point;
        texture->LoadRawTextureData(frames[n].rgba);
        texture->Apply();
        SaveFileFrameJob job(k, static_cast<int32_t>(n));
        // The pixels are moved to the writer here, so the texture has to take them first; after
        // this line only the delay of frames[n] is still usable.
        writer_->WritePng(job.path, decoder.width(), decoder.height(),
                          engine::TextureFormat::RGBA32, std::move(frames[n].rgba), group);
        SpriteFrames::instance().AddSprite(std::make_shared<SpriteFrame>(
            texture, frames[n].delaySeconds, static_cast<int32_t>(n), k));
        // Delays of 0.1 and 0.05 build "0.1-0.05-", and the last dash is cut after the loop.
        // LoadGif splits at the dashes and takes the position of each part as the frame number.
        delays += engine::NumberFormat::FormatDecimal(frames[n].delaySeconds) + "-";
        co_await engine::NextFrame();
    }
    delays.pop_back();
    // Last, after the frames it lists, and only when they were all written.
    writer_->WriteFileAfterGroup(DelayPath(k), delays, group);
    CountComplete(true);
}

engine::Routine CrossPromoManager::LoadGif(CrossPromoObject entry) {
    const int32_t k = entry.index;
    const auto text = engine::Files::ReadText(DelayPath(k), kMaxDelayFileBytes);
    if (!text || text->empty()) {
        Log("no delay file for entry " + std::to_string(k));
        co_return;
    }
    // Collected here first, so the store receives either all the frames of the entry or none.
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    size_t start = 0;
    // For "0.1-0.05", n = 0 finds the dash at 3 and reads "0.1"; start becomes 4, n = 1 finds no
    // dash, reads "0.05" and the loop ends.
    for (int32_t n = 0;; ++n) {
        const size_t end = text->find('-', start);
        // Without a further dash end is npos, and substr cuts the oversized count to the rest of
        // the text.
        const std::string part = text->substr(start, end - start);
        const SaveFileFrameJob file(k, n);
        std::string error;
        auto texture = engine::LoadTextureFile(file.path, engine::GpuFormat::Uncompressed, &error,
                                               kMaxFrameFileBytes);
        const auto delay = engine::NumberFormat::ParseDecimal(part);
        // One missing image or bad delay gives up the whole entry, which then is not counted as
        // complete.
        if (!texture || !delay) {
            Log("cached frame " + file.path + " unusable: " + (texture ? "bad delay" : error));
            co_return;
        }
        texture->filterMode = engine::FilterMode::Point;
        frames.push_back(std::make_shared<SpriteFrame>(texture, *delay, n, k));
        co_await engine::NextFrame();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (auto& frame : frames) SpriteFrames::instance().AddSprite(std::move(frame));
    CountComplete(false);
}

engine::Routine CrossPromoManager::LoadGifFromCache() {
    const auto text = engine::Files::ReadText(RouterPath(), P::kMaxDocumentBytes);
    if (!text) {
        // Offline at start: wait for the network. After a router that failed in this run, the
        // waiter would only ask it again; the run's attempts end here.
        if (routerRequests_ == 0)
            StartCoroutine(WaitNetworkConnect());
        else
            Log("the cache has no router; no further request in this run");
        co_return;
    }
    auto loaded = [] { return GameConfigs::configLoaded; };
    // FindRouter looks for the member named by GameConfigs::xpromo_router, so the configuration
    // has to be loaded first; an empty name ends the load.
    co_await engine::Until(loaded);
    if (GameConfigs::xpromo_router.empty()) co_return;
    auto doc = P::ParseJson(*text);
    const Json* router = doc ? FindRouter(*doc) : nullptr;
    if (!router) co_return;
    _listObj.clear();
    auto entries = BuildEntries(*doc, *router);
    if (!entries) co_return;
    _listObj = std::move(*entries);
    // Nothing is downloaded on this route: an entry without a usable delay file is logged by
    // LoadGif and left out.
    for (const CrossPromoObject& entry : _listObj) StartCoroutine(LoadGif(entry));
}
