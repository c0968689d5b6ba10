/*
 * Captures a spoken take from a microphone and prepares mono 16-bit samples for keeping. A Take is
 * started, then stepped repeatedly: each step collects new samples and judges them in fixed
 * windows, until silence or the length limit stops it and closes the microphone. The free
 * functions then work on plain sample vectors: trimming, levelling, encoding to Ogg Vorbis,
 * writing to disk and reducing to bars for display. The same window length and loudness test
 * decide when a take ends and where trimming looks for speech.
 */
#include "VoiceRecording.h"

#include <fcntl.h>
#include <unistd.h>
#include <ebur128.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "Codecs.h"

namespace eng::voice {

namespace {

// Must come to at least 1 after truncation, or the loops that advance by it would never end.
constexpr size_t kWindow = static_cast<size_t>(kAudioRate * kWindowSeconds);

// Compares the root mean square with the threshold: 300 and -400 give about 354. An empty range is
// not loud.
bool Loud(const Sint16* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return n > 0 && std::sqrt(sum / static_cast<double>(n)) > kSpeechRms;
}

}  // namespace

// Runs from the start of the first loud window to the end of the last, so pauses between words
// stay inside. The last window may be shorter than the others.
std::optional<Span> Speech(const std::vector<Sint16>& s) {
    std::optional<Span> span;
    for (size_t at = 0; at < s.size(); at += kWindow) {
        const size_t n = std::min(kWindow, s.size() - at);
        if (!Loud(s.data() + at, n)) continue;
        if (!span) span = Span{at, at + n};
        span->end = at + n;
    }
    return span;
}

std::vector<Sint16> TrimSilence(const std::vector<Sint16>& s) {
    const auto span = Speech(s);
    if (!span) return {};
    // The windows say roughly where; the first and last sample as loud as speech say exactly, within the
    // window before the first and after the last (a soft onset), and 5 ms is kept each side of them.
    auto loud = [](Sint16 v) { return std::abs(static_cast<int>(v)) > kSpeechRms; };
    // A loud window holds at least one sample above the threshold, so both searches stop at a real
    // sample and the result is never empty.
    size_t begin = span->begin > kWindow ? span->begin - kWindow : 0;
    while (begin < span->end && !loud(s[begin])) ++begin;
    size_t end = std::min(s.size(), span->end + kWindow);
    while (end > begin && !loud(s[end - 1])) --end;
    const size_t keep = kWindow / 4;
    // Compared before subtracting, because an unsigned index would wrap below zero.
    begin = begin > keep ? begin - keep : 0;
    end = std::min(s.size(), end + keep);
    return {s.begin() + static_cast<std::ptrdiff_t>(begin), s.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::optional<double> Loudness(const std::vector<Sint16>& s) {
    if (s.empty()) return std::nullopt;
    ebur128_state* st = ebur128_init(1, kAudioRate, EBUR128_MODE_I);
    if (!st) return std::nullopt;
    double lufs = 0;
    // Silence, or a clip too short for one measuring block, gives minus infinity, which counts as
    // no measurement.
    const bool ok = ebur128_add_frames_short(st, s.data(), s.size()) == EBUR128_SUCCESS &&
                    ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs);
    ebur128_destroy(&st);
    return ok ? std::optional<double>(lufs) : std::nullopt;
}

bool NormaliseLoudness(std::vector<Sint16>& s, double target) {
    const auto lufs = Loudness(s);
    if (!lufs) return false;
    // Starts at 1 so that all-zero input cannot divide by zero; widened to int because 32768 does
    // not fit in Sint16.
    int peak = 1;
    for (Sint16 v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // The peaks stay 1 dB below full scale: a voice clipped on a small speaker sounds broken.
    const double gain = std::min(std::pow(10.0, (target - *lufs) / 20), 0.891 * 32767 / peak);
    for (Sint16& v : s) v = static_cast<Sint16>(std::clamp(std::lround(v * gain), -32768L, 32767L));
    return true;
}

std::vector<unsigned char> EncodeOggVorbis(const std::vector<Sint16>& s, std::string& why) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kAudioRate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        why = "the Vorbis encoder refused the format";
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "brumelka");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // Any serial number will do for a file of one stream; a fixed one keeps the files reproducible.
    ogg_stream_init(&os, 0x42524d4c);
    ogg_page og;
    ogg_packet op;
    // Copied at once, as a page points into the stream's own memory, which later calls reuse.
    auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        // The three Vorbis headers come first and are flushed, so that audio starts on a fresh
        // page as the format requires.
        ogg_packet header, comments, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        while (ogg_stream_flush(&os, &og) != 0) put(og);
    }
    constexpr size_t kChunk = 4096;
    size_t at = 0;
    bool end = false;
    while (!end) {
        const size_t n = std::min(kChunk, s.size() - at);
        if (n == 0) {
            // Zero samples tell the encoder that the input is over, which releases its last
            // blocks. Empty input comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = static_cast<float>(s[at + i]) / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!end && ogg_stream_pageout(&os, &og) != 0) {
                    put(og);
                    if (ogg_page_eos(&og)) end = true;
                }
            }
        }
        // Writes out what the stream still holds and ends the loop even if no page carried the end
        // mark.
        if (n == 0 && !end) {
            while (ogg_stream_flush(&os, &og) != 0) put(og);
            end = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Writes a neighbouring file and renames it over the target, so a reader of path finds the old
// content or all of the new. On failure the partial file is removed and why is set.
bool WriteFileWhole(const std::string& path, const std::vector<unsigned char>& bytes, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error is not checked here: if the directory is missing, open fails and reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // A write that returns 0 sets no errno, so a zero there is reported as a full disk.
    const int writeErrno = done < bytes.size() ? (errno ? errno : ENOSPC) : 0;
    // Synced before the rename, or a crash could leave the final name on incomplete data.
    const bool synced = writeErrno == 0 && ::fsync(fd) == 0;
    // Saved now because close may change errno.
    const int syncErrno = errno;
    ::close(fd);
    if (!synced) {
        why = std::strerror(writeErrno ? writeErrno : syncErrno);
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, path, ec);
    if (ec) {
        why = ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

std::vector<float> LoudnessShape(const std::vector<Sint16>& s, int bars) {
    std::vector<float> shape(static_cast<size_t>(std::max(bars, 0)), 0.0f);
    if (s.empty() || bars <= 0) return shape;
    for (int b = 0; b < bars; ++b) {
        // Ten samples in 4 bars split as 0-2, 2-5, 5-7 and 7-10. With fewer samples than bars,
        // each bar still gets one, shared with its neighbours.
        const size_t from = s.size() * static_cast<size_t>(b) / static_cast<size_t>(bars);
        const size_t to =
            std::max(from + 1, s.size() * static_cast<size_t>(b + 1) / static_cast<size_t>(bars));
        double sum = 0;
        for (size_t i = from; i < to && i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
        const double rms = std::sqrt(sum / static_cast<double>(to - from));
        // In decibels from -50 dBFS (nothing) to 0: a whisper and a shout both show.
        const double db = rms > 0 ? 20 * std::log10(rms / 32768) : -100;
        // An RMS of 3277 is about -20 dB and gives 0.6.
        shape[static_cast<size_t>(b)] = static_cast<float>(std::clamp((db + 50) / 50, 0.0, 1.0));
    }
    return shape;
}

// Clears the previous take first, so a failed open leaves an idle, empty one. The microphone is
// kept by pointer and must outlive the listening.
bool Take::Start(Microphone& mic, Limits limits, std::string& why) {
    samples_.clear();
    judged_ = quietWindows_ = 0;
    heard_ = false;
    state_ = State::Idle;
    if (!mic.Open(why)) return false;
    mic_ = &mic;
    limits_ = limits;
    state_ = State::Listening;
    return true;
}

double Take::seconds() const {
    return static_cast<double>(samples_.size()) / kAudioRate;
}

bool Take::Step() {
    if (state_ != State::Listening) return state_ == State::Done;
    mic_->Take(samples_);
    // Judges whole windows only; a shorter rest waits for the next call.
    while (judged_ + kWindow <= samples_.size()) {
        if (Loud(samples_.data() + judged_, kWindow)) {
            heard_ = true;
            quietWindows_ = 0;
        } else {
            ++quietWindows_;
        }
        judged_ += kWindow;
    }
    // Quiet time since the last loud window, or since the start if none was heard. The two cases
    // have separate limits, so a slow start is not taken for the end of speech.
    const double quiet = static_cast<double>(quietWindows_) * kWindowSeconds;
    if (seconds() >= limits_.maxSeconds || (heard_ && quiet >= limits_.silenceToEnd) ||
        (!heard_ && quiet >= limits_.silenceBeforeSpeech)) {
        const size_t cap = static_cast<size_t>(limits_.maxSeconds * kAudioRate);
        if (samples_.size() > cap) samples_.resize(cap);
        Stop();
    }
    return state_ == State::Done;
}

// Does nothing unless listening, so it can be called again. The microphone is drained before it is
// closed, to keep what arrived since the last step.
void Take::Stop() {
    if (state_ != State::Listening) return;
    mic_->Take(samples_);
    mic_->Close();
    state_ = State::Done;
}

}  // namespace eng::voice
