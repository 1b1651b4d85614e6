// An "IPRecord.dat" as the address book dialog finds it: LoadAddressBookFile
// on the file, then saved back the way the dialog ends and read once more.
// A book that loads must come back entry for entry (texts that fill their
// whole field are cut to the width the writer keeps); a damaged one is left
// byte for byte as it was.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "session/address_book.h"

using namespace travik;
using namespace travik::session;

namespace {

std::vector<std::uint8_t> ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDirectory() + kAddressBookFileName;
    fuzz::WriteFileBytes(path, data, size);

    const AddressBookLoad load = LoadAddressBookFile(path);
    const std::size_t records = size / kAddressBookRecordSize;
    if (load.status == AddressBookLoad::Status::Damaged) {
        FUZZ_CHECK(load.entries.empty());
        FUZZ_CHECK(load.damagedRecord < records);
        FUZZ_CHECK(ReadBack(path) == std::vector<std::uint8_t>(data, data + size));
        return 0;
    }
    FUZZ_CHECK(load.status == AddressBookLoad::Status::Loaded);
    FUZZ_CHECK(load.entries.size() == records);

    std::vector<AddressBookEntry> kept = load.entries;
    for (AddressBookEntry& entry : kept) {
        for (std::string* text : {&entry.user, &entry.address, &entry.comment}) {
            FUZZ_CHECK(text->size() <= kAddressBookTextWidth);
            FUZZ_CHECK(text->find('\0') == std::string::npos);
            *text = CutUtf8(*text, kAddressBookTextLimit);
        }
    }
    FUZZ_CHECK(SaveAddressBookFile(path, load.entries));
    const std::vector<std::uint8_t> saved = ReadBack(path);
    FUZZ_CHECK(saved.size() == records * kAddressBookRecordSize);
    const AddressBookLoad again = LoadAddressBookFile(path);
    FUZZ_CHECK(again.status == AddressBookLoad::Status::Loaded);
    FUZZ_CHECK(again.entries == kept);
    return 0;
}
