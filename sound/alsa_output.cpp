// ALSA by dlopen. Only the few functions used are declared here, with the
// library's C types and constants as its stable interface fixes them.
#include "alsa_output.hpp"

#include <dlfcn.h>

#include <cerrno>

#include "tone_span.hpp"

namespace sound {

namespace {

struct snd_pcm_t;
using snd_pcm_uframes_t = unsigned long;
using snd_pcm_sframes_t = long;
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

constexpr int kStreamPlayback = 0;      // SND_PCM_STREAM_PLAYBACK
constexpr int kOpenNonBlocking = 1;     // SND_PCM_NONBLOCK
constexpr int kFormatS16Le = 2;         // SND_PCM_FORMAT_S16_LE
constexpr int kAccessRwInterleaved = 3; // SND_PCM_ACCESS_RW_INTERLEAVED
constexpr unsigned kLatencyMicroseconds = 20000;

struct AlsaLibrary {
    int (*pcmOpen)(snd_pcm_t**, const char*, int, int);
    int (*pcmNonblock)(snd_pcm_t*, int);
    int (*pcmSetParams)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned);
    int (*pcmGetParams)(snd_pcm_t*, snd_pcm_uframes_t*, snd_pcm_uframes_t*);
    snd_pcm_sframes_t (*pcmWritei)(snd_pcm_t*, const void*, snd_pcm_uframes_t);
    int (*pcmRecover)(snd_pcm_t*, int, int);
    int (*pcmDrain)(snd_pcm_t*);
    int (*pcmDrop)(snd_pcm_t*);
    int (*pcmPrepare)(snd_pcm_t*);
    int (*pcmClose)(snd_pcm_t*);
    int (*setErrorHandler)(ErrorHandler);
};

template <typename F>
bool bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The library stays loaded for the rest of the run: its plugins may keep
// threads and exit handlers of their own.
bool loadAlsa(AlsaLibrary& a) {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    return bind(lib, "snd_pcm_open", a.pcmOpen) && bind(lib, "snd_pcm_nonblock", a.pcmNonblock) &&
           bind(lib, "snd_pcm_set_params", a.pcmSetParams) &&
           bind(lib, "snd_pcm_get_params", a.pcmGetParams) && bind(lib, "snd_pcm_writei", a.pcmWritei) &&
           bind(lib, "snd_pcm_recover", a.pcmRecover) && bind(lib, "snd_pcm_drain", a.pcmDrain) &&
           bind(lib, "snd_pcm_drop", a.pcmDrop) && bind(lib, "snd_pcm_prepare", a.pcmPrepare) &&
           bind(lib, "snd_pcm_close", a.pcmClose) && bind(lib, "snd_lib_error_set_handler", a.setErrorHandler);
}

// Messages of the library would land over the picture.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput final : public PcmOutput {
public:
    AlsaOutput(const AlsaLibrary& a, snd_pcm_t* pcm, int buffered) : a_(a), pcm_(pcm), buffered_(buffered) {}
    ~AlsaOutput() override { a_.pcmClose(pcm_); }
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    int rate() const override { return kSampleRate; }
    int bufferedFrames() const override { return buffered_; }

    bool write(std::span<const std::int16_t> samples) override {
        while (!samples.empty()) {
            snd_pcm_sframes_t n = a_.pcmWritei(pcm_, samples.data(), samples.size());
            if (n < 0) n = a_.pcmRecover(pcm_, static_cast<int>(n), 1);
            if (n < 0) return false;
            samples = samples.subspan(static_cast<std::size_t>(n));
        }
        return true;
    }

    void finish() override {
        a_.pcmDrain(pcm_);
        a_.pcmPrepare(pcm_);
    }

    void discard() override { a_.pcmDrop(pcm_); }

private:
    AlsaLibrary a_;
    snd_pcm_t* pcm_;
    int buffered_;
};

}  // namespace

std::unique_ptr<PcmOutput> openAlsaOutput() {
    AlsaLibrary a{};
    if (!loadAlsa(a)) return nullptr;
    a.setErrorHandler(quietErrors);
    snd_pcm_t* pcm = nullptr;
    // The device is opened at the first tone, with the terminal raw: a device
    // held by another program means silence, never a wait on a raw terminal.
    // The writes, from the speaker's own thread, then block as usual.
    if (a.pcmOpen(&pcm, "default", kStreamPlayback, kOpenNonBlocking) < 0) return nullptr;
    if (a.pcmNonblock(pcm, 0) < 0) {
        a.pcmClose(pcm);
        return nullptr;
    }
    // Resampled by the library where the device runs at another rate.
    if (a.pcmSetParams(pcm, kFormatS16Le, kAccessRwInterleaved, 1, kSampleRate, 1, kLatencyMicroseconds) < 0) {
        a.pcmClose(pcm);
        return nullptr;
    }
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (a.pcmGetParams(pcm, &buffer, &period) < 0) buffer = kSampleRate * kLatencyMicroseconds / 1'000'000;
    return std::make_unique<AlsaOutput>(a, pcm, static_cast<int>(buffer));
}

}  // namespace sound
