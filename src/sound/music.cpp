/*
 * Streams one track at a time from disk through a single OpenAL source that takes turns with a
 * small ring of buffers. music_play finds and opens the file and queues the first pieces; after
 * that music_frame has to run regularly to refill what has been played and to end the track when
 * nothing is left. The state sits in one static record. Stopping a track closes its file but keeps
 * the source and buffers, which music_device_release deletes while the OpenAL context still
 * exists.
 */
#include "sound/music.h"

#include <dirent.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <bitset>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "sound/sound_internal.h"

namespace {

// Four buffers of 8192 frames hold about 0.74 s at 44.1 kHz, the longest gap between music_frame
// calls that is not heard.
constexpr int stream_buffers = 4;
constexpr int stream_frames = 8192;  // per buffer: about 0.2 s at 44.1 kHz
constexpr int track_limit = 1024;    // the action's parameter has 10 bits

struct music_state {
    std::string folder;
    std::bitset<track_limit> played;
    SNDFILE* file = nullptr;
    int channels = 0;
    int rate = 0;
    int track = -1;
    ALuint source = 0;
    ALuint buffers[stream_buffers] = {};
    // One buffer's worth of stereo: 8192 frames × 2 channels. music_play turns away files with
    // more channels, which would overrun it.
    int16_t scratch[stream_frames * 2] = {};
};

music_state music;

// Whether name is the track's number, leading zeros allowed, then a dot.
bool names_track(const char* name, int track) {
    // strtol would also take leading blanks or a sign, so the first character must be a digit.
    if (!std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    char* end = nullptr;
    const long n = std::strtol(name, &end, 10);
    return n == track && end && *end == '.';
}

// Scans the folder on each call. readdir gives no fixed order, so among several matches the
// smallest path wins: "02.ogg" comes before "2.ogg".
std::string track_path(int track) {
    if (music.folder.empty()) return "";
    DIR* d = opendir(music.folder.c_str());
    if (!d) return "";
    std::string found;
    while (dirent* e = readdir(d)) {
        if (!names_track(e->d_name, track)) continue;
        const std::string path = music.folder + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (found.empty() || path < found)) found = path;
    }
    closedir(d);
    return found;
}

// Decodes the next piece of the track into buffer; false at its end.
bool fill(ALuint buffer) {
    if (!music.file) return false;
    // Counts frames, not samples; the last piece is usually shorter, and 1000 stereo frames then
    // upload as 4000 bytes.
    const sf_count_t got = sf_readf_short(music.file, music.scratch, stream_frames);
    if (got <= 0) return false;
    alBufferData(buffer, music.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, music.scratch,
                 static_cast<ALsizei>(got * music.channels * static_cast<sf_count_t>(sizeof(int16_t))), music.rate);
    return true;
}

void close_file() {
    if (music.file) sf_close(music.file);
    music.file = nullptr;
    music.track = -1;
}

bool make_source() {
    if (music.source) return true;
    // Clears an older error, so that the check below judges these two calls alone.
    alGetError();
    alGenSources(1, &music.source);
    alGenBuffers(stream_buffers, music.buffers);
    if (alGetError() != AL_NO_ERROR) {
        music_device_release();
        return false;
    }
    // Heard as it is, wherever the listener stands.
    alSourcei(music.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(music.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(music.source, AL_ROLLOFF_FACTOR, 0.0f);
    return true;
}

}  // namespace

void music_level_load(const std::string& level_path) {
    music_stop();
    music.played.reset();
    const size_t slash = level_path.rfind('/');
    // "data/one.lev" gives "data/music/"; a path without a slash gives "music/" in the working
    // directory.
    music.folder = (slash == std::string::npos ? std::string() : level_path.substr(0, slash + 1)) + "music/";
}

void music_play(int track) {
    if (!sound_active() || track < 0 || track >= track_limit || music.played[track]) return;
    // Marked before the search, so a missing or unreadable track is looked for once per level.
    music.played[track] = true;
    const std::string path = track_path(track);
    if (path.empty() || !make_source()) return;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        sf_close(file);
        return;
    }
    // Comes after the new file has passed its checks, so a bad file leaves the current track
    // playing, and before music.file is set, which it would close.
    music_stop();
    music.file = file;
    music.channels = info.channels;
    music.rate = info.samplerate;
    music.track = track;
    // A short track fills fewer buffers: 10000 frames make pieces of 8192 and 1808, so two are
    // queued.
    int queued = 0;
    while (queued < stream_buffers && fill(music.buffers[queued])) ++queued;
    if (queued == 0) {
        close_file();
        return;
    }
    alSourceQueueBuffers(music.source, queued, music.buffers);
    alSourcePlay(music.source);
}

void music_stop() {
    if (music.source) {
        // OpenAL refuses to detach buffers from a playing source, so the stop comes first.
        alSourceStop(music.source);
        alSourcei(music.source, AL_BUFFER, 0);  // unqueues every buffer
    }
    close_file();
}

int music_track() { return music.track; }

void music_frame() {
    if (!music.source || !music.file) return;
    ALint processed = 0;
    alGetSourcei(music.source, AL_BUFFERS_PROCESSED, &processed);
    // A buffer must leave the queue before it can be refilled. At the end of the file fill fails,
    // the buffer stays out, and the queue shrinks to nothing.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(music.source, 1, &buffer);
        if (fill(buffer)) alSourceQueueBuffers(music.source, 1, &buffer);
    }
    ALint queued = 0, state = AL_STOPPED;
    alGetSourcei(music.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(music.source, AL_SOURCE_STATE, &state);
    if (queued == 0) {
        music_stop();  // played to its end
    } else if (state != AL_PLAYING) {
        alSourcePlay(music.source);  // ran dry for a moment
    }
}

void music_device_release() {
    music_stop();
    if (music.source) alDeleteSources(1, &music.source);
    if (music.buffers[0]) alDeleteBuffers(stream_buffers, music.buffers);
    music.source = 0;
    for (ALuint& b : music.buffers) b = 0;
}
