// An alarm sound file through LoadWave, as the alarm sound takes the file
// the settings name: a sound that loads must be one the output can play,
// with whole sample frames that are bytes of the file.
#include <algorithm>
#include <functional>
#include <string>

#include "capture/wave_file.h"
#include "fuzz_support.h"

using namespace travik;
using namespace travik::capture;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz::ScratchDirectory();
    const std::string path = folder + "sound.wav";
    fuzz::WriteFileBytes(path, data, size);

    // The folder holds no "alarm.wav": what loads is the file given.
    const auto sound = LoadWave(path, folder);
    if (!sound) {
        return 0;
    }
    const WaveFormat& f = sound->format;
    FUZZ_CHECK(f.channels >= 1 && f.channels <= 8);
    FUZZ_CHECK(f.bitsPerSample % 8 == 0 && f.bitsPerSample >= 8 && f.bitsPerSample <= 32);
    FUZZ_CHECK(f.blockAlign == f.channels * (f.bitsPerSample / 8));
    FUZZ_CHECK(f.formatTag == 1 || f.formatTag == 3 || f.formatTag == 0xFFFE);
    FUZZ_CHECK(sound->samples.size() % f.blockAlign == 0);
    if (!sound->samples.empty()) {
        // RIFF header, the smallest format chunk and the data chunk's header.
        FUZZ_CHECK(sound->samples.size() + 12 + 24 + 8 <= size);
        const std::boyer_moore_horspool_searcher samples(sound->samples.begin(),
                                                         sound->samples.end());
        FUZZ_CHECK(std::search(data, data + size, samples) != data + size);
    }
    return 0;
}
