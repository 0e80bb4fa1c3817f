// A reply's head line by line as the transport receives it, then the redirect it asks for: a
// followed hop is always http or https (https when the request asks for it), a POST turned GET
// carries no body, and the caller's headers never go to another origin.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/HttpTransport.h"
#include "engine/net/Url.h"
#include "fuzz/FuzzSupport.h"

using namespace engine::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const long statuses[] = {200, 301, 302, 303, 307, 308, 304, 404};
    const long status = statuses[data[1] % 8];
    std::string_view head = vh::fuzz::Text(data + 2, size - 2);

    HttpResponse response;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        end = end == std::string_view::npos ? head.size() : end + 1;
        ReadReplyHeadLine(head.substr(start, end - start), response);
        start = end;
    }
    for (const auto& [name, value] : response.headers)
        if (name.find(':') != std::string::npos) __builtin_trap();

    const std::string first = "https://api.example.test/v1/login";
    HttpRequest request =
        flags & 1 ? HttpRequest::PostForm(first, {{"a", "1"}}) : HttpRequest::Get(first);
    request.httpsOnly = flags & 2;
    request.maxRedirects = flags >> 5;
    const auto location = response.header("Location");
    RedirectStep step = NextRedirectStep(request, status, location ? location->c_str() : nullptr,
                                         (flags >> 2) & 7, first, true);
    if (step.kind == RedirectStep::Kind::Follow) {
        if (!IsHttpOrHttps(step.next.url)) __builtin_trap();
        if (request.httpsOnly && !IsSecureOrAllowedLoopback(step.next.url)) __builtin_trap();
        if (step.keepHeaders && !SameOrigin(first, step.next.url)) __builtin_trap();
        if (step.next.method == HttpRequest::Method::Get && !step.next.form.empty())
            __builtin_trap();
    } else if (step.kind == RedirectStep::Kind::Refuse && step.refused.empty()) {
        __builtin_trap();
    }
    return 0;
}
