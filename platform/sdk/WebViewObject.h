#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/ImmediateGui.h"

namespace platform::sdk {

// The platform's in-app web view: a native view over the app's screen inside its margins, with
// its own back and forward history and load progress. It draws (above the UI, below the
// immediate-mode GUI) and takes the touches on it while visible.
//
// What it can show: an https link goes to the system browser (engine::Application::OpenURL)
// and the view says so; a "file://" page inside the app's data directory is drawn as its title
// and text (markup dropped, scripts and styles ignored, nothing fetched). Any other address,
// a file outside the data directory or one that cannot be read loads nothing and reports an
// error. A load takes a few frames: Progress() rises to 100, then onLoaded runs with the
// address. The page script's messages never come (pages run no script). Main thread.
class WebViewObject : public engine::Component {
public:
    using Callback = std::function<void(const std::string&)>;

    // What the view draws.
    struct Page {
        std::string title;
        std::string text;              // paragraphs separated by blank lines
        bool openedInBrowser = false;  // an https link: the browser has it
    };

    void Init(bool transparent, bool zoom, const std::string& userAgent, Callback onMessage,
              Callback onError, Callback onLoaded);
    bool initialized() const { return initialized_; }
    void SetMargins(int left, int top, int right, int bottom);
    void LoadURL(const std::string& url);
    void SetVisibility(bool visible);
    bool GetVisibility() const { return visible_; }
    bool CanGoBack() const { return index_ > 0; }
    bool CanGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
    void GoBack();
    void GoForward();
    // Load progress of the current address, 0 to 100.
    int Progress() const { return progress_; }

    const std::string& url() const { return url_; }
    const Page& page() const { return page_; }
    const std::vector<std::string>& history() const { return history_; }
    // The view's rect in GUI pixels (top-left origin), from the screen and the margins.
    engine::Rect viewRect() const;
    int marginTop() const { return margins_[1]; }
    bool transparent() const { return transparent_; }

    // Pages larger than this are not drawn.
    static constexpr size_t kMaxPageBytes = 1 << 20;
    // Frames a load takes.
    static constexpr int kLoadFrames = 4;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The text of an HTML page: its <title> (else its first heading), and the text of its
    // blocks as paragraphs; scripts, styles and comments dropped, entities decoded.
    static Page ParseHtml(const std::string& html);

private:
    void Navigate(const std::string& url);
    void Fail(const std::string& reason);
    void OnGUI();

    bool initialized_ = false;
    bool transparent_ = false;
    Callback onMessage_, onError_, onLoaded_;
    int margins_[4] = {0, 0, 0, 0};
    bool visible_ = false;
    std::vector<std::string> history_;
    int index_ = -1;
    std::string url_;
    Page page_;
    int progress_ = 0;
    bool loading_ = false;
    engine::ImmediateGui::Id gui_ = 0;
};

}  // namespace platform::sdk
