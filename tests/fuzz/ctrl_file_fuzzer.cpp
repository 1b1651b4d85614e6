// A command file "CtrlFile.ini" through LoadCtrlFile and the model binding,
// then every key and power command of the first entries built into the
// payload of command 11, as the key dispatch builds it when a button is
// pressed.
#include <span>

#include "fuzz_support.h"
#include "remote/ctrl_file.h"
#include "remote/key_payload.h"

using namespace travik;
using namespace travik::remote;

namespace {

// More entries add nothing the first ones do not show.
constexpr std::size_t kEntriesBuilt = 4;

void BuildEvery(const DeviceEntry& entry, const KeyContext& context) {
    auto build = [&](const CommandRecord& record) {
        FUZZ_CHECK(record.bytes.size() == record.length);
        const auto payload = BuildKeyPayload(record, entry, context, 2);
        if (record.length == 0) {
            FUZZ_CHECK(!payload.has_value());
        }
    };
    build(entry.power);
    for (const CommandRecord& key : entry.keys) {
        build(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CtrlFile file;
    int messages = 0;
    const auto text = std::span(reinterpret_cast<const char*>(data), size);
    (void)LoadCtrlFile(text, file, [&](std::uint32_t number) {
        FUZZ_CHECK(number == kMsgServerCommandMissing || number == kMsgCommandNotSupported);
        ++messages;
    });
    FUZZ_CHECK(file.entries.size() <= kMaxDeviceEntries);

    const ModelBinding binding = BindDeviceModels(file);
    for (std::size_t m = 0; m < binding.size(); ++m) {
        FUZZ_CHECK(binding[m] >= -1 && binding[m] < static_cast<int>(file.entries.size()));
        if (binding[m] >= 0) {
            FUZZ_CHECK(file.entries[static_cast<std::size_t>(binding[m])].name ==
                       kDeviceModelNames[m]);
        }
    }
    for (std::size_t e = 0; e < file.entries.size() && e < kEntriesBuilt; ++e) {
        const DeviceEntry& entry = file.entries[e];
        FUZZ_CHECK(entry.name.size() <= kMaxLineChars);
        BuildEvery(entry, KeyContext{0x12, 60, 1, false});
        BuildEvery(entry, KeyContext{0xFF, 4, 4, true});
    }
    return 0;
}
