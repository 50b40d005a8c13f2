/*
 * Converts float samples to 16-bit PCM, encodes them in memory with a single LAME handle, and
 * opens the output file only after the flush and the tag succeed, so a failed encode leaves an
 * existing file at the path untouched.
 */
#include "tools/assetgen/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

bool encodeMp3(const std::vector<float>& samples, int sampleRate, const std::string& path) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_in_samplerate(gf, sampleRate);
    lame_set_out_samplerate(gf, sampleRate);
    lame_set_brate(gf, 128);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 2);
    // The Info tag names the encoder's delay and padding, which the decoder then leaves out.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        std::fprintf(stderr, "assetgen: LAME rejected the settings for %s\n", path.c_str());
        return false;
    }
    std::vector<short> pcm(samples.size());
    // Clamping keeps a sample beyond full scale from overflowing the short: 1.7 becomes 32767, and
    // -0.5 becomes -16384.
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    // Room for LAME's worst case of 1.25 bytes a sample plus 7200, and another 7200 for the flush:
    // 44100 samples get 55125 + 14400 = 69525 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    if (n < 0) {
        lame_close(gf);
        std::fprintf(stderr, "assetgen: LAME failed to encode %s\n", path.c_str());
        return false;
    }
    const int tail = lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    // The stream begins with a silent frame held for the tag, which is known once the stream ends.
    const std::size_t tag = tail < 0 ? 0 : lame_get_lametag_frame(gf, mp3.data(), mp3.size());
    lame_close(gf);
    if (tail < 0 || tag == 0) {
        std::fprintf(stderr, "assetgen: LAME failed to finish %s\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    // The tag was written over the silent frame at the buffer's start, so it adds nothing to the
    // length.
    out.write(reinterpret_cast<const char*>(mp3.data()), n + tail);
    if (!out) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}
