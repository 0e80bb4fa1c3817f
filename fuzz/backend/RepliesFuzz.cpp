// Reply bodies of the backend: the envelope, then every record reader on its data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/CorvaneReplies.h"

namespace r = corvane_replies;

// Bytes that read as an envelope have their data handed to one reader after another, whichever
// record it resembles, so readers also meet shapes meant for others. Most results are dropped, as
// the run only has to get through them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto envelope = r::ReadEnvelope(text);
    if (!envelope) return 0;
    const auto& d = envelope->data;
    r::ReadTokenResult(d);
    r::ReadPlayerId(d);
    r::Int32(d);
    r::TextForm(d);
    r::ReadCellList(d);
    r::ReadGameCell(d);
    // The target URL must be present and kept apart from the fields to post.
    if (auto form = r::ReadUploadHeader(d)) {
        if (form->actionUrl.empty()) __builtin_trap();
        for (const auto& [name, value] : form->fields)
            if (name == "actionUrl") __builtin_trap();
    }
    r::ReadForceUpdate(d);
    r::ReadNewsletter(d);
    r::ReadGameData(d);
    r::ReadGameDataList(*envelope);
    r::ReadOlderCell(d);
    r::ReadOlderCellList(*envelope);
    r::ReadOlderUpload(d);
    r::ReadControllerConfig(d);
    r::ReadControllerConfigUpload(d);
    return 0;
}
