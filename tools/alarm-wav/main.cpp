// alarm-wav OUTPUT: writes the default alarm sound. Run by the build; writes a temporary
// file and renames it, so an interrupted build never leaves a truncated sound behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "alarm_tone.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: alarm-wav OUTPUT.wav\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string partial = output + ".partial";
    const auto samples = travik::alarm_wav::AlarmToneSamples();
    const auto bytes = travik::alarm_wav::EncodeWave(samples, travik::alarm_wav::kSampleRate);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "alarm-wav: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "alarm-wav: cannot create %s: %s\n", output.c_str(),
                     error.message().c_str());
        std::filesystem::remove(partial, error);
        return 1;
    }
    return 0;
}
